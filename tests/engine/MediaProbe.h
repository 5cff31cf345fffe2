#pragma once
// Reads recordings back through ffprobe and ffmpeg for the engine tests.
#include <cstdint>
#include <string>
#include <vector>

namespace enginetest {

struct StreamInfo {
    std::string type;  // "video" or "audio"
    std::string codec;
    int width = 0, height = 0;
    double frameRate = 0;
    long frames = 0;  // decoded frames (video)
    double duration = 0, startTime = 0;
    int sampleRate = 0, channels = 0;
};

std::vector<StreamInfo> Probe(const std::string& path);
const StreamInfo* Find(const std::vector<StreamInfo>& streams, const std::string& type);

// The presentation times of the first video stream's packets, in the
// stream's time base (frame numbers for AVI), in file order.
std::vector<int64_t> VideoPacketTimes(const std::string& path);

// Every video frame scaled to w x h, one byte per pixel (luma).
std::vector<std::vector<uint8_t>> DecodeGray(const std::string& path, int w, int h);
// One frame (the first at or after `seconds`) as packed 8-bit planes of the
// given ffmpeg pixel format at the stream's own size ("rgb24", "yuv444p").
std::vector<uint8_t> DecodeFrame(const std::string& path, double seconds, const char* pixFmt);
// The first channel of the sound as float samples at `rate`.
std::vector<float> DecodeAudio(const std::string& path, int rate);

double Rms(const float* s, size_t n);
inline double Rms(const std::vector<float>& s) { return Rms(s.data(), s.size()); }
// The frequency of a steady tone, from its rising zero crossings.
double ToneFrequency(const std::vector<float>& s, int rate);

// The longest run of consecutive identical frames.
int LongestFrozenRun(const std::vector<std::vector<uint8_t>>& frames);

}  // namespace enginetest
