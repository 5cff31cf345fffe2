// The ktcapture tool: its usage, refusals that say why, a recording that runs
// into the file size limit (as on a full disk) and stops by itself leaving a
// playable file, and screen capture where the X server cannot attach our
// shared memory.
#include "EngineTestEnv.h"
#include "MediaProbe.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace enginetest;

namespace {

bool Exists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

TEST(EngineCli, WithoutArgumentsItPrintsItsUsage) {
    testsupport::Watchdog dog(30, "usage");
    std::string out, err;
    EXPECT_EQ(testsupport::Run({KTCAPTURE_PROGRAM}, &out, &err), 2);
    EXPECT_EQ(err.rfind("usage: ktcapture", 0), 0u) << err;
    EXPECT_EQ(out, "");
}

TEST(EngineCli, UnknownCodecsAreRefusedLikeUnknownDevices) {
    testsupport::Watchdog dog(60, "codecs");
    setenv("ORVALO_TEST_DEVICES", "1", 1);
    setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);
    testsupport::TempDir dir;
    const std::vector<std::string> camera = {"--mode", "camera", "--device", "Test Pattern Camera", "--duration", "1"};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {"video codec", {"--codec", "No Such Video"}, "ktcapture: cannot start: no video codec \"No Such Video\"\n"},
        {"audio codec in AVI",
         {"--with-audio", "--audio-device", "Test Tone Microphone", "--audio-codec", "No Such Audio"},
         "ktcapture: cannot start: no audio codec \"No Such Audio\"\n"},
        {"unknown device, as before", {"--device", "No Such Camera"}, "ktcapture: cannot start: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "out.avi";
        std::vector<std::string> argv = {KTCAPTURE_PROGRAM, "-o", path};
        argv.insert(argv.end(), camera.begin(), camera.end());
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string out, err;
        EXPECT_EQ(testsupport::Run(argv, &out, &err), 1);
        EXPECT_EQ(err.rfind(c.said, 0), 0u) << err;
        EXPECT_FALSE(Exists(path)) << "nothing recorded with another codec";
    }
    // The names the engine lists are taken.
    const std::string path = dir / "mjpeg.avi";
    std::vector<std::string> argv = {KTCAPTURE_PROGRAM, "-o", path, "--codec", "MJPEG Compressor"};
    argv.insert(argv.end(), camera.begin(), camera.end());
    EXPECT_EQ(testsupport::Run(argv), 0);
    const std::vector<StreamInfo> streams = Probe(path);
    const StreamInfo* v = Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->codec, "mjpeg");
}

// A server that cannot attach our segment (here: one in another IPC
// namespace) answers XShmAttach with an X error. The engine traps it and
// reads the screen with plain image requests instead.
TEST(EngineCli, ScreenCaptureFallsBackToImageReadsWhenSharedMemoryIsRefused) {
    testsupport::Watchdog dog(90, "shared memory refused");
    testsupport::XvfbServer xvfb(1920, 1080, 24);
    ASSERT_TRUE(xvfb.ok());
    Scene scene;
    ASSERT_TRUE(scene.ok());
    testsupport::TempDir dir;
    const std::string path = dir / "screen.avi";
    std::string out, err;
    const int rc = testsupport::Run({"unshare", "--ipc", KTCAPTURE_PROGRAM, "-o", path, "--rect", "0,0,320,240",
                                     "--fps", "10", "--duration", "2", "--no-cursor"},
                                    &out, &err);
    ASSERT_EQ(rc, 0) << err;
    EXPECT_EQ(err.find("X error"), std::string::npos) << err;
    const std::vector<StreamInfo> streams = Probe(path);
    const StreamInfo* v = Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, 320);
    EXPECT_GE(v->frames, 10);
    // The top-left quadrant of the scene is red.
    const std::vector<uint8_t> rgb = DecodeFrame(path, 1.0, "rgb24");
    ASSERT_EQ(rgb.size(), 320u * 240 * 3);
    const uint8_t* p = &rgb[(120 * 320 + 160) * 3];
    EXPECT_NEAR(p[0], 200, 24);
    EXPECT_NEAR(p[1], 30, 24);
    EXPECT_NEAR(p[2], 30, 24);
}

TEST(EngineCli, AFullDiskStopsTheRecordingAndKeepsAPlayableFile) {
    testsupport::Watchdog dog(60, "full disk");
    setenv("ORVALO_TEST_DEVICES", "1", 1);
    setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);
    testsupport::TempDir dir;
    struct Case {
        const char* file;
        std::vector<std::string> args;
        const char* type;
    } cases[] = {
        // Uncompressed 640 x 480: about 0.9 MB a frame, so 8 MB fill up within a second.
        {"camera.avi", {"--mode", "camera", "--device", "Test Pattern Camera", "--format", "640x480 RGB32", "--codec", "uncompressed",
                        "--with-audio", "--audio-device", "Test Tone Microphone"}, "video"},
        // 48 kHz stereo 16-bit: 192 kB a second, so 400 kB last about two seconds.
        {"tone.wav", {"--mode", "audio", "--audio-device", "Test Tone Microphone", "--output-format", "wav"}, "audio"},
    };
    const char* limits[] = {"--fsize=8000000", "--fsize=400000"};
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir / c.file;
        std::vector<std::string> argv = {"prlimit", limits[k++], KTCAPTURE_PROGRAM, "--duration", "8", "-o", path};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string out;
        const auto start = std::chrono::steady_clock::now();
        const int rc = testsupport::Run(argv, &out);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(rc, 3) << "ended by a failure: " << out;
        EXPECT_LT(took, 6.0) << "it did not run the full eight seconds";
        struct stat st{};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        const std::vector<StreamInfo> streams = Probe(path);
        const StreamInfo* s = Find(streams, c.type);
        ASSERT_NE(s, nullptr) << "the file is readable";
        if (std::string(c.type) == "video") {
            EXPECT_GE(s->frames, 3) << "the frames written before the disk filled up are kept";
            EXPECT_EQ(DecodeGray(path, 64, 48).size(), static_cast<size_t>(s->frames));
        } else {
            auto sound = DecodeAudio(path, 48000);
            EXPECT_GT(sound.size(), 48000u) << "over a second kept";
            EXPECT_NEAR(ToneFrequency(sound, 48000), 1000, 5);
        }
    }
}

}  // namespace
