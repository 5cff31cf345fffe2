/*
 * Records 16-bit samples from a PulseAudio source and reports when they were recorded. Open
 * connects to the server and waits until the record stream is ready; Read, which needs a
 * successful Open, drives the connection itself while it waits for data. Bytes pass through
 * m_partial, which keeps an incomplete frame from one Read to the next.
 */
#include "PulseAudioSource.h"

#include "RecordClock.h"

#include <cstring>

namespace kte {

PulseAudioSource::PulseAudioSource(std::string sourceName, std::string portName)
    : m_source(std::move(sourceName)), m_port(std::move(portName)) {}

bool PulseAudioSource::Open(int rate, int channels, std::string& error) {
    m_channels = channels > 0 ? channels : 2;
    m_pulse = std::make_unique<PulseConnection>("Orvalo capture");
    if (!m_pulse->Connect(3000)) {
        error = "cannot connect to the sound server";
        return false;
    }
    // The outcome is not checked, so Open goes on even if the port could not be selected.
    if (!m_port.empty())
        m_pulse->Wait(pa_context_set_source_port_by_name(m_pulse->Context(), m_source.c_str(), m_port.c_str(), nullptr, nullptr),
                      2000);
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = static_cast<uint32_t>(rate > 0 ? rate : 48000);
    spec.channels = static_cast<uint8_t>(m_channels);
    m_stream.reset(pa_stream_new(m_pulse->Context(), "Recording", &spec, nullptr));
    if (!m_stream) {
        error = "cannot create a record stream";
        return false;
    }
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    // At 48000 Hz stereo this is 960 frames of 4 bytes, or 3840 bytes.
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(20000, &spec));  // 20 ms blocks
    // The two timing flags keep the latency that Read asks for up to date between server reports.
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                PA_STREAM_ADJUST_LATENCY);
    // A null name selects the server's default source. Success only means the request was sent;
    // the wait below learns whether the stream opened.
    if (pa_stream_connect_record(m_stream.get(), m_source.empty() ? nullptr : m_source.c_str(), &attr, flags) < 0) {
        error = "cannot connect the record stream";
        return false;
    }
    if (!m_pulse->RunUntil([&] { return pa_stream_get_state(m_stream.get()) != PA_STREAM_CREATING; }, 3000) ||
        pa_stream_get_state(m_stream.get()) != PA_STREAM_READY) {
        error = "the audio input cannot be opened";
        return false;
    }
    return true;
}

// Appends to out and returns as soon as there is at least one whole frame. Waiting data is looked
// at before the deadline, so a timeout of 0 still fetches it.
AudioSource::ReadResult PulseAudioSource::Read(std::vector<int16_t>& out, int64_t& firstTime, int timeoutMs,
                                               std::string& error) {
    const int64_t deadline = RecordClock::Now() + static_cast<int64_t>(timeoutMs) * 1000000;
    const size_t frameBytes = static_cast<size_t>(m_channels) * 2;
    for (;;) {
        pa_stream_state_t st = pa_stream_get_state(m_stream.get());
        if (st != PA_STREAM_READY || pa_context_get_state(m_pulse->Context()) != PA_CONTEXT_READY) {
            error = "the audio input is gone";
            return ReadResult::Failed;
        }
        size_t readable = pa_stream_readable_size(m_stream.get());
        if (readable != static_cast<size_t>(-1) && readable > 0) {
            pa_usec_t latency = 0;
            int negative = 0;
            int64_t now = RecordClock::Now();
            if (pa_stream_get_latency(m_stream.get(), &latency, &negative) < 0) latency = 0;
            int64_t lat = negative ? -static_cast<int64_t>(latency) : static_cast<int64_t>(latency);
            // The oldest byte waiting was recorded `latency` ago.
            firstTime = now - lat * 1000;
            const size_t before = out.size();
            while (pa_stream_readable_size(m_stream.get()) > 0) {
                const void* data = nullptr;
                size_t n = 0;
                if (pa_stream_peek(m_stream.get(), &data, &n) < 0) {
                    error = "reading the audio input failed";
                    return ReadResult::Failed;
                }
                if (n == 0) break;
                // A null pointer with a length marks a gap; zeros of the same length keep later
                // samples at their right time.
                if (data) {
                    m_partial.insert(m_partial.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
                } else {
                    m_partial.insert(m_partial.end(), n, 0);  // a hole: silence
                }
                // Only after copying, as dropping the fragment makes data invalid.
                pa_stream_drop(m_stream.get());
            }
            // With 4-byte frames, 3842 bytes give 3840 now, or 1920 samples, and 2 stay for the
            // next round.
            size_t whole = m_partial.size() / frameBytes * frameBytes;
            if (whole) {
                size_t count = whole / 2;
                out.resize(before + count);
                std::memcpy(out.data() + before, m_partial.data(), whole);
                m_partial.erase(m_partial.begin(), m_partial.begin() + static_cast<long>(whole));
                return ReadResult::Data;
            }
        }
        int64_t left = (deadline - RecordClock::Now()) / 1000000;
        if (left <= 0) return ReadResult::Timeout;
        // Waits at most 20 ms at a time, so the stream's state is checked again regularly.
        if (!m_pulse->Iterate(static_cast<int>(left < 20 ? left : 20))) {
            error = "the sound server connection failed";
            return ReadResult::Failed;
        }
    }
}

}  // namespace kte
