#pragma once
// The playback graph the converter builds only to measure a source: the
// file rendered into a graph that is never run, and the graph's control,
// event, seeking, position, video window, basic video and basic audio
// interfaces.

#include "Interfaces.h"

#include <memory>
#include <string>

class CKtProbeGraph {
public:
    CKtProbeGraph() = default;
    ~CKtProbeGraph() { Close(); }
    CKtProbeGraph(const CKtProbeGraph&) = delete;
    CKtProbeGraph& operator=(const CKtProbeGraph&) = delete;

    // Creates the graph and renders the file into it. The interfaces are
    // queried in order; the first that is missing ends the queries and
    // leaves it and the later ones absent (not a failure by itself).
    HRESULT Open(const std::wstring& fileName);
    // The duration in seconds (IMediaPosition::get_Duration); 0 when it
    // cannot be read.
    REFTIME GetDuration() const;
    bool HasMediaPosition() const { return m_position != nullptr; }
    long VideoWidth() const { return m_videoWidth; }
    long VideoHeight() const { return m_videoHeight; }

    // Stops the graph, hides its video window, clears its owner and notify
    // window, and releases everything.
    void Close();

private:
    std::wstring m_fileName;
    std::shared_ptr<IGraphBuilder> m_graph;
    std::shared_ptr<IMediaControl> m_control;
    std::shared_ptr<IMediaEventEx> m_event;
    std::shared_ptr<IMediaSeeking> m_seeking;
    std::shared_ptr<IMediaPosition> m_position;
    std::shared_ptr<IVideoWindow> m_videoWindow;
    std::shared_ptr<IBasicVideo> m_basicVideo;
    std::shared_ptr<IBasicAudio> m_basicAudio;
    OAHWND m_owner = 0;  // no window to show video in
    long m_videoWidth = 0;
    long m_videoHeight = 0;
    double m_rate = 1.0;
};
