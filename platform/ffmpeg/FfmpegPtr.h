#pragma once
// Owners for FFmpeg handles, one per kind, the free function in the type;
// shared by the capture engine and the converter's graph. Header-only: a
// program links only the FFmpeg libraries whose owners it uses.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

struct AvFormatContextCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct AvFrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AvPacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct AvCodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AvFilterGraphDeleter {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct SwsContextDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrContextDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct AvAudioFifoDeleter {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct AvBufferPoolDeleter {
    void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); }
};
struct AvDictionaryDeleter {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};
struct AvFilterInOutDeleter {
    void operator()(AVFilterInOut* io) const { avfilter_inout_free(&io); }
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, AvFormatContextCloser>;  // an input opened for reading
using FramePtr = std::unique_ptr<AVFrame, AvFrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, AvPacketDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, AvFilterGraphDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, SwrContextDeleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AvAudioFifoDeleter>;
using BufferPoolPtr = std::unique_ptr<AVBufferPool, AvBufferPoolDeleter>;
using DictionaryPtr = std::unique_ptr<AVDictionary, AvDictionaryDeleter>;
using FilterInOutPtr = std::unique_ptr<AVFilterInOut, AvFilterInOutDeleter>;

inline FramePtr MakeFrame() { return FramePtr(av_frame_alloc()); }
inline PacketPtr MakePacket() { return PacketPtr(av_packet_alloc()); }

// Parses the filter chain `description` into `graph` between output pad 0
// of `source` (named "in" in the text) and input pad 0 of `sink` ("out").
// FFmpeg's result code.
inline int ParseFilterChain(AVFilterGraph* graph, const std::string& description, AVFilterContext* source,
                            AVFilterContext* sink) {
    FilterInOutPtr outputs(avfilter_inout_alloc()), inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) return AVERROR(ENOMEM);
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    // The parser takes both lists and hands back what it left unlinked.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    const int r = avfilter_graph_parse_ptr(graph, description.c_str(), &in, &out, nullptr);
    inputs.reset(in);
    outputs.reset(out);
    return r;
}

// FFmpeg's text for an error code.
inline std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}
