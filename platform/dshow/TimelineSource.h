#pragma once
// A source on a track: a media file, the part of it to play (media times)
// and where on the timeline it plays (start and stop).

#include "TimelineNode.h"

#include <string>

class TimelineSource final : public TimelineNode, public IAMTimelineSrc {
public:
    TimelineSource() : TimelineNode(TIMELINE_MAJOR_TYPE_SOURCE) {}
    HRESULT SetMediaTimes2(REFTIME start, REFTIME stop) override;
    HRESULT GetMediaTimes2(REFTIME* start, REFTIME* stop) override;
    HRESULT SetMediaName(const wchar_t* name) override;
    HRESULT GetMediaName(std::wstring* name) override;

private:
    REFTIME m_mediaStart = 0;
    REFTIME m_mediaStop = 0;
    std::wstring m_name;
};
