#pragma once
#include "ffmpeg/FfmpegPtr.h"

#include <functional>
#include <string>

namespace kte {

// One audio encoder fed with interleaved float samples; converts them to the
// codec's sample format and cuts them into the codec's frame size. Packets
// carry pts in samples (1/rate). Used by one thread.
class AudioEncoder {
public:
    using PacketSink = std::function<bool(AVPacket*)>;

    bool Open(const std::string& encoderName, int rate, int channels, long bitRate, bool globalHeader, std::string& error);
    AVCodecContext* Context() const { return m_ctx.get(); }

    bool Encode(const float* samples, size_t frames, const PacketSink& sink);
    // Encodes what is left (the last frame padded with silence if the codec
    // needs whole frames) and drains the encoder.
    bool Flush(const PacketSink& sink);
    int64_t SamplesIn() const { return m_samplesIn; }

private:
    bool EncodeFifo(bool final, const PacketSink& sink);
    bool Drain(const PacketSink& sink);

    CodecContextPtr m_ctx;
    SwrPtr m_swr;
    AudioFifoPtr m_fifo;
    PacketPtr m_packet = MakePacket();
    int m_frameSize = 1024;
    int64_t m_pts = 0;
    int64_t m_samplesIn = 0;
};

}  // namespace kte
