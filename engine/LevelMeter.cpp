/*
 * Turns blocks of interleaved samples into one bar length and one peak marker per channel, and
 * paints them as a bar picture. Update moves the levels on by the time each block covers; Draw and
 * Level only read that state, so the fall speed depends on the audio fed in and not on how often a
 * picture is drawn.
 */
#include "LevelMeter.h"

#include <algorithm>
#include <cmath>

namespace kte {

namespace {
// Swaps red and blue and forces alpha to 255: COLORREF 0x000000FF (red) becomes 0xFFFF0000.
uint32_t Pixel(uint32_t colorref) {
    return 0xFF000000u | ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}
// Maps -60..0 dBFS linearly to 0..1: a peak of 0.1 is -20 dB and gives 40/60 = 0.67. The early
// return keeps log10 away from zero.
float ToBar(float peak) {
    if (peak <= 1e-6f) return 0.0f;
    float db = 20.0f * std::log10(peak);
    return std::clamp((db + 60.0f) / 60.0f, 0.0f, 1.0f);
}
}  // namespace

// At least one channel is kept because Draw divides by the count.
LevelMeter::LevelMeter(int channels)
    : m_channels(std::max(1, channels)), m_level(m_channels, 0.0f), m_hold(m_channels, 0.0f), m_holdAge(m_channels, 0.0) {}

void LevelMeter::Update(const float* samples, size_t frames, double seconds) {
    for (int c = 0; c < m_channels; ++c) {
        float peak = 0.0f;
        for (size_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(samples[i * m_channels + c]));
        float bar = ToBar(peak);
        // The bar falls by at most 1.5 of its length per second.
        m_level[c] = std::max(bar, m_level[c] - static_cast<float>(1.5 * seconds));
        m_holdAge[c] += seconds;
        // An equal or higher peak restarts the hold; after a second the marker drops straight to
        // the current block's bar.
        if (bar >= m_hold[c] || m_holdAge[c] > 1.0) {
            m_hold[c] = bar;
            m_holdAge[c] = 0.0;
        }
    }
}

float LevelMeter::Level(int channel) const {
    return channel >= 0 && channel < m_channels ? m_level[channel] : 0.0f;
}

void LevelMeter::Draw(int width, int height, const uint32_t colors[6], int barSize, KtImage& out) const {
    out.width = std::max(1, width);
    out.height = std::max(1, height);
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, Pixel(colors[0]));
    const int margin = std::max(1, std::min(out.width, out.height) / 12);
    const int gap = std::max(1, margin / 2);
    const int avail = out.height - 2 * margin - gap * (m_channels - 1);
    // For 222 x 40 with two channels and barSize 30: margin 3, gap 1, avail 33, so each bar is 16
    // thick.
    const int thick = std::max(2, std::min(barSize > 0 ? barSize : 30, avail / m_channels));
    const int total = thick * m_channels + gap * (m_channels - 1);
    const int x0 = margin, x1 = out.width - margin;  // bar spans [x0, x1)
    if (x1 - x0 < 4) return;
    const int segment = std::max(2, (x1 - x0) / 40);
    const int segGap = std::max(1, segment / 3);
    auto fill = [&](int ax, int ay, int bx, int by, uint32_t px) {
        ax = std::max(0, ax);
        ay = std::max(0, ay);
        bx = std::min(out.width, bx);
        by = std::min(out.height, by);
        for (int y = ay; y < by; ++y)
            std::fill(out.pixels.begin() + static_cast<long>(y) * out.width + ax, out.pixels.begin() + static_cast<long>(y) * out.width + bx, px);
    };
    int y = (out.height - total) / 2;
    for (int c = 0; c < m_channels; ++c, y += thick + gap) {
        // Frame, then the segments inside it.
        fill(x0, y, x1, y + thick, Pixel(colors[4]));
        const int ix0 = x0 + 1, ix1 = x1 - 1, iy0 = y + 1, iy1 = y + thick - 1;
        if (ix1 <= ix0 || iy1 <= iy0) continue;
        fill(ix0, iy0, ix1, iy1, Pixel(colors[3]));
        const int lit = ix0 + static_cast<int>(std::lround(m_level[c] * (ix1 - ix0)));
        for (int sx = ix0; sx < ix1; sx += segment + segGap) {
            int ex = std::min(ix1, sx + segment);
            // A segment is lit whole if its left edge lies before the level.
            fill(sx, iy0, ex, iy1, Pixel(sx < lit ? colors[1] : colors[2]));
        }
        const int hx = ix0 + static_cast<int>(std::lround(m_hold[c] * (ix1 - ix0)));
        if (m_hold[c] > 0.0f) fill(std::min(hx, ix1 - 2), iy0, std::min(hx, ix1 - 2) + 2, iy1, Pixel(colors[5]));
    }
}

}  // namespace kte
