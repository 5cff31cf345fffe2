#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace kte {

// The video effects as the owner sets them, kept by index; each index holds
// one effect type with its switch and value (0..255). The video thread polls
// Generation() and rebuilds its filter from FilterDescription(). Thread-safe.
class VideoEffectSettings {
public:
    enum Type : long { Contrast = 5, Darkness = 6, Greyscale = 16, Invert = 17, Lightness = 18, Saturation = 26 };

    void Clear();
    void SetMasterEnabled(bool on);
    void Set(long index, bool enabled, long type, double value);

    uint64_t Generation() const;
    // A libavfilter chain (filters separated by commas) or empty when the
    // picture passes unchanged.
    std::string FilterDescription() const;

private:
    struct Effect {
        bool enabled = false;
        long type = 0;
        double value = 0;
    };
    mutable std::mutex m_mutex;
    std::map<long, Effect> m_effects;
    bool m_master = false;
    uint64_t m_generation = 1;
};

}  // namespace kte
