/*
 * Decides which codecs can be offered by testing fixed tables of candidates against the encoders
 * present in the linked FFmpeg. Each list is built on first use and then kept for the life of the
 * program, which is why FindVideo and FindAudio can return pointers into it. The three single
 * entries at the end are returned without that test, so opening their encoder can still fail.
 */
#include "CodecCatalog.h"

#include "TextUtil.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kte {

namespace {
bool HasEncoder(const std::string& name) { return avcodec_find_encoder_by_name(name.c_str()) != nullptr; }
}  // namespace

const std::vector<VideoCodecInfo>& CodecCatalog::VideoCodecs() {
    // A local static is initialised once, even if several threads call at the same time. The
    // table's order is kept.
    static const std::vector<VideoCodecInfo> list = [] {
        const VideoCodecInfo all[] = {
            {"MJPEG Compressor", "mjpeg", AV_PIX_FMT_YUVJ420P, false},
            {"H.264 Video (x264)", "libx264", AV_PIX_FMT_YUV420P, false},
            {"MPEG-4 Video", "mpeg4", AV_PIX_FMT_YUV420P, false},
            {"FFV1 Lossless", "ffv1", AV_PIX_FMT_BGR0, true},
            {"HuffYUV Lossless", "huffyuv", AV_PIX_FMT_BGRA, true},
        };
        std::vector<VideoCodecInfo> out;
        for (const auto& c : all)
            if (HasEncoder(c.encoder)) out.push_back(c);
        return out;
    }();
    return list;
}

const std::vector<AudioCodecInfo>& CodecCatalog::AudioCodecs() {
    static const std::vector<AudioCodecInfo> list = [] {
        const AudioCodecInfo all[] = {
            {"PCM", "pcm_s16le", 0},
            {"IMA ADPCM", "adpcm_ima_wav", 0},
            {"MP3 (LAME)", "libmp3lame", 128000},
        };
        std::vector<AudioCodecInfo> out;
        for (const auto& c : all)
            if (HasEncoder(c.encoder)) out.push_back(c);
        return out;
    }();
    return list;
}

const VideoCodecInfo* CodecCatalog::FindVideo(const std::string& name) {
    for (const auto& c : VideoCodecs())
        if (EqualsNoCase(c.name, name)) return &c;
    return nullptr;
}

const AudioCodecInfo* CodecCatalog::FindAudio(const std::string& name) {
    for (const auto& c : AudioCodecs())
        if (EqualsNoCase(c.name, name)) return &c;
    return nullptr;
}

// Uncompressed and Wma are not in the lists, so the Find methods return nullptr for their names.
VideoCodecInfo CodecCatalog::Uncompressed() { return {"Uncompressed", "rawvideo", AV_PIX_FMT_BGR24, true}; }
AudioCodecInfo CodecCatalog::Pcm() { return {"PCM", "pcm_s16le", 0}; }
AudioCodecInfo CodecCatalog::Wma() { return {"Windows Media Audio", "wmav2", 128000}; }

}  // namespace kte
