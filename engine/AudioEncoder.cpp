/*
 * Samples pass through three stages: swresample converts packed floats to the codec's format, a
 * FIFO collects them, and EncodeFifo cuts frames for the codec, whose packets Drain hands to the
 * caller's sink. Open must have succeeded before the first Encode, and Flush comes last because
 * the codec takes no frames after it. A sink that returns false stops the work, and the caller
 * gets false.
 */
#include "AudioEncoder.h"

#include <vector>

namespace kte {

bool AudioEncoder::Open(const std::string& encoderName, int rate, int channels, long bitRate, bool globalHeader,
                        std::string& error) {
    const AVCodec* enc = avcodec_find_encoder_by_name(encoderName.c_str());
    if (!enc) {
        error = "no encoder " + encoderName;
        return false;
    }
    m_ctx.reset(avcodec_alloc_context3(enc));
    AVCodecContext* c = m_ctx.get();
    c->sample_rate = rate;
    av_channel_layout_default(&c->ch_layout, channels);
    // Takes the first format the codec lists, or interleaved 16-bit if it lists none.
    c->sample_fmt = enc->sample_fmts ? enc->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->time_base = AVRational{1, rate};
    if (bitRate > 0) c->bit_rate = bitRate;
    // Some containers store the codec headers once in their own header, so the encoder must put
    // them in extradata.
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(c, enc, nullptr);
    if (r < 0) {
        error = "cannot open the audio encoder: " + AvError(r);
        m_ctx.reset();
        return false;
    }
    // Codecs that accept any frame size report 0; they get blocks of 1/25 s, which is 1920 samples
    // at 48000 Hz.
    m_frameSize = c->frame_size > 0 ? c->frame_size : std::max(1, rate / 25);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    SwrContext* raw = nullptr;
    const int rc = swr_alloc_set_opts2(&raw, &c->ch_layout, c->sample_fmt, rate, &layout, AV_SAMPLE_FMT_FLT, rate, 0, nullptr);
    SwrPtr swr(raw);
    if (rc < 0 || swr_init(swr.get()) < 0) {
        error = "cannot convert samples for the audio encoder";
        return false;
    }
    m_swr = std::move(swr);
    // Four frames is only the starting capacity, as the FIFO grows when a larger block is written.
    m_fifo.reset(av_audio_fifo_alloc(c->sample_fmt, channels, m_frameSize * 4));
    return m_fifo != nullptr;
}

bool AudioEncoder::Encode(const float* samples, size_t frames, const PacketSink& sink) {
    if (!m_ctx || frames == 0) return m_ctx != nullptr;
    m_samplesIn += static_cast<int64_t>(frames);
    const int channels = m_ctx->ch_layout.nb_channels;
    uint8_t** converted = nullptr;
    if (av_samples_alloc_array_and_samples(&converted, nullptr, channels, static_cast<int>(frames), m_ctx->sample_fmt, 0) < 0)
        return false;
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    // The rate stays the same, so room for `frames` output samples is enough.
    int n = swr_convert(m_swr.get(), converted, static_cast<int>(frames), in, static_cast<int>(frames));
    bool ok = n >= 0 && av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(converted), n) == n;
    // converted[0] owns the sample memory of all planes and converted the pointer array, so both
    // are freed, in this order.
    av_freep(&converted[0]);
    av_freep(&converted);
    return ok && EncodeFifo(false, sink);
}

bool AudioEncoder::EncodeFifo(bool final, const PacketSink& sink) {
    const bool variable = m_ctx->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    // Before the final call only whole frames leave: with a frame size of 1024, 2500 waiting
    // samples give two frames and 452 stay.
    while (av_audio_fifo_size(m_fifo.get()) >= m_frameSize || (final && av_audio_fifo_size(m_fifo.get()) > 0)) {
        const int avail = av_audio_fifo_size(m_fifo.get());
        const int take = std::min(avail, m_frameSize);
        FramePtr f = MakeFrame();
        f->format = m_ctx->sample_fmt;
        f->sample_rate = m_ctx->sample_rate;
        av_channel_layout_copy(&f->ch_layout, &m_ctx->ch_layout);
        // Codecs with a fixed frame size get their last frame padded with silence.
        f->nb_samples = (take < m_frameSize && !variable && m_ctx->frame_size > 0) ? m_frameSize : take;
        if (av_frame_get_buffer(f.get(), 0) < 0) return false;
        // Silences the whole frame; the read below then overwrites its start, so only the tail
        // stays silent.
        if (f->nb_samples > take)
            av_samples_set_silence(f->data, 0, f->nb_samples, m_ctx->ch_layout.nb_channels, m_ctx->sample_fmt);
        if (av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(f->data), take) != take) return false;
        f->pts = m_pts;
        m_pts += f->nb_samples;
        if (avcodec_send_frame(m_ctx.get(), f.get()) < 0) return false;
        if (!Drain(sink)) return false;
    }
    return true;
}

bool AudioEncoder::Drain(const PacketSink& sink) {
    for (;;) {
        int r = avcodec_receive_packet(m_ctx.get(), m_packet.get());
        // EAGAIN means the codec wants another frame, EOF that it is fully drained; both end the
        // loop normally.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) return false;
        // The packet is unreferenced right after the call, so a sink that keeps the data needs its
        // own reference.
        bool ok = sink(m_packet.get());
        av_packet_unref(m_packet.get());
        if (!ok) return false;
    }
}

bool AudioEncoder::Flush(const PacketSink& sink) {
    if (!m_ctx) return true;
    if (!EncodeFifo(true, sink)) return false;
    // A null frame starts draining, so the codec gives out packets it still holds back.
    avcodec_send_frame(m_ctx.get(), nullptr);
    return Drain(sink);
}

}  // namespace kte
