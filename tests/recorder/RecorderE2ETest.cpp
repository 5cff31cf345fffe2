// The real recorder under a private X server and PulseAudio daemon with the
// engine's test devices, driven as a user drives it: XTest clicks at the
// main window's control positions and typed keys. Its files are read back
// with ffprobe and decoded: a full-screen and a custom-area screen recording
// (the window away while it records, back after Stop), a camera recording
// with a pause, audio-only WAV and WMA, the output path refusals, a grey
// recording from a hand-written "capVE.dat", Esc and Enter, and the program
// icon on the main window.

#include "OrvaloResources.h"
#include "RecorderE2EFixture.h"

namespace {

TEST_F(RecorderE2E, FullScreenAndCustomAreaRecordings) {
    // A known picture in the top left corner and in the middle of the screen.
    ColourWindow red(x, 0, 0, 120, 90, 0xFF0000);
    ColourWindow green(x, 100, 120, 500, 400, 0x00FF00);
    ASSERT_NO_FATAL_FAILURE(Launch());

    // Full screen, the default; the codec a new user gets.
    const std::string full = out / "full.avi";
    TypeInto(kOutputFile, full);
    ASSERT_NO_FATAL_FAILURE(RecordScreen(full, 1500));
    auto streams = Finished(full, "video");
    const auto* v = enginetest::Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->codec, "h264");
    EXPECT_EQ(v->width, kScreenW);
    EXPECT_EQ(v->height, kScreenH);
    auto frame = enginetest::DecodeFrame(full, 0.5, "rgb24");
    ASSERT_EQ(frame.size(), static_cast<size_t>(kScreenW * kScreenH * 3));
    const uint8_t* p = &frame[(45 * kScreenW + 60) * 3];
    EXPECT_GT(p[0], 200);
    EXPECT_LT(p[1], 60);

    // A 321 x 241 area inside the green window is recorded as 320 x 240.
    const std::string area = out / "area.avi";
    Click(kCustomArea);
    TypeInto(kAreaX, "150");
    TypeInto(kAreaY, "160");
    TypeInto(kAreaWidth, "321");
    TypeInto(kAreaHeight, "241");
    TypeInto(kOutputFile, area);
    ASSERT_NO_FATAL_FAILURE(RecordScreen(area, 1000));
    streams = Finished(area, "video");
    v = enginetest::Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, 320);
    EXPECT_EQ(v->height, 240);
    frame = enginetest::DecodeFrame(area, 0.3, "rgb24");
    ASSERT_EQ(frame.size(), static_cast<size_t>(320 * 240 * 3));
    for (At c : {At{5, 5}, At{160, 120}, At{314, 234}}) {
        const uint8_t* q = &frame[(c.y * 320 + c.x) * 3];
        EXPECT_LT(q[0], 60) << c.x << "," << c.y;
        EXPECT_GT(q[1], 200) << c.x << "," << c.y;
    }
}

TEST_F(RecorderE2E, GreyRecordingFromTheVideoEffectFile) {
    // enabled, lightness 0, saturation 255, contrast 0, darkness 0, greyscale, no invert
    const int32_t rec[7] = {1, 0, 255, 0, 0, 1, 0};
    std::ofstream(folder / "capVE.dat", std::ios::binary).write(reinterpret_cast<const char*>(rec), sizeof rec);
    ColourWindow green(x, 100, 120, 500, 400, 0x00C000);
    ASSERT_NO_FATAL_FAILURE(Launch());
    const std::string file = out / "grey.avi";
    Click(kCustomArea);
    TypeInto(kAreaX, "200");
    TypeInto(kAreaY, "200");
    TypeInto(kAreaWidth, "160");
    TypeInto(kAreaHeight, "120");
    TypeInto(kOutputFile, file);
    ASSERT_NO_FATAL_FAILURE(RecordScreen(file, 800));
    const auto streams = Finished(file, "video");
    ASSERT_NE(enginetest::Find(streams, "video"), nullptr);
    const auto frame = enginetest::DecodeFrame(file, 0.2, "rgb24");
    ASSERT_EQ(frame.size(), static_cast<size_t>(160 * 120 * 3));
    const uint8_t* q = &frame[(60 * 160 + 80) * 3];
    EXPECT_NEAR(q[0], q[1], 12) << "no colour left";
    EXPECT_NEAR(q[2], q[1], 12);
    EXPECT_GT(q[1], 40) << "but not black";
}

TEST_F(RecorderE2E, CameraRecordingWithAPause) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    Click(kTabVideo);
    const std::string file = out / "cam.avi";
    TypeInto(kOutputFile, file);
    Click(kStart);
    // The engine creates the file at the start (its contents may wait in
    // the writer's buffer for a while).
    ASSERT_TRUE(WaitFor([&] { return FileSize(file) >= 0; }, 15000)) << (Tips() ? "a message box is up" : "");
    EXPECT_TRUE(Mapped()) << "a camera recording leaves the window shown";
    LetTimePass(2000);  // recorded
    Click(kStart);      // pause
    LetTimePass(3000);  // paused: not in the file
    Click(kStart);      // resume
    LetTimePass(2000);  // recorded
    Click(kStop);
    const auto streams = Finished(file, "video");
    const auto* v = enginetest::Find(streams, "video");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, 320);
    EXPECT_EQ(v->height, 240);
    EXPECT_NEAR(v->duration, 4.0, 0.8) << "the 3 s pause is not in the file";
}

