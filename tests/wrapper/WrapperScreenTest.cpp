// A short screen recording driven through the engine window on a private X
// server: the file is one ffprobe reads at the asked size, and ImageReady
// reaches the UI thread through the X11 window layer's message loop.

#include "MediaProbe.h"
#include "TempDir.h"
#include "VFVideoCaptureX.h"
#include "Watchdog.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(WrapperScreen, RecordsARectangleOfTheScreen) {
    testsupport::Watchdog dog(60, "screen recording through the engine window");
    testsupport::XvfbServer xvfb(1280, 720, 24);
    ASSERT_TRUE(xvfb.ok());
    testsupport::TempDir dir;
    const std::string path = dir / "screen.avi";
    {
        CWnd host;
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, 100, 100, 606, 500, nullptr, nullptr));
        CVFVideoCaptureX engine;
        ASSERT_TRUE(engine.CreateControl(CVFVideoCaptureX::kClsid, L"", WS_CHILD, CRect(10, 45, 596, 448), &host, 51));
        int snapshots = 0;
        engine.SetImageReadyHandler([&](long handle) { snapshots += handle != 0; });

        // What the recorder sends for a custom-area screen recording without sound.
        engine.ShowWindow(SW_SHOW);
        engine.SetMode(4);
        engine.SetRendererMode(3);
        engine.SetScreenFullScreen(FALSE);
        engine.SetScreenLeft(40);
        engine.SetScreenTop(60);
        engine.SetScreenRight(40 + 640);
        engine.SetScreenBottom(60 + 480);
        engine.SetScreenFrameRate(15.0);
        engine.SetScreenCaptureCursor(TRUE);
        engine.SetAudioRecordEnabled(FALSE);
        engine.SetAudioPlaybackEnabled(FALSE);
        engine.SetVideoCodecEnabled(TRUE);
        engine.SetVideoCodec(L"MJPEG Compressor");
        engine.SetOutputFormat(0);
        engine.SetOutputFile(CString(path));
        engine.StartCapture();
        ASSERT_TRUE(engine.Engine().IsCapturing()) << engine.LastError();

        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2200);
        while (std::chrono::steady_clock::now() < end) {
            ktwin::PumpPendingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_GE(engine.ElapsedSeconds(), 1);
        engine.StopCapture();
        EXPECT_GE(snapshots, 3) << "about four a second";
    }

    const auto streams = enginetest::Probe(path);
    const enginetest::StreamInfo* v = enginetest::Find(streams, "video");
    ASSERT_NE(v, nullptr) << "ffprobe reads a video stream";
    EXPECT_EQ("mjpeg", v->codec);
    EXPECT_EQ(640, v->width);
    EXPECT_EQ(480, v->height);
    EXPECT_NEAR(15.0, v->frameRate, 0.1);
    EXPECT_GE(v->frames, 25);
}

}  // namespace
