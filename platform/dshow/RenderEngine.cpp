/*
 * Builds the source half of a render graph from a timeline and hands out its pieces. A caller sets
 * a timeline, then calls ConnectFrontEnd, which walks groups, tracks and sources and loads each
 * usable source into a fresh TimelineFrontEnd. After that the caller fetches the graph and the
 * group pins to attach its own filters; before it, both of those getters fail with E_UNEXPECTED.
 */
#include "RenderEngine.h"

#include "Guids.h"

RenderEngine::~RenderEngine() {
    // Stop runs before the members are released, so the graph is halted while the front end is
    // still held here.
    if (m_graph) m_graph->Stop();
}

HRESULT RenderEngine::SetTimelineObject(const std::shared_ptr<IAMTimeline>& timeline) {
    if (!timeline) return E_POINTER;
    // Once a graph exists it must be stopped before the timeline changes. The front end keeps its
    // old sources until ConnectFrontEnd runs again.
    if (m_graph) {
        FILTER_STATE state;
        m_graph->GetState(0, &state);
        if (state != State_Stopped) return VFW_E_NOT_STOPPED;
    }
    m_timeline = timeline;
    return S_OK;
}

HRESULT RenderEngine::GetTimelineObject(std::shared_ptr<IAMTimeline>* timeline) {
    if (!timeline) return E_POINTER;
    *timeline = m_timeline;
    return S_OK;
}

HRESULT RenderEngine::ConnectFrontEnd() {
    if (!m_timeline) return E_UNEXPECTED;
    if (!m_graph) m_graph = std::make_shared<FilterGraph>();
    // A repeated call replaces only the front end and keeps the graph, so other filters in it are
    // not removed here.
    if (m_frontEnd) {
        m_graph->RemoveFilter(m_frontEnd.get());
        m_frontEnd.reset();
    }
    long groups = 0;
    m_timeline->GetGroupCount(&groups);
    m_frontEnd = std::make_shared<TimelineFrontEnd>(static_cast<int>(groups));
    m_graph->AddFilter(m_frontEnd, L"Timeline Front End");

    HRESULT result = S_OK;
    for (long g = 0; g < groups; ++g) {
        std::shared_ptr<IAMTimelineObj> groupObj;
        m_timeline->GetGroup(&groupObj, g);
        std::shared_ptr<IAMTimelineGroup> group;
        std::shared_ptr<IAMTimelineComp> comp;
        AM_MEDIA_TYPE mt;
        // A group whose media type was never set fails here too. Its pin still exists, but without
        // a source.
        if (FAILED(QueryInterface(groupObj, &group)) || FAILED(QueryInterface(groupObj, &comp)) ||
            FAILED(group->GetMediaType(&mt)) || mt.majortype != MEDIATYPE_Audio) {
            result = E_NOTIMPL;
            continue;
        }
        // Gather the group's sources over all its tracks.
        std::shared_ptr<IAMTimelineSrc> only;
        int count = 0;
        long tracks = 0;
        comp->VTrackGetCount(&tracks);
        for (long t = 0; t < tracks; ++t) {
            std::shared_ptr<IAMTimelineObj> trackObj;
            std::shared_ptr<IAMTimelineTrack> track;
            if (FAILED(comp->GetVTrack(&trackObj, t)) || FAILED(QueryInterface(trackObj, &track))) continue;
            long sources = 0;
            track->GetSourcesCount(&sources);
            for (long s = 0; s < sources; ++s) {
                std::shared_ptr<IAMTimelineObj> srcObj;
                // The pointer is overwritten by each source found, so it is meaningful only when
                // the count ends at 1.
                if (SUCCEEDED(track->GetSource(&srcObj, s)) && SUCCEEDED(QueryInterface(srcObj, &only))) ++count;
            }
        }
        if (count != 1) {
            result = count == 0 ? VFW_E_NOT_FOUND : E_NOTIMPL;
            continue;
        }
        std::wstring name;
        REFTIME start = 0, stop = 0;
        only->GetMediaName(&name);
        only->GetMediaTimes2(&start, &stop);
        HRESULT hr = m_frontEnd->SetGroupSource(static_cast<int>(g), name, start, stop);
        // One bad group does not stop the rest from loading; the value returned is that of the
        // last group that failed.
        if (FAILED(hr)) result = hr;
    }
    return result;
}

HRESULT RenderEngine::GetFilterGraph(std::shared_ptr<IGraphBuilder>* graph) {
    if (!graph) return E_POINTER;
    graph->reset();
    if (!m_graph) return E_UNEXPECTED;
    *graph = m_graph;
    return S_OK;
}

HRESULT RenderEngine::GetGroupOutputPin(long group, std::shared_ptr<IPin>* pin) {
    if (!pin) return E_POINTER;
    pin->reset();
    if (!m_frontEnd) return E_UNEXPECTED;
    BasePin* p = m_frontEnd->GroupPin(static_cast<int>(group));
    if (!p) return E_INVALIDARG;
    *pin = p->Shared();
    return S_OK;
}
