// The engine's window on the in-memory screen: the live camera picture in the
// child window, ImageReady bitmaps on the UI thread (also inside a modal
// dialog), nothing left over after a stop, and the parent told when a
// recording stops by itself.

#include "TestPatternCamera.h"
#include "VFVideoCaptureX.h"
#include "Watchdog.h"
#include "backend/MemoryBackend.h"
#include "gdiplus/GdiPlus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

constexpr int kHostX = 100, kHostY = 100;
const CRect kEngineRect(10, 45, 596, 448);  // the main window's engine rectangle at 606 x 500

// A plain popup for the modal dialog below, registered by the test.
constexpr UINT IDD_MODAL = 7201;
const bool kModalTemplateRegistered = [] {
    DialogTemplate t;
    t.id = IDD_MODAL;
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = 187;
    t.cy = 94;
    RegisterDialogTemplate(t);
    return true;
}();

// Pumps the UI thread's messages until `done` holds or `seconds` pass (real time).
template <typename F>
bool PumpUntil(F done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        ktwin::PumpPendingMessages();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool Near(uint32_t a, uint32_t b, int tolerance = 40) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tolerance) return false;
    return true;
}

// The main window's stand-in: records what the engine window posts to it.
class CHostWnd : public CWnd {
public:
    int stoppedCount = 0;
    WPARAM stoppedId = 0;

protected:
    afx_msg LRESULT OnCaptureStopped(WPARAM w, LPARAM) {
        ++stoppedCount;
        stoppedId = w;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
    ON_MESSAGE(UM_CAPTURESTOPPED, OnCaptureStopped)
END_MESSAGE_MAP()

class WrapperPreview : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("ORVALO_TEST_DEVICES", "1", 1);
        setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);  // the camera needs no sound server
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput in;
        Gdiplus::GdiplusStartup(&token, &in, nullptr);
    }
    void SetUp() override {
        mem = &ktwin::UseMemoryBackend();
        mem->SetIdleAdvance(true);
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, kHostX, kHostY, 606, 500, nullptr,
                                  nullptr));
        ASSERT_TRUE(engine.CreateControl(CVFVideoCaptureX::kClsid, L"", WS_CHILD, kEngineRect, &host, 51));
        ktwin::PumpPendingMessages();
    }
    void TearDown() override {
        engine.StopCapture();
        engine.DestroyWindow();
        host.DestroyWindow();
        ktwin::PumpPendingMessages();
    }

    // What the recorder sends for a camera preview (mode 1) or recording (0).
    void ConfigureCamera(long mode, LPCWSTR outputFile = L"") {
        engine.SetMode(mode);
        engine.SetRendererMode(0);
        engine.SetVideoFormatUseBest(FALSE);
        engine.SetVideoFormat(L"320x240 RGB32");
        engine.SetVideoInputDevice(L"Test Pattern Camera");
        engine.SetVideoFrameRate(30.0);
        engine.SetAudioRecordEnabled(FALSE);
        engine.SetAudioPlaybackEnabled(FALSE);
        engine.SetVideoCodecEnabled(TRUE);
        engine.SetVideoCodec(L"MJPEG Compressor");
        engine.SetOutputFormat(0);
        engine.SetOutputFile(outputFile);
    }

    // The screen pixel at (x, y) of the engine window's client area.
    uint32_t At(int x, int y) { return mem->Pixel(kHostX + kEngineRect.left + x, kHostY + kEngineRect.top + y) & 0xFFFFFF; }

    ktwin::MemoryBackend* mem = nullptr;
    testsupport::Watchdog dog{60, "engine window test"};
    CHostWnd host;
    CVFVideoCaptureX engine;
};

TEST_F(WrapperPreview, IsAHiddenChildWithItsIdentifierAndOnlyItsClass) {
    EXPECT_EQ(51, engine.GetDlgCtrlID());
    EXPECT_EQ(host.GetSafeHwnd(), ::GetParent(engine));
    EXPECT_FALSE(engine.IsWindowVisible());
    CRect r;
    engine.GetClientRect(&r);
    EXPECT_EQ(kEngineRect.Width(), r.Width());
    EXPECT_EQ(kEngineRect.Height(), r.Height());

    CVFVideoCaptureX other;
    EXPECT_FALSE(other.CreateControl(L"{00000000-0000-0000-0000-000000000000}", L"", WS_CHILD, kEngineRect, &host, 52));
    EXPECT_FALSE(engine.CreateControl(CVFVideoCaptureX::kClsid, L"", WS_CHILD, kEngineRect, &host, 51))
        << "one window per object";
    EXPECT_TRUE(other.CreateControl(L"{1dd217b2-d8fe-4773-9195-70fdc835dc0e}", L"", WS_CHILD, kEngineRect, &host, 52))
        << "the class identifier is compared without case";
    EXPECT_GT(other.VideoCodecCount(), 0) << "calls reach the engine";
}

