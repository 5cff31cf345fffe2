#pragma once
// An editing timeline: its groups, each an output stream of the render
// engine (RenderEngine).

#include "TimelineGroup.h"
#include "TimelineSource.h"
#include "TimelineTrack.h"

#include <memory>
#include <vector>

class AMTimeline final : public IUnknown, public IAMTimeline {
public:
    HRESULT CreateEmptyNode(std::shared_ptr<IAMTimelineObj>* obj, TIMELINE_MAJOR_TYPE type) override;
    HRESULT AddGroup(const std::shared_ptr<IAMTimelineObj>& group) override;
    HRESULT GetGroupCount(long* count) override;
    HRESULT GetGroup(std::shared_ptr<IAMTimelineObj>* group, long which) override;
    HRESULT ValidateSourceNames(long flags, IMediaLocator* locator, LONG_PTR notifyEvent) override;

private:
    std::vector<std::shared_ptr<IAMTimelineObj>> m_groups;
};
