#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kte {

// A source of interleaved signed 16-bit samples, read by one thread.
class AudioSource {
public:
    enum class ReadResult { Data, Timeout, Failed };

    virtual ~AudioSource() = default;
    virtual bool Open(int rate, int channels, std::string& error) = 0;
    // Waits up to `timeoutMs` for samples and appends them to `out`. On Data,
    // `firstTime` is the RecordClock instant of the first appended sample as
    // well as the source can tell; callers time later samples by counting.
    virtual ReadResult Read(std::vector<int16_t>& out, int64_t& firstTime, int timeoutMs, std::string& error) = 0;
};

}  // namespace kte
