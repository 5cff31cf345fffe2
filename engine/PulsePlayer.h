#pragma once
#include "BoundedQueue.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kte {

// Plays float samples to a PulseAudio sink on its own thread. Blocks that
// arrive while the queue (about half a second) is full are dropped, so a
// stalled server never holds up the capture.
class PulsePlayer {
public:
    PulsePlayer(std::string sinkName, int rate, int channels);  // empty sink: the default
    ~PulsePlayer();
    PulsePlayer(const PulsePlayer&) = delete;
    PulsePlayer& operator=(const PulsePlayer&) = delete;

    void Play(const float* samples, size_t frames);

private:
    void Run();

    std::string m_sink;
    int m_rate, m_channels;
    BoundedQueue<std::vector<float>> m_queue{25};
    std::thread m_thread;
};

}  // namespace kte
