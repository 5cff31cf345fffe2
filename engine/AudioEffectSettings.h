#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace kte {

// The audio effect chain as the owner configures it: effects added by type,
// addressed by index, each with its parameters and on/off switch. Changes may
// come at any time; the audio thread polls Generation() and rebuilds its
// filter graph from FilterDescription() when it moves. Thread-safe.
class AudioEffectSettings {
public:
    enum Type : long { Amplify = 0, DynamicAmplify = 4, Echo = 5, Equalizer = 6, Pitch = 13, Sound3D = 15, TrueBass = 18 };
    static constexpr int kBands = 10;
    static const int kBandFrequencies[kBands];  // Hz

    struct Preset {
        const char* name;
        int bands[kBands];  // -100..100
    };
    static const std::vector<Preset>& Presets();

    void Clear();
    long Add(long type);  // index of the new effect, -1 for an unknown type
    void SetMasterEnabled(bool on);
    void SetEnabled(long index, bool on);
    void SetAmplify(long index, long level);
    void SetDynamicAmplify(long index, long release, long maximum);
    void SetEcho(long index, long gain, long delay, bool highPass, bool killMain, long count);
    void SetEqualizerBand(long index, long band, long value);
    long EqualizerBand(long index, long band) const;
    bool ApplyPreset(long index, const std::string& name);
    void SetSound3D(long index, long amplification);
    void SetTrueBass(long index, long frequency, long volume);
    void SetPitch(long index, long pitch, long quality);

    uint64_t Generation() const;
    // The libavfilter chain between the labels [in] and [out] for float
    // samples at `rate` and `channels`, or empty when the sound passes
    // unchanged. `haveRubberband` selects the pitch shifter.
    std::string FilterDescription(int rate, int channels, bool haveRubberband) const;

private:
    struct Effect {
        long type = Amplify;
        bool enabled = false;
        long amplify = 10000;
        long bands[kBands] = {};
        long dynRelease = 10, dynMaximum = 1000;
        long echoGain = 0, echoDelay = 0, echoCount = 1;
        bool echoHighPass = false, echoKillMain = false;
        long sound3d = 500;
        long bassFrequency = 200, bassVolume = 0;
        long pitch = 1000, pitchQuality = 8;
    };
    Effect* Find(long index, long type);
    const Effect* Find(long index, long type) const;
    void Changed() { ++m_generation; }

    mutable std::mutex m_mutex;
    std::vector<Effect> m_effects;
    bool m_master = false;
    uint64_t m_generation = 1;
};

}  // namespace kte
