/*
 * Keeps a list of effects and renders the enabled ones as one libavfilter graph text. Setters take
 * the lock, find the effect by index and type, store the values and raise the generation; a wrong
 * index or type leaves everything as it was. FilterDescription walks the list under the same lock,
 * so the order of adding is the order of processing. Many ranges are enforced there and not in the
 * setters, so stored values can lie outside what the filters get.
 */
#include "AudioEffectSettings.h"

#include "TextUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kte {

// Matches Preset::bands and Effect::bands index for index; reordering one of them alone would move
// gains to other bands.
const int AudioEffectSettings::kBandFrequencies[kBands] = {60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000};

const std::vector<AudioEffectSettings::Preset>& AudioEffectSettings::Presets() {
    static const std::vector<Preset> presets = {
        {"Flat", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Rock", {40, 30, -20, -30, -10, 20, 40, 50, 50, 50}},
        {"Pop", {-10, 20, 40, 50, 30, 0, -10, -10, -10, -10}},
        {"Jazz", {30, 20, 10, 20, -20, -20, 0, 10, 20, 30}},
        {"Classical", {0, 0, 0, 0, 0, 0, -30, -30, -30, -40}},
        {"Dance", {60, 40, 10, 0, 0, -30, -40, -40, 0, 0}},
        {"Full Bass", {60, 60, 60, 30, 10, -20, -40, -50, -55, -55}},
        {"Full Treble", {-60, -60, -60, -20, 10, 50, 80, 80, 80, 90}},
        {"Vocal", {-20, -30, -30, 10, 40, 40, 30, 10, 0, -20}},
        {"Soft", {20, 10, 0, -10, 0, 20, 40, 50, 60, 70}},
    };
    return presets;
}

void AudioEffectSettings::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_effects.clear();
    Changed();
}

// A new effect stays silent until both SetEnabled and SetMasterEnabled switch it on. Only Clear
// removes effects, so a returned index stays valid until then.
long AudioEffectSettings::Add(long type) {
    switch (type) {
        case Amplify: case DynamicAmplify: case Echo: case Equalizer: case Pitch: case Sound3D: case TrueBass: break;
        default: return -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    Effect e;
    e.type = type;
    m_effects.push_back(e);
    Changed();
    return static_cast<long>(m_effects.size()) - 1;
}

// A negative type accepts any effect, which SetEnabled relies on. Callers hold m_mutex and use the
// pointer only while they do, because Add can move the elements.
AudioEffectSettings::Effect* AudioEffectSettings::Find(long index, long type) {
    if (index < 0 || index >= static_cast<long>(m_effects.size())) return nullptr;
    Effect& e = m_effects[static_cast<size_t>(index)];
    return (type < 0 || e.type == type) ? &e : nullptr;
}

const AudioEffectSettings::Effect* AudioEffectSettings::Find(long index, long type) const {
    return const_cast<AudioEffectSettings*>(this)->Find(index, type);
}

void AudioEffectSettings::SetMasterEnabled(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_master = on;
    Changed();
}

void AudioEffectSettings::SetEnabled(long index, bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Effect* e = Find(index, -1)) {
        e->enabled = on;
        Changed();
    }
}

void AudioEffectSettings::SetAmplify(long index, long level) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Effect* e = Find(index, Amplify)) {
        // 10000 leaves the level unchanged and 20000 doubles it; only negative values are cut off
        // here.
        e->amplify = std::max(0L, level);
        Changed();
    }
}

void AudioEffectSettings::SetDynamicAmplify(long index, long release, long maximum) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Effect* e = Find(index, DynamicAmplify)) {
        e->dynRelease = release;
        e->dynMaximum = maximum;
        Changed();
    }
}

void AudioEffectSettings::SetEcho(long index, long gain, long delay, bool highPass, bool killMain, long count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Effect* e = Find(index, Echo)) {
        e->echoGain = gain;
        e->echoDelay = delay;
        e->echoHighPass = highPass;
        e->echoKillMain = killMain;
        e->echoCount = count;
        Changed();
    }
}

