#pragma once
#include "AudioEffectGraph.h"
#include "AudioEncoder.h"
#include "AudioSource.h"
#include "EngineShared.h"
#include "LevelMeter.h"
#include "PulsePlayer.h"
#include "RecordClock.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace kte {

class MediaWriter;

// The audio side of a session, on one thread: reads the source, keeps the
// samples that belong to the recording (by the session clock, timed by
// sample count from the first block), applies the volume and the effects,
// feeds the level meter, the playback and the encoder.
class AudioPipeline {
public:
    struct Plan {
        std::unique_ptr<AudioSource> source;
        int rate = 48000;
        int channels = 2;
        bool record = false;          // encode into the writer
        bool play = false;            // play to `sink`
        std::string sink;
        bool drawMeter = false;       // audio modes: the meter is the picture
        bool renderPreview = false;   // also as preview picture
        bool meterEnabled = true;
        uint32_t meterColors[6] = {};
        int meterSize = 30;
    };

    AudioPipeline(EngineShared& shared, RecordClock& clock, Plan plan, std::function<void(const std::string&)> onFail);
    ~AudioPipeline();

    bool Open(std::string& error);
    // Encoder and stream used when recording; set before Start.
    void SetOutput(AudioEncoder* encoder, MediaWriter* writer, int stream);
    void Start();
    // Waits until the first samples arrived (sources take a while to wake up).
    bool WaitPrimed(int timeoutMs);
    // Returns once the samples up to the clock's stop time are processed.
    void Join();

    int64_t SamplesWritten() const { return m_written; }

private:
    void Run();
    void Keep(const int16_t* samples, size_t frames, int64_t firstIndex);
    void Process(const float* samples, size_t frames);
    void Output(const std::vector<float>& processed);
    void Finish();
    void Fail(const std::string& reason);

    EngineShared& m_shared;
    RecordClock& m_clock;
    Plan m_plan;
    std::function<void(const std::string&)> m_onFail;
    AudioEncoder* m_encoder = nullptr;
    MediaWriter* m_writer = nullptr;
    int m_stream = -1;

    std::thread m_thread;
    std::mutex m_primeMutex;
    std::condition_variable m_primeCv;
    bool m_primed = false;

    // Thread state.
    int64_t m_base = 0;         // instant of source sample 0
    int64_t m_sourceCount = 0;  // source samples seen
    int64_t m_lastKeptEnd = -1; // source index after the last kept sample
    int64_t m_position = 0;     // samples handed to the effects (recording position)
    std::atomic<int64_t> m_written{0};
    std::unique_ptr<AudioEffectGraph> m_effects;
    uint64_t m_effectsGeneration = 0;
    std::unique_ptr<LevelMeter> m_meter;
    std::unique_ptr<PulsePlayer> m_player;
    int64_t m_lastPreview = 0, m_lastSnapshot = 0;
    std::vector<float> m_floatBuf, m_outBuf;
    bool m_encodeFailed = false;  // the encoder or the file failed: encode nothing more
};

}  // namespace kte
