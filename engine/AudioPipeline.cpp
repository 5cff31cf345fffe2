/*
 * One thread reads 16-bit blocks from the source, keeps the parts that fall into recorded time,
 * applies volume and effects, and hands the result to the player, the encoder and the level meter.
 * Open comes first, then SetOutput when recording, then Start, since the thread reads these
 * members without a lock. Run turns sample counts into clock time through m_base, Keep fits the
 * samples to the recording position, and Finish drains the effects and pads the recording once
 * reading ends.
 */
#include "AudioPipeline.h"

#include "MediaWriter.h"

#include <algorithm>
#include <cmath>

namespace kte {

namespace {
constexpr int64_t kNs = 1000000000LL;
// How long after the stop instant we wait for late samples before padding.
constexpr int64_t kStopGrace = 1500 * 1000000LL;
}  // namespace

AudioPipeline::AudioPipeline(EngineShared& shared, RecordClock& clock, Plan plan,
                             std::function<void(const std::string&)> onFail)
    : m_shared(shared), m_clock(clock), m_plan(std::move(plan)), m_onFail(std::move(onFail)) {}

AudioPipeline::~AudioPipeline() { Join(); }

bool AudioPipeline::Open(std::string& error) {
    if (!m_plan.source->Open(m_plan.rate, m_plan.channels, error)) return false;
    m_effects = std::make_unique<AudioEffectGraph>(m_plan.rate, m_plan.channels);
    m_meter = std::make_unique<LevelMeter>(m_plan.channels);
    if (m_plan.play) m_player = std::make_unique<PulsePlayer>(m_plan.sink, m_plan.rate, m_plan.channels);
    return true;
}

// The pointers are not owned and the thread uses them until it ends, so encoder and writer must
// live until Join returns.
void AudioPipeline::SetOutput(AudioEncoder* encoder, MediaWriter* writer, int stream) {
    m_encoder = encoder;
    m_writer = writer;
    m_stream = stream;
}

void AudioPipeline::Start() {
    m_thread = std::thread([this] { Run(); });
}

bool AudioPipeline::WaitPrimed(int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_primeMutex);
    // False means the timeout passed; true can also mean that the thread ended without getting a
    // sample.
    return m_primeCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_primed; });
}

// The thread ends only when the source fails or the clock has a stop time, so one of these must
// happen or this waits for good.
void AudioPipeline::Join() {
    if (m_thread.joinable()) m_thread.join();
}

// Runs on the pipeline's own thread, so the callback must not call Join.
void AudioPipeline::Fail(const std::string& reason) {
    if (m_onFail) m_onFail(reason);
}

void AudioPipeline::Run() {
    std::vector<int16_t> block;
    std::string error;
    bool haveBase = false;
    for (;;) {
        block.clear();
        int64_t firstTime = 0;
        AudioSource::ReadResult r = m_plan.source->Read(block, firstTime, 100, error);
        if (r == AudioSource::ReadResult::Failed) {
            Fail(error.empty() ? "the audio input failed" : error);
            break;
        }
        if (r == AudioSource::ReadResult::Data && !block.empty()) {
            if (!haveBase) {
                // The first block's time anchors the whole stream: sample k lies at m_base + k *
                // kNs / rate, and the times of later blocks are not used.
                m_base = firstTime;
                haveBase = true;
                std::lock_guard<std::mutex> lock(m_primeMutex);
                m_primed = true;
                m_primeCv.notify_all();
            }
            const size_t frames = block.size() / static_cast<size_t>(m_plan.channels);
            Keep(block.data(), frames, m_sourceCount);
            m_sourceCount += static_cast<int64_t>(frames);
        }
        const int64_t stop = m_clock.StopTime();
        if (stop != RecordClock::kNever) {
            // Measures progress in samples, since blocks can arrive after the time they cover:
            // 96000 samples at 48000 Hz reach 2 s past m_base.
            const int64_t covered = m_base + m_sourceCount * kNs / m_plan.rate;
            if ((haveBase && covered >= stop) || RecordClock::Now() > stop + kStopGrace) break;
        }
    }
    Finish();
    std::lock_guard<std::mutex> lock(m_primeMutex);
    m_primed = true;  // nobody waits for good on a source that failed early
    m_primeCv.notify_all();
}

