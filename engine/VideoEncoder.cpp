/*
 * Wraps one libavcodec encoder chosen by name. Open sets it up, Encode sends a frame and Flush
 * ends the stream; both then use Drain to hand each finished packet to the sink. One packet object
 * is reused throughout, and a failed Open leaves no context behind.
 */
#include "VideoEncoder.h"

#include <cmath>

namespace kte {

bool VideoEncoder::Open(const VideoCodecInfo& codec, int width, int height, AVRational frameRate, bool globalHeader,
                        std::string& error) {
    const AVCodec* enc = avcodec_find_encoder_by_name(codec.encoder.c_str());
    if (!enc) {
        error = "no encoder " + codec.encoder;
        return false;
    }
    m_ctx.reset(avcodec_alloc_context3(enc));
    AVCodecContext* c = m_ctx.get();
    c->width = width;
    c->height = height;
    c->pix_fmt = codec.pixelFormat;
    // One tick is one frame: at 30000/1001 fps the time base is 1001/30000, and pts rises by 1 per
    // frame.
    c->time_base = av_inv_q(frameRate);
    c->framerate = frameRate;
    c->sample_aspect_ratio = AVRational{1, 1};
    c->thread_count = 0;
    // Two seconds between key frames: 29.97 fps rounds to 30 and gives 60. The minimum of 1 keeps
    // rates below 0.5 from giving 0.
    const int fpsRounded = std::max(1, static_cast<int>(std::lround(av_q2d(frameRate))));
    c->gop_size = 2 * fpsRounded;
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (codec.encoder == "mjpeg") {
        // QSCALE selects constant quality; global_quality is in lambda units, hence the factor.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = 5 * FF_QP2LAMBDA;
        c->color_range = AVCOL_RANGE_JPEG;
    } else if (codec.encoder == "mpeg4") {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = 4 * FF_QP2LAMBDA;
        c->max_b_frames = 0;
    } else if (codec.encoder == "libx264") {
        av_opt_set(c->priv_data, "preset", "ultrafast", 0);
        av_opt_set(c->priv_data, "crf", "23", 0);
        c->max_b_frames = 0;
    }
    int r = avcodec_open2(c, enc, nullptr);
    if (r < 0) {
        error = "cannot open the video encoder: " + AvError(r);
        m_ctx.reset();
        return false;
    }
    return true;
}

bool VideoEncoder::Drain(const PacketSink& sink) {
    for (;;) {
        int r = avcodec_receive_packet(m_ctx.get(), m_packet.get());
        // EAGAIN means the encoder wants more input, EOF that it is fully flushed; neither is an
        // error.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        bool ok = sink(m_packet.get());
        // Released even when the sink refuses, so a sink that keeps the data needs its own
        // reference.
        av_packet_unref(m_packet.get());
        if (!ok) return false;
    }
}

bool VideoEncoder::Encode(const AVFrame* frame, const PacketSink& sink) {
    if (!m_ctx) return false;
    if (avcodec_send_frame(m_ctx.get(), frame) < 0) return false;
    return Drain(sink);
}

bool VideoEncoder::Flush(const PacketSink& sink) {
    if (!m_ctx) return true;
    // A null frame starts draining; the encoder takes no more frames after it.
    avcodec_send_frame(m_ctx.get(), nullptr);
    return Drain(sink);
}

}  // namespace kte
