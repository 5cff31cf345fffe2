/*
 * Generates a sine tone in blocks of a hundredth of a second. Open fixes the start time, and Read
 * derives both the pacing and the time stamps from the count of samples produced since then.
 */
#include "ToneMicrophone.h"

#include "RecordClock.h"
#include "VideoSource.h"

#include <cmath>

namespace kte {

bool ToneMicrophone::Open(int rate, int channels, std::string&) {
    m_rate = rate > 0 ? rate : 48000;
    m_channels = channels > 0 ? channels : 2;
    m_start = RecordClock::Now();
    m_produced = 0;
    return true;
}

AudioSource::ReadResult ToneMicrophone::Read(std::vector<int16_t>& out, int64_t& firstTime, int timeoutMs, std::string&) {
    const int64_t block = m_rate / 100;
    // Computed from the total count, so rounding does not add up from block to block. At 48000 Hz
    // a block is 480 samples and the first is due 10 ms after the start.
    const int64_t due = m_start + (m_produced + block) * 1000000000LL / m_rate;  // when the block is complete
    const int64_t now = RecordClock::Now();
    // A block that cannot be complete in time leaves `out` and the count untouched, so the next
    // call tries the same block.
    if (due > now + static_cast<int64_t>(timeoutMs) * 1000000) {
        SleepUntil(now + static_cast<int64_t>(timeoutMs) * 1000000);
        return ReadResult::Timeout;
    }
    SleepUntil(due);
    firstTime = m_start + m_produced * 1000000000LL / m_rate;
    const double w = 2.0 * M_PI * kFrequency / m_rate;
    const int64_t beepLen = m_rate / 10, beepPeriod = m_rate / 2;
    out.reserve(out.size() + static_cast<size_t>(block * m_channels));
    for (int64_t i = 0; i < block; ++i) {
        int64_t n = m_produced + i;
        // The remainder keeps the sine argument small; the phase stays continuous because a whole
        // number of cycles fits into one second.
        double v = kAmplitude * std::sin(w * static_cast<double>(n % m_rate));
        if (m_beeps && n % beepPeriod >= beepLen) v = 0.0;
        auto s = static_cast<int16_t>(std::lround(v * 32767.0));
        for (int c = 0; c < m_channels; ++c) out.push_back(s);
    }
    m_produced += block;
    return ReadResult::Data;
}

}  // namespace kte
