/*
 * Keeps one libavfilter graph that runs from a buffer source through the parsed description and a
 * format filter to a buffer sink. Configure decides whether a graph exists; Process pushes one
 * frame in and pulls one out. Without a graph, Process returns false and the caller keeps its own
 * frame.
 */
#include "VideoEffectGraph.h"

namespace kte {

VideoEffectGraph::VideoEffectGraph(int width, int height, AVPixelFormat format, AVRational timeBase)
    : m_width(width), m_height(height), m_format(format), m_timeBase(timeBase) {}

bool VideoEffectGraph::Configure(const std::string& description) {
    // A description that failed is remembered as well, so asking for it again returns false at
    // once instead of building again.
    if (description == m_description) return m_graph || description.empty();
    m_description = description;
    m_graph.reset();
    m_src = m_sink = nullptr;
    if (description.empty()) return true;
    m_graph.reset(avfilter_graph_alloc());
    if (!m_graph) return false;
    m_graph->nb_threads = 1;
    char args[256];
    snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=1/1", m_width, m_height,
             static_cast<int>(m_format), m_timeBase.num, m_timeBase.den);
    AVFilterContext* format = nullptr;
    // The chain may work in another pixel format; ending it with a format filter makes libavfilter
    // convert back to m_format before the sink.
    std::string fmtArgs = std::string("pix_fmts=") + av_get_pix_fmt_name(m_format);
    if (avfilter_graph_create_filter(&m_src, avfilter_get_by_name("buffer"), "in", args, nullptr, m_graph.get()) < 0 ||
        avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, m_graph.get()) < 0 ||
        avfilter_graph_create_filter(&format, avfilter_get_by_name("format"), "outfmt", fmtArgs.c_str(), nullptr, m_graph.get()) < 0 ||
        avfilter_link(format, 0, m_sink, 0) < 0) {
        m_error = "cannot create the video filter buffers";
        m_graph.reset();
        return false;
    }
    int r = ParseFilterChain(m_graph.get(), description, m_src, format);
    if (r >= 0) r = avfilter_graph_config(m_graph.get(), nullptr);
    if (r < 0) {
        m_error = "video effects: " + AvError(r);
        m_graph.reset();
        m_src = m_sink = nullptr;
        return false;
    }
    return true;
}

bool VideoEffectGraph::Process(FramePtr& frame) {
    if (!m_graph) return false;
    // KEEP_REF leaves the caller's reference intact, so the frame still holds its picture when a
    // later step fails.
    if (av_buffersrc_add_frame_flags(m_src, frame.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0) return false;
    FramePtr out = MakeFrame();
    if (av_buffersink_get_frame(m_sink, out.get()) < 0) return false;
    frame = std::move(out);
    return true;
}

}  // namespace kte
