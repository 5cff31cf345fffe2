/*
 * Folds the numbered effects into a single libavfilter description. Setters and readers share one
 * mutex, and each setter raises the generation under it, so a reader that sees a new number knows
 * to fetch the description again.
 */
#include "VideoEffectSettings.h"

#include <algorithm>
#include <cstdio>

namespace kte {

void VideoEffectSettings::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_effects.clear();
    ++m_generation;
}

void VideoEffectSettings::SetMasterEnabled(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_master = on;
    ++m_generation;
}

void VideoEffectSettings::Set(long index, bool enabled, long type, double value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // An effect already at this index is replaced. The clamp keeps the factors computed in
    // FilterDescription within their ranges.
    m_effects[index] = Effect{enabled, type, std::clamp(value, 0.0, 255.0)};
    ++m_generation;
}

uint64_t VideoEffectSettings::Generation() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

std::string VideoEffectSettings::FilterDescription() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_master) return {};
    double brightness = 0.0, contrast = 1.0, saturation = 1.0;
    bool grey = false, invert = false;
    for (const auto& [index, e] : m_effects) {
        if (!e.enabled) continue;
        switch (e.type) {
            // Value 128 adds about 0.30; a Darkness of the same value takes it away again.
            case Lightness: brightness += e.value / 255.0 * 0.6; break;
            case Darkness: brightness -= e.value / 255.0 * 0.6; break;
            // Value 255 doubles the contrast, and two such effects multiply to 4.
            case Contrast: contrast *= 1.0 + e.value / 255.0; break;
            case Saturation: saturation *= e.value / 255.0; break;
            case Greyscale: grey = true; break;
            case Invert: invert = true; break;
            default: break;
        }
    }
    // Greyscale overrides every Saturation effect, whatever their indexes.
    if (grey) saturation = 0.0;
    std::string out;
    // Neutral sums add no eq filter, so the result can stay empty.
    if (brightness != 0.0 || contrast != 1.0 || saturation != 1.0) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "eq=brightness=%.4f:contrast=%.4f:saturation=%.4f", std::clamp(brightness, -1.0, 1.0),
                      contrast, saturation);
        out = buf;
    }
    if (invert) {
        if (!out.empty()) out += ",";
        out += "negate";
    }
    return out;
}

}  // namespace kte
