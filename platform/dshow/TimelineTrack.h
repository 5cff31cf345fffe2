#pragma once
// A track of a group: its sources in timeline order, never overlapping.

#include "TimelineNode.h"

#include <memory>
#include <vector>

class TimelineTrack final : public TimelineNode, public IAMTimelineTrack {
public:
    TimelineTrack() : TimelineNode(TIMELINE_MAJOR_TYPE_TRACK) {}
    HRESULT SrcAdd(const std::shared_ptr<IAMTimelineObj>& source) override;
    HRESULT GetSourcesCount(long* count) override;
    HRESULT GetSource(std::shared_ptr<IAMTimelineObj>* source, long which) override;

private:
    std::vector<std::shared_ptr<IAMTimelineObj>> m_sources;  // in timeline order
};
