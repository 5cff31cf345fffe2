#pragma once
// Nodes of an editing timeline: groups (one output stream each, with its
// media type), tracks inside a group, and sources on a track (a media file,
// the part of it to play, and where on the timeline it plays). A node is
// made by AMTimeline::CreateEmptyNode and owned through shared pointers by
// whatever holds it; parents own their children.

#include "Interfaces.h"

#include <memory>
#include <string>
#include <vector>

class TimelineNode : public IUnknown, public IAMTimelineObj {
public:
    explicit TimelineNode(TIMELINE_MAJOR_TYPE type) : m_type(type) {}

    HRESULT GetTimelineType(TIMELINE_MAJOR_TYPE* type) override;
    HRESULT SetStartStop2(REFTIME start, REFTIME stop) override;
    HRESULT GetStartStop2(REFTIME* start, REFTIME* stop) override;

    // Set when the node is placed: a node belongs to at most one parent.
    bool m_placed = false;

private:
    TIMELINE_MAJOR_TYPE m_type;
    REFTIME m_start = 0;
    REFTIME m_stop = 0;
};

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

class TimelineTrack final : public TimelineNode, public IAMTimelineTrack {
public:
    TimelineTrack() : TimelineNode(TIMELINE_MAJOR_TYPE_TRACK) {}
    HRESULT SrcAdd(const std::shared_ptr<IAMTimelineObj>& source) override;
    HRESULT GetSourcesCount(long* count) override;
    HRESULT GetSource(std::shared_ptr<IAMTimelineObj>* source, long which) override;

private:
    std::vector<std::shared_ptr<IAMTimelineObj>> m_sources;  // in timeline order
};

class TimelineGroup final : public TimelineNode, public IAMTimelineGroup, public IAMTimelineComp {
public:
    TimelineGroup() : TimelineNode(TIMELINE_MAJOR_TYPE_GROUP) {}
    HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE* pmt) override;
    HRESULT SetOutputFPS(double fps) override;
    HRESULT GetOutputFPS(double* fps) override;
    HRESULT VTrackInsBefore(const std::shared_ptr<IAMTimelineObj>& track, long priority) override;
    HRESULT VTrackGetCount(long* count) override;
    HRESULT GetVTrack(std::shared_ptr<IAMTimelineObj>* track, long which) override;

    bool HasMediaType() const { return m_hasType; }

private:
    AM_MEDIA_TYPE m_mt;
    bool m_hasType = false;
    double m_fps = 15.0;
    std::vector<std::shared_ptr<IAMTimelineObj>> m_tracks;  // by priority
};
