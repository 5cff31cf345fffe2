/*
 * Pushes blocks of interleaved floats into a filter graph and appends whatever comes out to the
 * caller's vector. Configure drains and drops the old graph before Build makes the next one;
 * Process feeds the current graph and Pull empties its sink. Without a graph, Process copies its
 * input unchanged. Output may lag behind input, so Flush is needed at the end of the stream to get
 * the rest.
 */
#include "AudioEffectGraph.h"

#include <cstring>

namespace kte {

AudioEffectGraph::AudioEffectGraph(int rate, int channels) : m_rate(rate), m_channels(channels) {}

bool AudioEffectGraph::HaveRubberband() { return avfilter_get_by_name("rubberband") != nullptr; }

bool AudioEffectGraph::Configure(const std::string& description, std::vector<float>& out) {
    // Repeating the current text changes nothing, and a text that failed to build keeps returning
    // false.
    if (description == m_description) return m_graph || description.empty();
    // Flush may clear m_description, so the new text is stored after it.
    Flush(out);
    m_description = description;
    if (description.empty()) return true;
    if (!Build(description)) {
        m_graph.reset();  // pass through; not retried until the description changes
        m_src = m_sink = nullptr;
        return false;
    }
    return true;
}

bool AudioEffectGraph::Build(const std::string& description) {
    m_graph.reset(avfilter_graph_alloc());
    if (!m_graph) return false;
    m_graph->nb_threads = 1;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, m_channels);
    char layoutName[64] = {};
    av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
    // This must match the frames Process fills: packed floats, with pts counted in samples.
    std::string args = "sample_rate=" + std::to_string(m_rate) + ":sample_fmt=flt:channel_layout=" + layoutName +
                       ":time_base=1/" + std::to_string(m_rate);
    if (avfilter_graph_create_filter(&m_src, avfilter_get_by_name("abuffer"), "in", args.c_str(), nullptr, m_graph.get()) < 0 ||
        avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, m_graph.get()) < 0) {
        m_error = "cannot create the audio buffers";
        return false;
    }
    // The end of the chain converts back to what came in.
    AVFilterContext* format = nullptr;
    // Whatever rate, format or layout the effects leave, Pull can then read data[0] as packed
    // floats with m_channels per frame.
    std::string fmtArgs = "sample_fmts=flt:sample_rates=" + std::to_string(m_rate) + ":channel_layouts=" + layoutName;
    if (avfilter_graph_create_filter(&format, avfilter_get_by_name("aformat"), "outfmt", fmtArgs.c_str(), nullptr, m_graph.get()) < 0 ||
        avfilter_link(format, 0, m_sink, 0) < 0) {
        m_error = "cannot create the audio format stage";
        return false;
    }
    int r = ParseFilterChain(m_graph.get(), description, m_src, format);
    if (r < 0) {
        m_error = "audio effects: " + AvError(r);
        return false;
    }
    r = avfilter_graph_config(m_graph.get(), nullptr);
    if (r < 0) {
        m_error = "audio effects: " + AvError(r);
        return false;
    }
    return true;
}

bool AudioEffectGraph::Process(const float* in, size_t frames, std::vector<float>& out) {
    if (!m_graph) {
        out.insert(out.end(), in, in + frames * static_cast<size_t>(m_channels));
        return true;
    }
    FramePtr f = MakeFrame();
    f->format = AV_SAMPLE_FMT_FLT;
    f->sample_rate = m_rate;
    av_channel_layout_default(&f->ch_layout, m_channels);
    f->nb_samples = static_cast<int>(frames);
    if (av_frame_get_buffer(f.get(), 0) < 0) return false;
    std::memcpy(f->data[0], in, frames * static_cast<size_t>(m_channels) * sizeof(float));
    f->pts = m_pts;
    m_pts += static_cast<int64_t>(frames);
    if (av_buffersrc_add_frame_flags(m_src, f.get(), AV_BUFFERSRC_FLAG_KEEP_REF) < 0) return false;
    Pull(out);
    return true;
}

void AudioEffectGraph::Pull(std::vector<float>& out) {
    // Any negative result ends the loop, whether the chain wants more input or has reached its
    // end.
    while (av_buffersink_get_frame(m_sink, m_frame.get()) >= 0) {
        const auto* p = reinterpret_cast<const float*>(m_frame->data[0]);
        out.insert(out.end(), p, p + static_cast<size_t>(m_frame->nb_samples) * m_channels);
        av_frame_unref(m_frame.get());
    }
}

void AudioEffectGraph::Flush(std::vector<float>& out) {
    if (!m_graph) return;
    // A null frame marks the end of input, which makes delaying filters release what they hold.
    if (av_buffersrc_add_frame_flags(m_src, nullptr, 0) >= 0) Pull(out);
    m_graph.reset();
    m_src = m_sink = nullptr;
    // Forgetting the text lets a later Configure with the same description build a fresh graph,
    // whose timestamps start at 0 again.
    m_description.clear();
    m_pts = 0;
}

}  // namespace kte
