#pragma once
#include "CodecCatalog.h"
#include "ffmpeg/FfmpegPtr.h"

#include <functional>
#include <string>

namespace kte {

// One video encoder; frames go in with pts in 1/fps units, packets come out
// through the sink. Used by one thread.
class VideoEncoder {
public:
    using PacketSink = std::function<bool(AVPacket*)>;

    bool Open(const VideoCodecInfo& codec, int width, int height, AVRational frameRate, bool globalHeader, std::string& error);
    AVCodecContext* Context() const { return m_ctx.get(); }
    AVPixelFormat PixelFormat() const { return m_ctx ? m_ctx->pix_fmt : AV_PIX_FMT_NONE; }

    bool Encode(const AVFrame* frame, const PacketSink& sink);  // frame pts set by the caller
    bool Flush(const PacketSink& sink);

private:
    bool Drain(const PacketSink& sink);
    CodecContextPtr m_ctx;
    PacketPtr m_packet = MakePacket();
};

}  // namespace kte
