/*
 * Has DirectShow render a media file into a graph and reads facts about it, without the graph
 * being run here. Open releases the earlier graph first, then builds the new one and asks it for
 * its interfaces. GetDuration relies only on the position interface, so it answers 0 before Open
 * and after Close.
 */
#include "KtProbeGraph.h"

#include "Com.h"

HRESULT CKtProbeGraph::Open(const std::wstring& fileName) {
    Close();
    m_fileName = fileName;
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, &m_graph);
    if (FAILED(hr)) return hr;
    hr = m_graph->RenderFile(m_fileName.c_str(), nullptr);
    if (FAILED(hr)) return hr;

    if (FAILED(QueryInterface(m_graph, &m_control)) || FAILED(QueryInterface(m_graph, &m_event)) ||
        FAILED(QueryInterface(m_graph, &m_seeking)) || FAILED(QueryInterface(m_graph, &m_position)) ||
        FAILED(QueryInterface(m_graph, &m_videoWindow)) || FAILED(QueryInterface(m_graph, &m_basicVideo)) ||
        FAILED(QueryInterface(m_graph, &m_basicAudio))) {
        // The first missing interface ends the queries.
    }

    if (m_videoWindow && !m_owner) {
        m_videoWindow->put_AutoShow(0);
        m_videoWindow->put_Owner(0);
    }
    if (m_basicVideo) m_basicVideo->GetVideoSize(&m_videoWidth, &m_videoHeight);
    if (m_position) m_position->put_Rate(m_rate);
    return S_OK;
}

REFTIME CKtProbeGraph::GetDuration() const {
    REFTIME duration = 0;
    if (!m_position || FAILED(m_position->get_Duration(&duration))) return 0;
    return duration;
}

void CKtProbeGraph::Close() {
    // Each call tests its pointer, because Open may have ended before that interface was obtained.
    // The window and event calls come before the resets, which drop the pointers they need.
    if (m_control) m_control->Stop();
    if (m_videoWindow) {
        m_videoWindow->put_Visible(0);
        m_videoWindow->put_Owner(0);
    }
    if (m_event) m_event->SetNotifyWindow(0, 0, 0);
    m_basicAudio.reset();
    m_basicVideo.reset();
    m_videoWindow.reset();
    m_position.reset();
    m_seeking.reset();
    m_event.reset();
    m_control.reset();
    m_graph.reset();
}
