/*
 * Hands sample blocks from the caller to a playback thread through a bounded queue. Play only
 * copies and tries to push, while Run does the writes that can block on the server. Closing the
 * queue is what ends the thread, after the blocks still queued have been popped.
 */
#include "PulsePlayer.h"

#include "pulse/PulsePtr.h"

#include <pulse/error.h>

namespace kte {

PulsePlayer::PulsePlayer(std::string sinkName, int rate, int channels)
    : m_sink(std::move(sinkName)), m_rate(rate), m_channels(channels) {
    m_thread = std::thread([this] { Run(); });
}

PulsePlayer::~PulsePlayer() {
    // Must come before the join: Run leaves its loop only once the queue is closed and empty.
    m_queue.Close();
    if (m_thread.joinable()) m_thread.join();
}

void PulsePlayer::Play(const float* samples, size_t frames) {
    std::vector<float> block(samples, samples + frames * static_cast<size_t>(m_channels));
    m_queue.TryPush(block);
}

void PulsePlayer::Run() {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = static_cast<uint32_t>(m_rate);
    spec.channels = static_cast<uint8_t>(m_channels);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    // Aims at 100 ms of buffered sound, for example 38400 bytes for 48000 Hz stereo floats; the
    // fields set to -1 leave the choice to the server.
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(100000, &spec));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    int err = 0;
    PulseSimplePtr s(pa_simple_new(nullptr, "Orvalo", PA_STREAM_PLAYBACK, m_sink.empty() ? nullptr : m_sink.c_str(),
                                   "Preview", &spec, nullptr, &attr, &err));
    for (;;) {
        auto block = m_queue.Pop(std::chrono::milliseconds(200));
        if (!block) {
            if (m_queue.ClosedAndEmpty()) break;
            continue;
        }
        if (s && pa_simple_write(s.get(), block->data(), block->size() * sizeof(float), &err) < 0)
            s.reset();  // the output is gone: keep draining, play nothing
    }
}

}  // namespace kte