void AudioEffectSettings::SetEqualizerBand(long index, long band, long value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (band < 0 || band >= kBands) return;
    if (Effect* e = Find(index, Equalizer)) {
        e->bands[band] = std::clamp(value, -100L, 100L);
        Changed();
    }
}

// A result of 0 can mean a flat band, but also a wrong index, band or effect type.
long AudioEffectSettings::EqualizerBand(long index, long band) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (band < 0 || band >= kBands) return 0;
    const Effect* e = Find(index, Equalizer);
    return e ? e->bands[band] : 0;
}

// Copies the preset's values, so later band changes affect this effect alone. An unknown name or
// an index that is not an equalizer returns false and changes nothing.
bool AudioEffectSettings::ApplyPreset(long index, const std::string& name) {
    for (const Preset& p : Presets()) {
        if (!EqualsNoCase(std::string(p.name), name)) continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        Effect* e = Find(index, Equalizer);
        if (!e) return false;
        std::copy(p.bands, p.bands + kBands, e->bands);
        Changed();
        return true;
    }
    return false;
}

void AudioEffectSettings::SetSound3D(long index, long amplification) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Effect* e = Find(index, Sound3D)) {
        e->sound3d = amplification;
        Changed();
    }
}

void AudioEffectSettings::SetTrueBass(long index, long frequency, long volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Effect* e = Find(index, TrueBass)) {
        e->bassFrequency = frequency;
        e->bassVolume = volume;
        Changed();
    }
}

void AudioEffectSettings::SetPitch(long index, long pitch, long quality) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Effect* e = Find(index, Pitch)) {
        e->pitch = pitch;
        e->pitchQuality = quality;
        Changed();
    }
}

uint64_t AudioEffectSettings::Generation() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

namespace {
// Six significant digits without trailing zeros: 15000 / 10000.0 becomes "1.5".
std::string Num(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}
}  // namespace

