#pragma once
#include "ffmpeg/FfmpegPtr.h"

#include <string>

namespace kte {

// Runs pictures of one size and pixel format through a libavfilter chain
// (VideoEffectSettings::FilterDescription) and returns them in the same size
// and format. Used by one thread.
class VideoEffectGraph {
public:
    VideoEffectGraph(int width, int height, AVPixelFormat format, AVRational timeBase);

    // Rebuilds when the description differs; empty: pass through.
    bool Configure(const std::string& description);
    // Replaces `frame` by its processed version; false leaves it unchanged.
    bool Process(FramePtr& frame);
    std::string Error() const { return m_error; }

private:
    int m_width, m_height;
    AVPixelFormat m_format;
    AVRational m_timeBase;
    std::string m_description;
    std::string m_error;
    FilterGraphPtr m_graph;
    AVFilterContext* m_src = nullptr;
    AVFilterContext* m_sink = nullptr;
};

}  // namespace kte
