// Sound recordings under a private PulseAudio with a null sink: WAV and WMA
// from the sink's monitor, playback of a preview, effects in a recording, and
// a sound server that goes away in mid-recording.
#include "EngineTestEnv.h"
#include "KtCaptureEngine.h"
#include "MediaProbe.h"
#include "PulseServer.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace enginetest;

namespace {

// These tests send known sounds through KtCaptureEngine and judge the result from the file it
// writes. Each test gets its own sound server and temporary directory. Sound reaches the engine
// either from the sink's monitor, fed by paplay or by a second engine's playback, or from the
// built-in test microphone. A test configures the engine, starts it, lets real time pass and stops
// it, and only then reads the file back with Probe and DecodeAudio. Length, pitch and level are
// compared with tolerances because start and stop are not exact to the sample.
class EngineAudio : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ORVALO_TEST_DEVICES", "1", 1);
        m_pulse = std::make_unique<testsupport::PulseServer>();
        // A fatal failure in SetUp keeps the test body from running, so no test starts without a
        // server.
        ASSERT_TRUE(m_pulse->ok());
        // The socket comes up before the null sink is loaded.
        ASSERT_TRUE(WaitFor(
            [] {
                std::string out;
                testsupport::Run({"pactl", "list", "short", "sinks"}, &out);
                return out.find("test_sink") != std::string::npos;
            },
            5));
    }

    // What the recorder sends for an audio recording.
    static void ConfigureAudioRecord(KtCaptureEngine& e, const std::wstring& device, const std::wstring& line, long format,
                                     const std::string& path) {
        // Every setting a recording depends on is given again here, since one engine may be
        // configured and started several times in a row.
        e.SetMode(2);
        e.SetAudioRecordOption(false);
        e.SetOutputFile(std::wstring(path.begin(), path.end()));
        e.SetAudioRecordEnabled(true);
        e.SetAudioPlaybackEnabled(false);
        e.SetAudioInputDeviceEnabled(true);
        e.SetAudioInputDevice(device);
        e.SetAudioInputLine(line);
        e.SetRendererMode(3);
        e.SetOutputFormat(format);
        e.SetAudioCodecEnabled(true);
        e.SetAudioCodec(L"PCM");
        e.SetAudioChannels(2);
        e.SetAudioBitsPerSample(16);
        e.SetAudioSampleRate(48000);
        e.SetAudioOutputDevice(L"");
    }

    // ASSERT_TRUE needs a void function and leaves only this one, so the calling test carries on
    // to its own checks of the file.
    static void Record(KtCaptureEngine& e, int ms) {
        e.StartCapture();
        ASSERT_TRUE(e.IsCapturing()) << e.LastError();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        e.StopCapture();
    }

    // Held by pointer so that a test can end the server early with reset().
    std::unique_ptr<testsupport::PulseServer> m_pulse;
    testsupport::TempDir m_dir;
};