std::string AudioEffectSettings::FilterDescription(int rate, int channels, bool haveRubberband) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Master off yields the same empty text as having no active effect, so the samples pass
    // unchanged.
    if (!m_master) return {};
    // Each step reads the previous label and writes the next one.
    std::vector<std::string> steps;
    for (const Effect& e : m_effects) {
        if (!e.enabled) continue;
        switch (e.type) {
            case Amplify:
                if (e.amplify != 10000) steps.push_back("volume=" + Num(e.amplify / 10000.0));
                break;
            case Equalizer: {
                std::string chain;
                for (int b = 0; b < kBands; ++b) {
                    // Bands at or above half the sampling rate are left out: at 22050 Hz the limit
                    // is 11025, so 12000, 14000 and 16000 drop out.
                    if (e.bands[b] == 0 || kBandFrequencies[b] >= rate / 2) continue;
                    if (!chain.empty()) chain += ",";
                    // A value of 100 gives 12 dB and -50 gives -6 dB; t=o:w=1 makes each band one
                    // octave wide.
                    chain += "equalizer=f=" + std::to_string(kBandFrequencies[b]) + ":t=o:w=1:g=" + Num(e.bands[b] * 12.0 / 100.0);
                }
                if (!chain.empty()) steps.push_back(chain);
                break;
            }
            case DynamicAmplify: {
                // The default release of 10 is raised to a 50 ms frame, and the default maximum of
                // 1000 allows a gain of up to 10.
                long frame = std::clamp(e.dynRelease, 50L, 1000L);
                double maxGain = std::clamp(e.dynMaximum / 100.0, 1.0, 100.0);
                steps.push_back("dynaudnorm=f=" + std::to_string(frame) + ":g=5:m=" + Num(maxGain));
                break;
            }
            case Echo: {
                // Echo i is delayed by i times the delay and scaled by decay to the power i. With
                // gain 5000, delay 200 and count 2, the echoes come after 200 ms at volume 0.5 and
                // after 400 ms at 0.25.
                const long count = std::clamp(e.echoCount, 1L, 10L);
                const double decay = std::clamp(e.echoGain / 10000.0, 0.0, 1.0);
                const long delay = std::clamp(e.echoDelay, 0L, 30000L);
                // The dry path always comes first so the mix keeps the input's length.
                const std::string p = "x" + std::to_string(&e - m_effects.data());  // labels unique per effect
                auto tap = [&](long i) { return "[" + p + "e" + std::to_string(i) + "]"; };
                auto mixIn = [&](long i) { return "[" + p + "m" + std::to_string(i) + "]"; };
                std::string g = "asplit=" + std::to_string(count + 1);
                for (long i = 0; i <= count; ++i) g += tap(i);
                // Killing the main sound mutes tap 0 but keeps it in the graph, because amix takes
                // its length from this first input.
                g += ";" + tap(0) + "volume=" + std::string(e.echoKillMain ? "0" : "1") + mixIn(0);
                for (long i = 1; i <= count; ++i) {
                    g += ";" + tap(i) + "adelay=delays=" + std::to_string(delay * i) + ":all=1";
                    if (e.echoHighPass) g += ",highpass=f=500";
                    g += ",volume=" + Num(std::pow(decay, static_cast<double>(i))) + mixIn(i);
                }
                g += ";";
                for (long i = 0; i <= count; ++i) g += mixIn(i);
                // normalize=0 adds the taps at their own volumes; otherwise amix would scale them
                // down by the number of inputs.
                g += "amix=inputs=" + std::to_string(count + 1) + ":duration=first:dropout_transition=0:normalize=0";
                steps.push_back(g);
                break;
            }
            case Sound3D:
                // Widening works on the difference between two channels. The default of 500 gives
                // a factor of 2, while 1 would change nothing.
                if (channels == 2 && e.sound3d > 0)
                    steps.push_back("extrastereo=m=" + Num(std::clamp(1.0 + e.sound3d / 500.0, 0.0, 10.0)) + ":c=0");
                break;
            case TrueBass:
                // Volume 10000 gives a 20 dB boost and 5000 gives 10 dB; zero or less adds no
                // step.
                if (e.bassVolume > 0)
                    steps.push_back("bass=f=" + std::to_string(std::clamp(e.bassFrequency, 20L, 2000L)) +
                                    ":g=" + Num(std::clamp(e.bassVolume, 0L, 10000L) / 10000.0 * 20.0));
                break;
            case Pitch: {
                if (e.pitch == 1000) break;
                // 1000 is neutral and 1000 steps make an octave: 2000 gives ratio 2, 1500 about
                // 1.414 and 0 gives 0.5.
                const double ratio = std::pow(2.0, (std::clamp(e.pitch, 0L, 2000L) - 1000) / 1000.0);
                if (haveRubberband) {
                    steps.push_back("rubberband=pitch=" + Num(ratio) + ":pitchq=" + (e.pitchQuality >= 16 ? "quality" : "speed"));
                } else {
                    // asetrate shifts pitch and speed together, aresample returns to the working
                    // rate and atempo restores the duration. At 48000 Hz and ratio 2 that is
                    // asetrate=96000, aresample=48000, atempo=0.5. The clamped pitch keeps atempo
                    // between 0.5 and 2.
                    steps.push_back("asetrate=" + Num(rate * ratio) + ",aresample=" + std::to_string(rate) +
                                    ",atempo=" + Num(1.0 / ratio));
                }
                break;
            }
        }
    }
    if (steps.empty()) return {};
    std::string out;
    // Two steps A and B become [in]A[s0];[s0]B[s1];[s1]anull[out]. The closing anull gives the
    // chain its fixed end label, however many steps there are.
    std::string label = "in";
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string next = "s" + std::to_string(i);
        out += "[" + label + "]" + steps[i] + "[" + next + "];";
        label = next;
    }
    out += "[" + label + "]anull[out]";
    return out;
}

}  // namespace kte
