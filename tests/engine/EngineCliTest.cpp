// The ktcapture tool: a recording that runs into the file size limit (as on a
// full disk) stops by itself and leaves a playable file.
#include "EngineTestEnv.h"
#include "MediaProbe.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace enginetest;

namespace {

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
        const StreamInfo* s = Find(Probe(path), c.type);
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