TEST_F(RecorderE2E, AudioOnlyWavAndWma) {
    const int tone = ToneIndex();
    ASSERT_GE(tone, 0);
    ASSERT_NO_FATAL_FAILURE(Launch());
    Click(kTabAudio);
    ChooseEntry(kAudioDevice, kComboTop + kComboHeight, tone);

    const std::string wav = out / "tone.wav";
    TypeInto(kOutputFile, out / "tone");  // the extension follows the format
    Click(kStart);
    ASSERT_TRUE(WaitFor([&] { return FileSize(wav) >= 0; }, 15000));
    LetTimePass(1500);  // the recording's length
    Click(kStop);
    auto streams = Finished(wav, "audio");
    const auto* a = enginetest::Find(streams, "audio");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->codec, "pcm_s16le");
    EXPECT_EQ(a->sampleRate, 48000);
    EXPECT_EQ(a->channels, 2);
    EXPECT_GT(a->duration, 1.0);
    const auto samples = enginetest::DecodeAudio(wav, 48000);
    EXPECT_NEAR(enginetest::ToneFrequency(samples, 48000), 1000.0, 20.0);
    EXPECT_NEAR(enginetest::Rms(samples), 0.25 / std::sqrt(2.0), 0.05);

    // "WMA" turns the path's extension to .wma.
    ChooseEntry(kAudioFormat, kFormatTop + kComboHeight, 1);
    const std::string wma = out / "tone.wma";
    Click(kStart);
    ASSERT_TRUE(WaitFor([&] { return FileSize(wma) >= 0; }, 15000));
    LetTimePass(1500);  // the recording's length
    Click(kStop);
    streams = Finished(wma, "audio");
    a = enginetest::Find(streams, "audio");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->codec, "wmav2");
    EXPECT_GT(a->duration, 1.0);
}

TEST_F(RecorderE2E, RefusedOutputPathsLeaveNoFileAndAnIdleWindow) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    Click(kTabAudio);  // no hiding window: the refusals are seen in place
    // Empty, relative, a missing folder: told and refused.
    for (const std::string& path : {std::string(), std::string("clips/x"), out / "missing/x"}) {
        SCOPED_TRACE(path);
        TypeInto(kOutputFile, path);
        Click(kStart);
        ASSERT_NO_FATAL_FAILURE(AnswerTips(42));  // OK
    }
    // An existing file and the answer No: untouched.
    const std::string old = out / "old.wav";
    std::ofstream(old) << "keep";
    TypeInto(kOutputFile, old);
    Click(kStart);
    ASSERT_NO_FATAL_FAILURE(AnswerTips(117));  // No
    LetTimePass(1000);  // a span in which no recording may start
    EXPECT_EQ(FileSize(old), 4);
    EXPECT_EQ(FileSize(out / "missing"), -1);
    EXPECT_EQ(FileSize(home / "new.wav"), -1);
    EXPECT_TRUE(Mapped());
    EXPECT_EQ(Tips(), 0u) << "nothing else was said";
    // Still idle: Stop then names nothing and Esc ends at once, without a question.
}

TEST_F(RecorderE2E, EnterKeepsTheWindowEscEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    Click(kOutputFile);
    x.Tap(XK_Return);
    LetTimePass(1000);  // a span in which the program may not end
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "Enter closed the recorder";
    EXPECT_TRUE(Mapped());
    x.Tap(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10000)) << "Esc did not end it";
    EXPECT_TRUE(WIFEXITED(status));
    pid = -1;
}

TEST_F(RecorderE2E, MainWindowCarriesTheProgramIcon) {
    pid = testsupport::Spawn({folder / "orvalo"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor([&] { return (win = x.Titled("Orvalo", true)) != 0; }, 20000))
        << "the main window never showed";
    std::vector<ktwin::IconPixels> icons;
    ASSERT_TRUE(WaitFor([&] { return (icons = x11test::NetWmIcons(x, win)).size() == 2; }, 10000))
        << "no large and small icon on the window";
    for (int i : {0, 1}) {
        const int size = i == 0 ? 32 : 16;
        SCOPED_TRACE(size);
        CairoSurfacePtr expected = COrvaloResources::Icon(COrvaloResources::kIconProgram, size);
        EXPECT_EQ(size, icons[i].width);
        EXPECT_EQ(size, icons[i].height);
        EXPECT_EQ(ktwin::IconPixels::FromSurface(expected.get()).pixels, icons[i].pixels);
    }
}

}  // namespace