// Passes on the samples of [firstIndex, firstIndex + frames) that fall into
// recorded time. Where kept samples do not continue the previous ones (the
// start, a resume) the recording position is aligned to the clock: silence
// fills a gap, an overlap is dropped.
void AudioPipeline::Keep(const int16_t* samples, size_t frames, int64_t firstIndex) {
    const int rate = m_plan.rate;
    const int64_t t0 = m_base + firstIndex * kNs / rate;
    const int64_t t1 = m_base + (firstIndex + static_cast<int64_t>(frames)) * kNs / rate;
    for (const auto& seg : m_clock.RecordedSegments(t0, t1)) {
        // Samples whose instant lies in [seg.first, seg.second).
        int64_t i0 = (seg.first - m_base) * rate / kNs;
        // The division rounds down, so this steps up to the first sample not before the segment.
        // At 48000 Hz, a start 30000 ns after m_base gives index 1 (20833 ns), which becomes 2.
        // The end is rounded the same way, so segments that touch neither share nor lose a sample.
        if (m_base + i0 * kNs / rate < seg.first) ++i0;
        int64_t i1 = (seg.second - m_base) * rate / kNs;
        if (m_base + i1 * kNs / rate < seg.second) ++i1;
        i0 = std::max(i0, firstIndex);
        i1 = std::min(i1, firstIndex + static_cast<int64_t>(frames));
        if (i1 <= i0) continue;
        // Samples that directly follow the last kept one skip the alignment, so rounding cannot
        // add or drop samples in the middle of a run.
        if (i0 != m_lastKeptEnd) {
            const int64_t instant = m_base + i0 * kNs / rate;
            const int64_t target = (m_clock.RecordedAt(instant) * rate + kNs / 2) / kNs;
            if (target > m_position) {
                // With m_position at 48000 and a target of 50400, 2400 silent frames go in first.
                // They pass through Process so that m_position and the effects advance as with
                // real sound.
                std::vector<float> silence(static_cast<size_t>(target - m_position) * m_plan.channels, 0.0f);
                Process(silence.data(), static_cast<size_t>(target - m_position));
            } else if (target < m_position) {
                // The start moves at most to the end of this segment; if nothing is left, the
                // check below skips it.
                i0 = std::min(i1, i0 + (m_position - target));
            }
        }
        m_lastKeptEnd = i1;
        if (i1 <= i0) continue;
        const size_t n = static_cast<size_t>(i1 - i0);
        const int16_t* p = samples + static_cast<size_t>(i0 - firstIndex) * m_plan.channels;
        // Loading the volume for each segment lets changes act while running. Dividing by 32768
        // maps 16-bit samples to -1..1, and the clamp below catches gains that would exceed this.
        const float gain = EngineShared::VolumeGain(m_shared.volume.load()) / 32768.0f;
        m_floatBuf.resize(n * m_plan.channels);
        for (size_t k = 0; k < m_floatBuf.size(); ++k) m_floatBuf[k] = std::clamp(p[k] * gain, -1.0f, 1.0f);
        Process(m_floatBuf.data(), n);
    }
}

void AudioPipeline::Process(const float* samples, size_t frames) {
    // Counts frames before the effects, which may hold samples back; m_written counts what comes
    // out for the recording.
    m_position += static_cast<int64_t>(frames);
    m_outBuf.clear();
    const uint64_t gen = m_shared.audioEffects.Generation();
    if (gen != m_effectsGeneration) {
        m_effectsGeneration = gen;
        // The old chain's remaining output lands in m_outBuf ahead of the new samples, which keeps
        // the sound in order.
        m_effects->Configure(m_shared.audioEffects.FilterDescription(m_plan.rate, m_plan.channels, AudioEffectGraph::HaveRubberband()),
                             m_outBuf);
    }
    m_effects->Process(samples, frames, m_outBuf);
    Output(m_outBuf);
}

