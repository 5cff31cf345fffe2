#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kte {

struct AudioInputInfo {
    std::string name;       // listed name (the device description, made unique)
    std::string pulseName;  // PulseAudio source name; empty for the tone microphone
    std::vector<std::string> lines;      // listed line names
    std::vector<std::string> portNames;  // PulseAudio port per line (empty when the source has no ports)
    bool tone = false;
};

struct AudioOutputInfo {
    std::string name;
    std::string pulseName;
};

struct VideoFormatInfo {
    int width = 0;
    int height = 0;
    uint32_t fourcc = 0;  // V4L2 pixel format; 0 for the test camera (RGB32)
    std::string name;     // "640x480 YUYV"
    std::vector<double> rates;  // frames per second, highest first
};

struct VideoDeviceInfo {
    std::string name;
    std::string path;  // /dev/videoN; empty for the test camera
    bool test = false;
    std::vector<VideoFormatInfo> formats;

    // The format named `formatName` (case-insensitive), or the largest one
    // when `useBest`, or the first one; nullptr when the device has none.
    const VideoFormatInfo* PickFormat(const std::string& formatName, bool useBest) const;
};

}  // namespace kte
