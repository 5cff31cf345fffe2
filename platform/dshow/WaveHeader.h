#pragma once
// The header the WAV writer puts in front of the PCM data:
//
//   "RIFF" size "WAVE"  "JUNK" 28 (zeros)  "fmt " 16|40 (format)  "data" size
//
// The 28-byte JUNK chunk reserves the room of a "ds64" chunk. When the file
// would pass what 32-bit sizes can hold, the same bytes become an RF64
// header instead ("RF64", "ds64" with the 64-bit sizes, 32-bit sizes set to
// 0xFFFFFFFF), so the data never has to move and no size wraps.

#include "DShowTypes.h"

#include <cstdint>
#include <vector>

class WaveHeader {
public:
    static constexpr uint64_t kRiffLimit = 0xFFFFFFFFull;

    // `format` is the PCM type's format block (WAVEFORMATEX, or
    // WAVEFORMATEXTENSIBLE when its tag says so). `riffLimit` is the largest
    // RIFF size written as plain RIFF.
    static std::vector<uint8_t> Build(const AM_MEDIA_TYPE& format, uint64_t dataBytes,
                                      uint64_t riffLimit = kRiffLimit);
    // Bytes Build produces for that type.
    static size_t Size(const AM_MEDIA_TYPE& format);
};
