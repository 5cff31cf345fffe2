// The region selection overlay on a private 1920 x 1080 Xvfb:
//   OverlayOpen      construct the overlay (the frozen copy of the screen),
//                    create and show it, until its first paint is on the
//                    screen; then close it
//   ShmGetPut        the limit: XShmGetImage of the root plus XShmPutImage
//                    of the same pixels into a full-screen window, XSync
//   MagnifierTick    one magnifier refresh: 40 x 40 copy, cross-hair,
//                    5x stretch, coordinates strip, onto the screen
//   PlainZoom        the same picture done by hand with Xlib: XShmGetImage
//                    of 40 x 40, nearest-neighbour 5x, XPutImage, XSync
// Look at the median lines; CPU is the UI thread's time.

#include "KtFullScreenDlg.h"
#include "OrvaloResources.h"
#include "XvfbServer.h"
#include "core/WindowCore.h"
#include "x11/X11Backend.h"

#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <memory>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080;

testsupport::XvfbServer& Server() {
    static testsupport::XvfbServer xvfb(kW, kH);
    return xvfb;
}

// Closes itself as soon as its first paint has reached the screen.
class OpenOnce : public CKtFullScreenDlg {
public:
    using CKtFullScreenDlg::CKtFullScreenDlg;

protected:
    afx_msg void OnPaint() {
        CKtFullScreenDlg::OnPaint();  // presented when the paint DC is released
        EndDialog(IDCANCEL);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OpenOnce, CKtFullScreenDlg)
    ON_WM_PAINT()
END_MESSAGE_MAP()

void BM_OverlayOpen(benchmark::State& state) {
    if (!Server().ok()) {
        state.SkipWithError("no X server");
        return;
    }
    for (auto _ : state) {
        RECT r{};
        OpenOnce dlg(&r);
        dlg.DoModal();
    }
}

struct ShmBuffer {
    Display* d;
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    ShmBuffer(Display* display, int w, int h) : d(display) {
        int s = DefaultScreen(d);
        image = XShmCreateImage(d, DefaultVisual(d, s), DefaultDepth(d, s), ZPixmap, nullptr, &info, w, h);
        info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * h, IPC_CREAT | 0600);
        info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
        info.readOnly = False;
        XShmAttach(d, &info);
        XSync(d, False);
        shmctl(info.shmid, IPC_RMID, nullptr);
    }
    ~ShmBuffer() {
        XShmDetach(d, &info);
        XSync(d, False);
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(info.shmaddr);
    }
};

void BM_ShmGetPut(benchmark::State& state) {
    if (!Server().ok()) {
        state.SkipWithError("no X server");
        return;
    }
    Display* d = XOpenDisplay(nullptr);
    Window root = DefaultRootWindow(d);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    Window w = XCreateWindow(d, root, 0, 0, kW, kH, 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect, &a);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSync(d, False);
    {
        ShmBuffer buf(d, kW, kH);
        for (auto _ : state) {
            XUnmapWindow(d, w);
            XShmGetImage(d, root, buf.image, 0, 0, AllPlanes);
            XMapWindow(d, w);
            XShmPutImage(d, w, gc, buf.image, 0, 0, 0, 0, kW, kH, False);
            XSync(d, False);
        }
    }
    XFreeGC(d, gc);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
}

struct MagnifierHost {
    HWND parent = nullptr;
    CKtFullScreenScaleRegion mag;
    MagnifierHost() {
        parent = CreateWindowExW(0, L"#32770", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr,
                                 nullptr, nullptr);
        mag.Create(L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 210, 300}, CWnd::FromHandle(parent), 16);
        ktwin::PumpPendingMessages();
    }
    ~MagnifierHost() {
        mag.DestroyWindow();
        DestroyWindow(parent);
    }
};

void BM_MagnifierTick(benchmark::State& state) {
    if (!Server().ok()) {
        state.SkipWithError("no X server");
        return;
    }
    MagnifierHost host;
    SetCursorPos(900, 500);
    for (auto _ : state) {
        HDC dc = GetDC(host.mag);
        host.mag.DrawLiveView(dc);
        ReleaseDC(host.mag, dc);
    }
}

void BM_PlainZoom(benchmark::State& state) {
    if (!Server().ok()) {
        state.SkipWithError("no X server");
        return;
    }
    Display* d = XOpenDisplay(nullptr);
    Window root = DefaultRootWindow(d);
    Window w = XCreateSimpleWindow(d, root, 0, 0, 210, 300, 0, 0, 0);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSync(d, False);
    {
        ShmBuffer src(d, 40, 40);
        ShmBuffer zoom(d, 200, 200);
        for (auto _ : state) {
            XShmGetImage(d, root, src.image, 880, 480, AllPlanes);
            for (int y = 0; y < 200; ++y) {
                auto* out = reinterpret_cast<uint32_t*>(zoom.image->data + y * zoom.image->bytes_per_line);
                const auto* in = reinterpret_cast<const uint32_t*>(src.image->data + (y / 5) * src.image->bytes_per_line);
                for (int x = 0; x < 200; ++x) out[x] = in[x / 5];
            }
            XShmPutImage(d, w, gc, zoom.image, 0, 0, 5, 5, 200, 200, False);
            XSync(d, False);
        }
    }
    XFreeGC(d, gc);
    XDestroyWindow(d, w);
    XCloseDisplay(d);
}

BENCHMARK(BM_OverlayOpen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShmGetPut)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MagnifierTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainZoom)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    Server();  // $DISPLAY before the first window
    COrvaloResources::Register();  // the overlay's template and cursor, as the program registers them
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
