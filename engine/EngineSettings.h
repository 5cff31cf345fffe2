/*
 * Holds the values that describe a capture, with their defaults, and the helpers that classify a
 * capture mode. The property setters write the numbers and strings unchecked; ranges and fallbacks
 * are applied when a session plan is built from them.
 */
#pragma once
#include <cstdint>
#include <string>

namespace kte {

// The numbers are the values accepted by SetMode. Even values record and odd ones preview, in
// pairs for video device, sound and screen.
enum class CaptureMode { VideoRecord = 0, VideoPreview = 1, AudioRecord = 2, AudioPreview = 3, ScreenRecord = 4, ScreenPreview = 5 };
// Wav and Wma count in audio modes only; otherwise a recording becomes AVI.
enum class OutputFormat { Avi = 0, Wav = 4, Wma = 5 };

inline bool IsRecordMode(CaptureMode m) {
    return m == CaptureMode::VideoRecord || m == CaptureMode::AudioRecord || m == CaptureMode::ScreenRecord;
}
inline bool IsAudioMode(CaptureMode m) { return m == CaptureMode::AudioRecord || m == CaptureMode::AudioPreview; }
inline bool IsScreenMode(CaptureMode m) { return m == CaptureMode::ScreenRecord || m == CaptureMode::ScreenPreview; }

// The engine's property values, copied into a session when it starts.
// Strings are UTF-8.
struct EngineSettings {
    // 4 is CaptureMode::ScreenRecord. Kept as a plain number, so it can be out of range until a
    // plan is built.
    long mode = 4;
    long outputFormat = 0;
    std::string outputFile;

    // Screen
    bool screenFullScreen = true;
    long screenLeft = 0, screenTop = 0, screenRight = 320, screenBottom = 240;
    double screenFrameRate = 15.0;
    bool screenCaptureCursor = true;

    // Video device
    std::string videoInputDevice;
    std::string videoFormat;
    bool videoFormatUseBest = false;
    double videoFrameRate = 0.0;  // 0: the device's first rate

    // Video output
    bool videoCodecEnabled = false;
    std::string videoCodec;
    bool videoResizeEnabled = false;
    // 1 stretches the picture to the given size.
    long videoResizeMode = 1;
    long videoResizeWidth = 320, videoResizeHeight = 240;
    bool videoEffectsEnabled = false;
    // 3 turns the rendered preview off, except in audio modes.
    long rendererMode = 0;

    // Audio
    bool audioInputDeviceEnabled = true;
    std::string audioInputDevice;
    std::string audioInputLine;
    bool audioRecordEnabled = false;
    bool audioPlaybackEnabled = false;
    std::string audioOutputDevice;
    bool audioCodecEnabled = true;
    std::string audioCodec = "PCM";
    // 1 is mono; any other value is treated as stereo.
    long audioChannels = 2;
    // 8 selects unsigned 8-bit PCM, any other value signed 16-bit.
    long audioBitsPerSample = 16;
    long audioSampleRate = 48000;
    bool audioEffectsEnabled = false;
    bool audioRecordOption = false;

    // Level meter (COLORREF 0x00BBGGRR)
    bool levelMeterEnabled = true;
    uint32_t levelMeterColor[6] = {0x000000, 0x00FF00, 0x303030, 0x000000, 0x808080, 0xFFFFFF};
    long levelMeterSize = 30;
};

}  // namespace kte
