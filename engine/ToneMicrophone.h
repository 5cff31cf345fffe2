#pragma once
#include "AudioSource.h"

namespace kte {

// An audio input without hardware: a 1 kHz sine at a quarter of full scale,
// continuous (line "Tone") or as 100 ms beeps every 500 ms (line "Beeps").
// Delivers 10 ms blocks paced by the monotonic clock.
class ToneMicrophone : public AudioSource {
public:
    static constexpr const char* kDeviceName = "Test Tone Microphone";
    static constexpr const char* kLineTone = "Tone";
    static constexpr const char* kLineBeeps = "Beeps";
    static constexpr double kFrequency = 1000.0;
    static constexpr double kAmplitude = 0.25;

    explicit ToneMicrophone(bool beeps) : m_beeps(beeps) {}
    bool Open(int rate, int channels, std::string& error) override;
    ReadResult Read(std::vector<int16_t>& out, int64_t& firstTime, int timeoutMs, std::string& error) override;

private:
    bool m_beeps;
    int m_rate = 48000, m_channels = 2;
    int64_t m_start = 0;
    int64_t m_produced = 0;  // samples per channel so far
};

}  // namespace kte
