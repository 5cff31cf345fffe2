#pragma once
extern "C" {
#include <libavutil/pixfmt.h>
}
#include <string>
#include <vector>

namespace kte {

// One video codec the engine offers for AVI.
struct VideoCodecInfo {
    std::string name;     // the listed name
    std::string encoder;  // FFmpeg encoder name
    AVPixelFormat pixelFormat;
    bool lossless;
};

struct AudioCodecInfo {
    std::string name;
    std::string encoder;  // for PCM the 16-bit one; 8 bits pick pcm_u8
    long bitRate;         // 0 for PCM and ADPCM
};

// The codecs our FFmpeg build can encode, under the names the engine lists.
// Only encoders actually present are listed.
class CodecCatalog {
public:
    static const std::vector<VideoCodecInfo>& VideoCodecs();
    static const std::vector<AudioCodecInfo>& AudioCodecs();
    static const VideoCodecInfo* FindVideo(const std::string& name);  // nullptr if unknown
    static const AudioCodecInfo* FindAudio(const std::string& name);
    static VideoCodecInfo Uncompressed();  // rawvideo, bgr24
    static AudioCodecInfo Pcm();
    static AudioCodecInfo Wma();
};

}  // namespace kte
