// The real recorder under a private X server and sound server, with the
// engine's test camera and tone microphone, clicked at through XTest: the
// effect dialogs write their records, a greyscale video effect and an
// amplified sound reach the next recording, a picture-in-picture insert
// appears at its rectangle, and clearing the insert list deletes its file.

#include "RecorderE2EFixture.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

std::vector<int32_t> Values(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<int32_t> v;
    unsigned char b[4];
    while (in.read(reinterpret_cast<char*>(b), 4))
        v.push_back(static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                         uint32_t(b[3]) << 24));
    return v;
}

// The main window's buttons that open the effect dialogs (client centres).
constexpr At kPip{518, 62};
constexpr At kVideoEffect{283, 279}, kAudioEffect{421, 279};

class EffectsEndToEnd : public RecorderE2E {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RecorderE2E::SetUp());
        for (const char* f : {"capAE.dat", "capVE.dat", "pipCap.dat"}) std::remove((folder / f).c_str());
        ASSERT_NO_FATAL_FAILURE(Launch());
    }

    // Clicks a main-window button until the dialog it opens shows, and waits
    // for its fade-in to end: the buttons do nothing until the engine is ready.
    Window OpenDialog(At button, const std::string& title) {
        Window dlg = 0;
        WaitFor(
            [&] {
                Click(button);
                return WaitFor([&] { return (dlg = x.Titled(title, true)) != 0; }, 1500);
            },
            20000);
        if (dlg) {
            EXPECT_TRUE(WaitFor([&] { return x.Opaque(dlg); }, 5000)) << title << " did not fade in";
        }
        return dlg;
    }
    // The base's OK button of a dialog of client size w x h.
    void ClickOk(Window dlg, int w, int h) { ClickIn(dlg, w - 75 + 32, h - 30 + 10); }
    bool Gone(const std::string& title) {
        return WaitFor([&] { return x.Titled(title, true) == 0; }, 10000);
    }
    // Records for `ms` after the file appears, then stops, and waits for a
    // file ffprobe reads with a stream of `type`.
    void Record(const std::string& path, const char* type, bool screen, int ms = 2500) {
        if (screen) {
            ASSERT_NO_FATAL_FAILURE(RecordScreen(path, ms));
        } else {
            ASSERT_NO_FATAL_FAILURE(RecordInPlace(path, ms));
        }
        const auto* s = enginetest::Find(Finished(path, type), type);
        ASSERT_TRUE(s && s->duration > 0) << "no playable file: " << path;
    }
};

TEST_F(EffectsEndToEnd, FirstOkWritesDefaultsAndClearDeletesTheInsertFile) {
    Window dlg = OpenDialog(kAudioEffect, "Audio Effect Settings");
    ASSERT_NE(0u, dlg);
    ClickOk(dlg, 660, 400);
    ASSERT_TRUE(Gone("Audio Effect Settings"));
    EXPECT_EQ((std::vector<int32_t>{0, 100, 0, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 0, 0, 1000, 10, 10,
                                    0, 0, 0, 0, 0, 1, 0, 500, 0, 0, 0, 1000, 8}),
              Values(folder / "capAE.dat"));

    dlg = OpenDialog(kVideoEffect, "Video Effect Settings");
    ASSERT_NE(0u, dlg);
    ClickOk(dlg, 500, 270);
    ASSERT_TRUE(Gone("Video Effect Settings"));
    EXPECT_EQ((std::vector<int32_t>{0, 0, 255, 0, 0, 0, 0}), Values(folder / "capVE.dat"));

    // Add the test camera as an insert; OK writes it, Clear and OK delete it.
    dlg = OpenDialog(kPip, "Picture In Picture Settings");
    ASSERT_NE(0u, dlg);
    ClickIn(dlg, (562 - 150) / 2 + 75, 231);  // "Add To List"
    ClickOk(dlg, 562, 600);
    ASSERT_TRUE(Gone("Picture In Picture Settings"));
    ASSERT_TRUE(WaitFor([&] { return FileSize(folder / "pipCap.dat") > 0; }, 5000));
    std::ifstream in(folder / "pipCap.dat");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("<device>Test Pattern Camera</device>")) << text.str();

    dlg = OpenDialog(kPip, "Picture In Picture Settings");
    ASSERT_NE(0u, dlg);
    ClickIn(dlg, 140, 580);  // "Clear"
    ClickOk(dlg, 562, 600);
    ASSERT_TRUE(Gone("Picture In Picture Settings"));
    EXPECT_TRUE(WaitFor([&] { return FileSize(folder / "pipCap.dat") < 0; }, 5000));
}

