#pragma once
// Turns a timeline into a graph: ConnectFrontEnd builds a graph holding a
// TimelineFrontEnd with one output pin per group; the caller adds its own
// back end to the graph and connects it to the group pins. Audio groups
// with one source are supported; for anything else ConnectFrontEnd reports
// E_NOTIMPL and that group's pin offers no media type.

#include "FilterGraph.h"
#include "TimelineFrontEnd.h"

#include <memory>

class RenderEngine final : public IUnknown, public IRenderEngine {
public:
    ~RenderEngine() override;

    HRESULT SetTimelineObject(const std::shared_ptr<IAMTimeline>& timeline) override;
    HRESULT GetTimelineObject(std::shared_ptr<IAMTimeline>* timeline) override;
    HRESULT ConnectFrontEnd() override;
    HRESULT GetFilterGraph(std::shared_ptr<IGraphBuilder>* graph) override;
    HRESULT GetGroupOutputPin(long group, std::shared_ptr<IPin>* pin) override;

private:
    std::shared_ptr<IAMTimeline> m_timeline;
    std::shared_ptr<FilterGraph> m_graph;
    std::shared_ptr<TimelineFrontEnd> m_frontEnd;
};
