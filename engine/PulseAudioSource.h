#pragma once
#include "AudioSource.h"
#include "PulseConnection.h"

#include <memory>

namespace kte {

// Records a PulseAudio source (a microphone, a line, or a sink's monitor).
// Optionally switches the source to the port of the chosen line first.
class PulseAudioSource : public AudioSource {
public:
    PulseAudioSource(std::string sourceName, std::string portName);

    bool Open(int rate, int channels, std::string& error) override;
    ReadResult Read(std::vector<int16_t>& out, int64_t& firstTime, int timeoutMs, std::string& error) override;

private:
    std::string m_source, m_port;
    int m_channels = 2;
    std::unique_ptr<PulseConnection> m_pulse;
    PulseStreamPtr m_stream;  // declared after m_pulse: released before its context
    std::vector<uint8_t> m_partial;  // bytes of an incomplete sample frame
};

}  // namespace kte
