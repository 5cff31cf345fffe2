#pragma once
#include "KtCaptureEngine.h"

#include <cstdint>
#include <vector>

namespace kte {

// Peak levels per channel with a falling bar and a peak marker that holds
// for a second, drawn as segmented horizontal bars. Used by one thread.
class LevelMeter {
public:
    explicit LevelMeter(int channels);

    // Interleaved float samples covering `seconds` of sound.
    void Update(const float* samples, size_t frames, double seconds);
    // Levels as 0..1 of the bar (-60 dBFS .. 0 dBFS).
    float Level(int channel) const;

    // colors: COLORREF 1..6 (background, lit, unlit, gap, frame, peak).
    void Draw(int width, int height, const uint32_t colors[6], int barSize, KtImage& out) const;

private:
    int m_channels;
    std::vector<float> m_level, m_hold;
    std::vector<double> m_holdAge;
};

}  // namespace kte