// The camera picture fills the window (fitted, centred on black) while it is
// shown; ImageReady brings bitmaps on the UI thread whether or not it is.
TEST_F(WrapperPreview, CameraPreviewShowsThePatternAndDeliversSnapshots) {
    const std::thread::id uiThread = std::this_thread::get_id();
    int snapshots = 0;
    bool offThread = false;
    UINT snapW = 0, snapH = 0;
    uint32_t snapFirstBar = 0;
    engine.SetImageReadyHandler([&](long handle) {
        offThread |= std::this_thread::get_id() != uiThread;
        std::unique_ptr<Gdiplus::Bitmap> bmp(Gdiplus::Bitmap::FromHBITMAP(reinterpret_cast<HBITMAP>(handle), nullptr));
        ASSERT_EQ(Gdiplus::Ok, bmp->GetLastStatus());
        snapW = bmp->GetWidth();
        snapH = bmp->GetHeight();
        Gdiplus::Color c;
        bmp->GetPixel(1, static_cast<int>(snapH / 4), &c);
        snapFirstBar = c.GetValue() & 0xFFFFFF;
        ++snapshots;
    });
    ConfigureCamera(1);
    engine.StartCapture();
    ASSERT_TRUE(engine.Engine().IsCapturing()) << engine.LastError();

    // Hidden: snapshots come, no preview picture is rendered.
    ASSERT_TRUE(PumpUntil([&] { return snapshots >= 2; }, 5));
    KtImage img;
    EXPECT_FALSE(engine.Engine().GetPreviewImage(img));
    EXPECT_FALSE(offThread);
    EXPECT_EQ(40u, snapH) << "4:3 fitted into 222 x 40";
    EXPECT_NEAR(53.0, snapW, 1.0);
    EXPECT_TRUE(Near(snapFirstBar, 0xFFFFFF)) << std::hex << snapFirstBar;

    // Shown: the picture, 4:3 fitted into 586 x 403, centred.
    engine.ShowWindow(SW_SHOW);
    const int pictureW = kEngineRect.Height() * 4 / 3;
    const int left = (kEngineRect.Width() - pictureW) / 2;
    const int barY = kEngineRect.Height() / 3;
    auto barsShown = [&] {
        for (int bar = 0; bar < 8; ++bar) {
            const int x = left + (2 * bar + 1) * pictureW / 16;
            if (!Near(At(x, barY), kte::TestPatternCamera::BarColor((2 * bar + 1) * 20, 320))) return false;
        }
        return true;
    };
    EXPECT_TRUE(PumpUntil(barsShown, 5)) << "first bar " << std::hex << At(left + pictureW / 16, barY);
    EXPECT_EQ(0u, At(left / 2, barY)) << "black beside the picture";
    EXPECT_EQ(0u, At(kEngineRect.Width() - left / 2, barY));

    // A picture and a snapshot are on their way when the stop comes: both of
    // the wrapper's notifications (WM_USER + 1, + 2) wait in the queue.
    const HWND box = engine.GetSafeHwnd();
    auto queued = [&](UINT msg) {
        MSG m;
        return PeekMessageW(&m, box, msg, msg, PM_NOREMOVE) != FALSE;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(queued(WM_USER + 1) && queued(WM_USER + 2)) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(queued(WM_USER + 1) && queued(WM_USER + 2)) << "no picture and snapshot on their way";
    const int before = snapshots;
    engine.StopCapture();
    ktwin::PumpPendingMessages();
    EXPECT_EQ(0u, At(left + pictureW / 16, barY)) << "the picture goes with the capture";
    EXPECT_EQ(before, snapshots) << "no ImageReady after the stop";
}

TEST_F(WrapperPreview, ImageReadyArrivesInsideAModalDialog) {
    std::unique_ptr<CDialog> dialog;
    int inDialog = 0, outside = 0;
    engine.SetImageReadyHandler([&](long handle) {
        std::unique_ptr<Gdiplus::Bitmap> bmp(Gdiplus::Bitmap::FromHBITMAP(reinterpret_cast<HBITMAP>(handle), nullptr));
        EXPECT_EQ(Gdiplus::Ok, bmp->GetLastStatus());
        if (dialog && dialog->m_hWnd) {
            ++inDialog;
            dialog->EndDialog(IDOK);
        } else {
            ++outside;
        }
    });
    ConfigureCamera(1);
    engine.StartCapture();
    ASSERT_TRUE(PumpUntil([&] { return outside >= 1; }, 5));
    dialog = std::make_unique<CDialog>(IDD_MODAL, &host);
    EXPECT_EQ(IDOK, dialog->DoModal()) << "ended by the event";
    EXPECT_GE(inDialog, 1);
}

// /dev/full takes the file's opening and fails the writes that follow: the
// recording ends by itself and the parent hears of it.
TEST_F(WrapperPreview, ARecordingThatStopsByItselfTellsTheParent) {
    ConfigureCamera(0, L"/dev/full");
    engine.SetVideoFormat(L"1280x720 RGB32");  // large frames fill the write buffer soon
    engine.PrepareVideoRecording();
    engine.StartCapture();
    ASSERT_TRUE(engine.Engine().IsCapturing()) << engine.LastError();
    ASSERT_TRUE(PumpUntil([&] { return host.stoppedCount > 0; }, 10));
    EXPECT_EQ(1, host.stoppedCount);
    EXPECT_EQ(51u, host.stoppedId);
    EXPECT_FALSE(engine.LastError().empty());
}

}  // namespace
