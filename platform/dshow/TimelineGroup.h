#pragma once
// A group: one output stream of the render engine, with its media type,
// made of tracks in priority order.

#include "TimelineNode.h"

#include <memory>
#include <vector>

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
