#pragma once
#include "ffmpeg/FfmpegPtr.h"

#include <string>
#include <vector>

namespace kte {

// Runs interleaved float samples through a libavfilter chain (the text of
// AudioEffectSettings::FilterDescription). Reconfiguring drains the old chain
// first, so no sample is lost or doubled when effects change while running.
// Used by one thread.
class AudioEffectGraph {
public:
    AudioEffectGraph(int rate, int channels);

    static bool HaveRubberband();

    // Switches to another chain; the old one's remaining output goes to `out`.
    // An empty description passes samples through. False (and pass-through)
    // when the chain cannot be built.
    bool Configure(const std::string& description, std::vector<float>& out);
    // Appends the processed samples that are ready to `out`.
    bool Process(const float* in, size_t frames, std::vector<float>& out);
    // Ends the stream: everything still inside the chain goes to `out`.
    void Flush(std::vector<float>& out);

    const std::string& Description() const { return m_description; }
    std::string Error() const { return m_error; }

private:
    bool Build(const std::string& description);
    void Pull(std::vector<float>& out);

    int m_rate, m_channels;
    std::string m_description;
    std::string m_error;
    FilterGraphPtr m_graph;
    AVFilterContext* m_src = nullptr;
    AVFilterContext* m_sink = nullptr;
    int64_t m_pts = 0;
    FramePtr m_frame = MakeFrame();
};

}  // namespace kte
