// The time from an effect change to the first output that carries it, in
// the engine, with its test camera and tone microphone:
//   video: greyscale switched on and off during a 30 fps camera preview;
//          wall time and preview frames until the preview picture follows;
//   audio: amplification switched between 100 % and 300 % during a WAV
//          recording; how much sound (ms) was written after the change
//          before the first sample that carries it.
// Goals: at most one video frame, at most 50 ms of sound.
//
//   build/bin/effect_latency_bench [ROUNDS]
//
// Run by hand, on an otherwise idle machine; not part of the test suite.

#include "KtCaptureEngine.h"
#include "MediaProbe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Largest difference between colour channels over the picture.
int Chroma(const KtImage& img) {
    int m = 0;
    for (uint32_t p : img.pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        m = std::max({m, std::abs(r - g), std::abs(g - b)});
    }
    return m;
}

void Report(const char* what, std::vector<double> v, const char* unit) {
    if (v.empty()) {
        std::printf("%-34s no samples\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("%-34s min %7.2f   median %7.2f   max %7.2f %s   (%zu rounds)\n", what, v.front(), v[v.size() / 2],
                v.back(), unit, v.size());
}

void Video(int rounds) {
    KtCaptureEngine engine;
    engine.SetMode(1);
    engine.SetRendererMode(0);
    engine.SetVideoInputDevice(L"Test Pattern Camera");
    engine.SetVideoFrameRate(30);
    engine.SetAudioRecordEnabled(false);
    engine.SetAudioPlaybackEnabled(false);
    engine.SetVideoEffectsEnabled(true);
    engine.SetPreviewSize(160, 120);
    std::atomic<int> pictures{0};
    engine.SetPreviewHandler([&] { ++pictures; });
    engine.StartCapture();
    if (!engine.IsCapturing()) {
        std::fprintf(stderr, "video: cannot start: %s\n", engine.LastError().c_str());
        return;
    }
    KtImage img;
    const auto ready = Clock::now() + std::chrono::seconds(5);
    while (!engine.GetPreviewImage(img) && Clock::now() < ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<double> ms, frames;
    for (int i = 0; i < rounds; ++i) {
        const bool grey = i % 2 == 0;
        const int before = pictures.load();
        const auto t0 = Clock::now();
        engine.VideoEffectSet(15, 0, 0, grey, 16, 0, L"");
        for (;;) {
            if (engine.GetPreviewImage(img) && (Chroma(img) <= 12) == grey) break;
            if (Clock::now() - t0 > std::chrono::seconds(2)) break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ms.push_back(Ms(Clock::now() - t0));
        frames.push_back(pictures.load() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    engine.StopCapture();
    std::printf("video (frame every %.1f ms at 30 fps)\n", 1000.0 / 30);
    Report("  change to picture", ms, "ms");
    Report("  preview pictures until then", frames, "");
}

void Audio(int rounds) {
    char dir[] = "/tmp/effect-latency-XXXXXX";
    if (!mkdtemp(dir)) return;
    const std::string path = std::string(dir) + "/amplify.wav";
    KtCaptureEngine engine;
    engine.SetMode(2);
    engine.SetAudioInputDeviceEnabled(true);
    engine.SetAudioInputDevice(L"Test Tone Microphone");
    engine.SetAudioInputLine(L"Tone");
    engine.SetAudioRecordEnabled(true);
    engine.SetAudioPlaybackEnabled(false);
    engine.SetOutputFormat(4);
    engine.SetAudioCodecEnabled(true);
    engine.SetAudioCodec(L"PCM");
    engine.SetAudioChannels(1);
    engine.SetAudioBitsPerSample(16);
    engine.SetAudioSampleRate(48000);
    engine.SetOutputFile(std::wstring(path.begin(), path.end()));
    engine.ClearAudioEffects();
    engine.SetAudioEffectsEnabled(true);
    engine.AudioEffectAdd(0, false);
    engine.AudioEffectAmplify(0, 10000, false);
    engine.AudioEffectEnable(0, true);
    engine.StartCapture();
    if (!engine.IsCapturing()) {
        std::fprintf(stderr, "audio: cannot start: %s\n", engine.LastError().c_str());
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::vector<int64_t> written;  // samples in the file when each change was made
    for (int i = 0; i < rounds; ++i) {
        engine.AudioEffectAmplify(0, i % 2 == 0 ? 30000 : 10000, false);
        written.push_back(engine.Stats().audioSamplesWritten);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    engine.StopCapture();
    const std::vector<float> s = enginetest::DecodeAudio(path, 48000);
    // The tone peaks at 0.25; amplified three times at 0.75. A sample above
    // 0.5 is loud, a 10 ms window peaking below 0.3 is plain.
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const bool loud = i % 2 == 0;
        const size_t from = static_cast<size_t>(std::max<int64_t>(0, written[i] - 4800));
        for (size_t n = from; n + 480 < s.size(); n += 48) {
            float peak = 0;
            for (size_t k = n; k < n + 480; ++k) peak = std::max(peak, std::fabs(s[k]));
            if (loud ? peak > 0.5f : peak < 0.3f) {
                // Negative: samples already counted as written at the change
                // carry it (the change reached blocks still on their way).
                ms.push_back((static_cast<double>(n) - written[i]) / 48.0);
                break;
            }
        }
    }
    std::printf("audio (48 kHz)\n");
    Report("  sound written before the change", ms, "ms");
    std::remove(path.c_str());
    rmdir(dir);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    setenv("ORVALO_TEST_DEVICES", "1", 1);
    Video(rounds);
    Audio(rounds);
    return 0;
}