TEST_F(EffectsEndToEnd, GreyscaleReachesTheNextVideoRecording) {
    Click(kTabVideo);
    Window dlg = OpenDialog(kVideoEffect, "Video Effect Settings");
    ASSERT_NE(0u, dlg);
    ClickIn(dlg, 50, 51);   // "Enable"
    ClickIn(dlg, 65, 211);  // "Greyscale"
    ClickOk(dlg, 500, 270);
    ASSERT_TRUE(Gone("Video Effect Settings"));
    ASSERT_EQ((std::vector<int32_t>{1, 0, 255, 0, 0, 1, 0}), Values(folder / "capVE.dat"));

    const std::string path = home / "new.avi";
    Record(path, "video", false);
    const std::vector<uint8_t> rgb = enginetest::DecodeFrame(path, 0.5, "rgb24");
    ASSERT_FALSE(rgb.empty());
    int maxChroma = 0, minLuma = 255, maxLuma = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        maxChroma = std::max({maxChroma, std::abs(rgb[i] - rgb[i + 1]), std::abs(rgb[i + 1] - rgb[i + 2])});
        minLuma = std::min<int>(minLuma, rgb[i + 1]);
        maxLuma = std::max<int>(maxLuma, rgb[i + 1]);
    }
    EXPECT_LE(maxChroma, 12) << "the test camera's colour bars are still coloured";
    EXPECT_GT(maxLuma - minLuma, 60) << "the picture is not the camera's";
}

TEST_F(EffectsEndToEnd, AmplifyMakesTheNextWavLouderByItsFactor) {
    Click(kTabAudio);
    // Choose the tone microphone in the audio device combo (entries 22
    // pixels tall, the list right below the field).
    const int tone = ToneIndex();
    ASSERT_GE(tone, 0);
    ASSERT_NO_FATAL_FAILURE(ChooseEntry(kAudioDevice, kComboTop + kComboHeight, tone));

    const std::string path = home / "new.wav";
    const std::string plain = home / "plain.wav";
    Record(path, "audio", false);
    ASSERT_EQ(0, std::rename(path.c_str(), plain.c_str()));

    Window dlg = OpenDialog(kAudioEffect, "Audio Effect Settings");
    ASSERT_NE(0u, dlg);
    ClickIn(dlg, 62, 91);                 // "Enable" on the "Amplify" page
    ClickIn(dlg, 80 + 500 * 3 / 4, 209);  // the level slider, near 300 %
    ClickOk(dlg, 660, 400);
    ASSERT_TRUE(Gone("Audio Effect Settings"));
    const std::vector<int32_t> rec = Values(folder / "capAE.dat");
    ASSERT_EQ(31u, rec.size());
    ASSERT_EQ(1, rec[0]);
    const double factor = rec[1] / 100.0;
    ASSERT_GT(factor, 2.0);

    Record(path, "audio", false);
    const std::vector<float> a = enginetest::DecodeAudio(plain, 48000);
    const std::vector<float> b = enginetest::DecodeAudio(path, 48000);
    ASSERT_GT(a.size(), 24000u);
    ASSERT_GT(b.size(), 24000u);
    // The middle half of each: no start or stop edges.
    const double ra = enginetest::Rms(a.data() + a.size() / 4, a.size() / 2);
    const double rb = enginetest::Rms(b.data() + b.size() / 4, b.size() / 2);
    ASSERT_GT(ra, 0.05) << "the plain recording is not the tone";
    EXPECT_NEAR(factor, rb / ra, factor * 0.1) << "plain " << ra << ", amplified " << rb;
}

TEST_F(EffectsEndToEnd, InsertAppearsAtItsRectangleInTheNextScreenRecording) {
    Window dlg = OpenDialog(kPip, "Picture In Picture Settings");
    ASSERT_NE(0u, dlg);
    // X 40, Y 60 (Width 120 and Height 80 as given).
    auto type = [&](int cx, int cy, const char* text) {
        ClickIn(dlg, cx, cy);
        for (int i = 0; i < 4; ++i) {  // select nothing: clear by backspaces and deletes
            x.Tap(XK_BackSpace);
            x.Tap(XK_Delete);
        }
        Type(text);
    };
    type(156, 196, "40");
    type(225, 196, "60");
    ClickIn(dlg, (562 - 150) / 2 + 75, 231);  // "Add To List"
    ClickOk(dlg, 562, 600);
    ASSERT_TRUE(Gone("Picture In Picture Settings"));
    ASSERT_TRUE(WaitFor([&] { return FileSize(folder / "pipCap.dat") > 0; }, 5000));

    const std::string path = home / "new.avi";
    Record(path, "video", true);
    const std::vector<uint8_t> rgb = enginetest::DecodeFrame(path, 1.0, "rgb24");
    const auto streams = enginetest::Probe(path);
    const enginetest::StreamInfo* v = enginetest::Find(streams, "video");
    ASSERT_NE(nullptr, v);
    ASSERT_EQ(static_cast<size_t>(v->width * v->height * 3), rgb.size());
    auto chroma = [&](int px, int py) {
        const uint8_t* p = &rgb[(static_cast<size_t>(py) * v->width + px) * 3];
        return std::max(std::abs(p[0] - p[1]), std::abs(p[1] - p[2]));
    };
    // The camera's colour bars inside the rectangle (40, 60, 120 x 80), the
    // grey desktop just outside it.
    int colourful = 0;
    for (int px = 44; px < 156; px += 4) colourful += chroma(px, 100) > 60;
    EXPECT_GT(colourful, 10) << "no colour bars inside the insert";
    for (int py : {50, 150}) EXPECT_LT(chroma(100, py), 20) << "colour outside the insert at y " << py;
    EXPECT_LT(chroma(30, 100), 20);
    EXPECT_LT(chroma(170, 100), 20);
}

}  // namespace