TEST_F(EngineAudio, MonitorRecordingsAsWavAndWmaCarryTheTone) {
    testsupport::Watchdog dog(60, "monitor recordings");
    const std::string tone = m_dir / "tone.wav";
    ASSERT_EQ(testsupport::Run({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=f=440:d=30", "-ac", "2", tone}), 0);
    // The player runs beside the test. Its 30 s of tone outlast both recordings of 1.5 s, so
    // neither reaches the end of the sound.
    pid_t player = testsupport::Spawn({"paplay", "--device=test_sink", tone});

    KtCaptureEngine e;
    bool listed = false;
    for (long i = 0; i < e.AudioInputDeviceCount(); ++i) listed |= e.AudioInputDeviceName(i) == L"Monitor of Null Output";
    EXPECT_TRUE(listed) << "the sink's monitor is an input";
    ASSERT_EQ(e.AudioOutputDeviceCount(), 1);
    EXPECT_EQ(e.AudioOutputDeviceName(0), L"Null Output");

    struct Case {
        long format;
        const char* file;
        const char* codec;
    } cases[] = {{4, "monitor.wav", "pcm_s16le"}, {5, "monitor.wma", "wmav2"}};
    // Both formats go through the same engine, which also shows that it can be set up and started
    // again after a stop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = m_dir / c.file;
        ConfigureAudioRecord(e, L"Monitor of Null Output", L"", c.format, path);
        Record(e, 1500);
        const std::vector<StreamInfo> streams = Probe(path);
        const StreamInfo* a = Find(streams, "audio");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->codec, c.codec);
        EXPECT_EQ(a->sampleRate, 48000);
        EXPECT_EQ(a->channels, 2);
        auto sound = DecodeAudio(path, 48000);
        // About 72000 samples are expected; 64800 to 79200 pass.
        EXPECT_NEAR(sound.size() / 48000.0, 1.5, 0.15);
        // A tenth of a second is cut from each end, so that the edges of the recording do not
        // disturb the pitch.
        EXPECT_NEAR(ToneFrequency(std::vector<float>(sound.begin() + 4800, sound.end() - 4800), 48000), 440, 3);
    }
    testsupport::Terminate(player, 500);
}

// An audio preview of the tone microphone plays to the sink; a second engine
// records the sink's monitor, so what it hears is the first one's playback.
TEST_F(EngineAudio, PreviewPlaysToTheOutputDevice) {
    testsupport::Watchdog dog(60, "preview playback");
    KtCaptureEngine player;
    player.SetMode(3);
    player.SetAudioInputDeviceEnabled(true);
    player.SetAudioInputDevice(L"Test Tone Microphone");
    player.SetAudioInputLine(L"Tone");
    player.SetAudioRecordEnabled(false);
    player.SetAudioPlaybackEnabled(true);
    ASSERT_GE(player.AudioOutputDeviceCount(), 1);
    player.SetAudioOutputDevice(player.AudioOutputDeviceName(0));
    player.StartCapture();
    ASSERT_TRUE(player.IsCapturing()) << player.LastError();

    KtCaptureEngine recorder;
    const std::string path = m_dir / "played.wav";
    // Here the monitor is chosen by its PulseAudio source name, elsewhere by its description; the
    // engine takes both.
    ConfigureAudioRecord(recorder, L"test_sink.monitor", L"", 4, path);
    // The recorder starts after the player and stops before it, so the playback spans the whole
    // recording.
    Record(recorder, 1200);
    player.StopCapture();
    auto sound = DecodeAudio(path, 48000);
    // Half a second at least makes the trimming below valid: it takes 14400 samples and leaves
    // 9600 or more.
    ASSERT_GT(sound.size(), 24000u);
    std::vector<float> tail(sound.begin() + 12000, sound.end() - 2400);
    EXPECT_NEAR(ToneFrequency(tail, 48000), 1000, 5);
    // A sine of amplitude 0.25 has an RMS of about 0.177. Playback at half or double level would
    // give 0.088 or 0.354, both far outside the tolerance.
    EXPECT_NEAR(Rms(tail), 0.25 / std::sqrt(2.0), 0.03) << "played at the tone's own level";
}

// Amplify 200 % and an echo, sent as the recorder sends them, reach the file:
// beeps come out twice as loud, and half as loud again 200 ms later.
TEST_F(EngineAudio, EffectsReachTheRecording) {
    testsupport::Watchdog dog(60, "effects in a recording");
    const std::string path = m_dir / "effects.wav";
    KtCaptureEngine e;
    e.ClearAudioEffects();
    e.SetAudioEffectsEnabled(true);
    // Later calls address an effect by its place in this list, not by its type: place 0 holds type
    // 0 and place 3 holds type 5. Changing the order here means changing those indexes too.
    for (long type : {0L, 6L, 4L, 5L, 15L, 18L, 13L}) e.AudioEffectAdd(type, false);
    // The amount counts 10000 as unchanged level, so 20000 doubles it and the echo's 5000 halves
    // it.
    e.AudioEffectAmplify(0, 20000, false);
    e.AudioEffectEnable(0, true);
    e.AudioEffectEcho(3, 5000, 200, false, false, 1);
    e.AudioEffectEnable(3, true);
    ConfigureAudioRecord(e, L"Test Tone Microphone", L"Beeps", 4, path);
    Record(e, 2000);
    auto sound = DecodeAudio(path, 48000);
    ASSERT_GT(sound.size(), 48000u);
    // 10 ms windows: beeps (0.25 x 2, RMS 0.354), echoes (RMS 0.177), silence.
    int beeps = 0, echoes = 0, quiet = 0;
    // A remainder shorter than a full window is left out, which also keeps the read inside the
    // buffer.
    for (size_t i = 0; i + 480 <= sound.size(); i += 480) {
        double r = Rms(sound.data() + i, 480);
        if (std::fabs(r - 0.354) < 0.03) ++beeps;
        else if (std::fabs(r - 0.177) < 0.02) ++echoes;
        else if (r < 0.01) ++quiet;
    }
    // Windows that fit no class still count in the total. Two seconds make 200 windows with some
    // 40 beeps, and the tolerance of 0.04 accepts 32 to 48.
    const int windows = static_cast<int>(sound.size() / 480);
    // Of every 500 ms: 100 ms beep, 100 ms echo, 300 ms quiet (windows at the edges fall in between).
    EXPECT_NEAR(beeps / static_cast<double>(windows), 0.2, 0.04);
    EXPECT_NEAR(echoes / static_cast<double>(windows), 0.2, 0.04);
    EXPECT_NEAR(quiet / static_cast<double>(windows), 0.6, 0.06);
}

TEST_F(EngineAudio, ASoundServerThatGoesAwayEndsTheRecordingWithAPlayableFile) {
    testsupport::Watchdog dog(60, "lost sound server");
    const std::string path = m_dir / "lost.wav";
    KtCaptureEngine e;
    // Atomic because the engine may call the handler from another thread while the test polls the
    // flag.
    std::atomic<bool> stopped{false};
    e.SetStoppedHandler([&](const std::string&) { stopped = true; });
    ConfigureAudioRecord(e, L"test_sink.monitor", L"", 4, path);
    // Record is not used here: its own StopCapture would hide whether the engine stops by itself.
    e.StartCapture();
    ASSERT_TRUE(e.IsCapturing()) << e.LastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    m_pulse.reset();  // the device vanishes
    EXPECT_TRUE(WaitFor([&] { return stopped.load(); }, 5)) << "the engine notices and stops by itself";
    EXPECT_FALSE(e.IsCapturing());
    EXPECT_FALSE(e.LastError().empty());
    e.StopCapture();  // still safe
    const std::vector<StreamInfo> streams = Probe(path);
    const StreamInfo* a = Find(streams, "audio");
    ASSERT_NE(a, nullptr) << "the file is readable";
    auto sound = DecodeAudio(path, 48000);
    EXPECT_NEAR(sound.size() / 48000.0, 1.0, 0.3) << "what was recorded is kept";
}

}  // namespace