void AudioPipeline::Output(const std::vector<float>& processed) {
    const size_t frames = processed.size() / static_cast<size_t>(m_plan.channels);
    if (frames == 0) return;
    if (m_player) m_player->Play(processed.data(), frames);
    if (m_plan.record && m_encoder && !m_encodeFailed) {
        auto sink = [this](AVPacket* pkt) { return m_writer->Write(m_stream, pkt, m_encoder->Context()->time_base); };
        if (!m_encoder->Encode(processed.data(), frames, sink)) {
            // If the writer itself has failed, no encoding error is reported on top. Either way
            // encoding stops, while playback and meter go on.
            if (!m_writer->Failed()) Fail("encoding the sound failed");
            m_encodeFailed = true;
        }
        m_written += static_cast<int64_t>(frames);
    }
    if (m_plan.drawMeter) {
        m_meter->Update(processed.data(), frames, static_cast<double>(frames) / m_plan.rate);
        const int64_t now = RecordClock::Now();
        const int pw = m_shared.previewWidth, ph = m_shared.previewHeight;
        // Limits the preview to about 30 images a second, however small the audio blocks are.
        if (m_plan.renderPreview && pw > 0 && ph > 0 && now - m_lastPreview >= kNs / 30) {
            m_lastPreview = now;
            KtImage img;
            if (m_plan.meterEnabled) {
                m_meter->Draw(pw, ph, m_plan.meterColors, m_plan.meterSize, img);
            } else {  // no meter: the background alone
                const uint32_t c = m_plan.meterColors[0];
                img.width = pw;
                img.height = ph;
                // Swaps the lowest and third bytes and makes the pixel opaque: 0x00112233 becomes
                // 0xFF332211.
                img.pixels.assign(static_cast<size_t>(pw) * ph, 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
            }
            m_shared.PublishPreview(std::move(img));
        }
        if (now - m_lastSnapshot >= kNs / 4) {
            m_lastSnapshot = now;
            KtImage img;
            const int sw = m_shared.snapshotWidth, sh = m_shared.snapshotHeight;
            // Scales the meter from preview height to snapshot height, with a minimum of 2: size
            // 20 at preview height 240 and snapshot height 120 gives 10.
            m_meter->Draw(sw, sh, m_plan.meterColors, std::max(2, m_plan.meterSize * sh / std::max(1, ph > 0 ? ph : 120)), img);
            m_shared.PublishSnapshot(img);
        }
    }
}

void AudioPipeline::Finish() {
    // Drain the effects, then make the recording as long as the recorded time.
    m_outBuf.clear();
    m_effects->Flush(m_outBuf);
    Output(m_outBuf);
    if (m_plan.record && m_encoder) {
        const int64_t stop = m_clock.StopTime();
        if (stop != RecordClock::kNever && m_clock.Started()) {
            // Recorded time up to the stop, rounded to the nearest sample. For 2 s at 48000 Hz the
            // target is 96000, so 95000 written frames get 1000 silent ones; a longer recording is
            // not cut.
            const int64_t target = (m_clock.RecordedAt(stop) * m_plan.rate + kNs / 2) / kNs;
            if (target > m_written) {
                std::vector<float> silence(static_cast<size_t>(target - m_written) * m_plan.channels, 0.0f);
                // Goes straight to Output because the effect graph has already been drained.
                Output(silence);
            }
        }
        auto sink = [this](AVPacket* pkt) { return m_writer->Write(m_stream, pkt, m_encoder->Context()->time_base); };
        if (!m_encodeFailed) m_encoder->Flush(sink);
    }
    // Must follow the encoder's flush, whose last packets still go to this stream. It also runs
    // after a failure.
    if (m_writer && m_stream >= 0) m_writer->EndStream(m_stream);
    m_player.reset();
}

}  // namespace kte
