// The region selection overlay on a private 1920 x 1080 Xvfb:
//   OverlayOpen      construct the overlay (the frozen copy of the screen),
//                    create and show it, until its first paint is on the
//                    screen; then close it
//   OverlayOpenFromWindow
//                    the same as the recorder does it: a shown main window
//                    takes itself out of the way (size 0) first, and the
//                    copy waits until it is off the screen (with openbox:
//                    its frame too)
//   ShmGetPut        the limit: XShmGetImage of the root plus XShmPutImage
//                    of the same pixels into a full-screen window, XSync
//   MagnifierTick    one magnifier refresh: 40 x 40 copy, cross-hair,
//                    5x stretch, coordinates strip, onto the screen
//   PlainZoom        the same picture done by hand with Xlib: XShmGetImage
//                    of 40 x 40, nearest-neighbour 5x, XPutImage, XSync
// Look at the median lines; CPU is the UI thread's time, server_ms the X
// server's CPU time per iteration (the copies to and from the screen are
// its work). REGION_BENCH_WM=openbox runs everything under openbox.

#include "BenchMeasure.h"
#include "KtFullScreenDlg.h"
#include "OrvaloResources.h"
#include "Subprocess.h"
#include "XvfbServer.h"
#include "core/WindowCore.h"
#include "core/WindowObject.h"
#include "x11/X11Backend.h"
#include "xutil/X11Handles.h"

#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080;

testsupport::XvfbServer& Server() {
    static testsupport::XvfbServer xvfb(kW, kH);
    return xvfb;
}

// openbox on the server when REGION_BENCH_WM=openbox; ready once it has
// managed a probe window (given it WM_STATE).
struct WindowManager {
    pid_t pid = -1;
    WindowManager() {
        const char* wm = std::getenv("REGION_BENCH_WM");
        if (!wm || std::string(wm) != "openbox") return;
        pid = testsupport::Spawn({"openbox", "--sm-disable"});
        Display* d = XOpenDisplay(nullptr);
        Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        Atom state = XInternAtom(d, "WM_STATE", False);
        XMapWindow(d, w);
        XSync(d, False);
        for (int i = 0; i < 500; ++i) {
            int n = 0;
            ktx11::XFreePtr<Atom> props(XListProperties(d, w, &n));
            bool managed = false;
            for (int k = 0; props && k < n; ++k) managed = managed || props.get()[k] == state;
            if (managed) break;
            usleep(10000);
        }
        XDestroyWindow(d, w);
        XCloseDisplay(d);
    }
    ~WindowManager() { testsupport::Terminate(pid); }
};

// The X server's CPU time per iteration, as a counter.
class ServerCpu {
public:
    ServerCpu() : m_start(benchrecorder::CpuSeconds(Server().pid())) {}
    void Report(benchmark::State& state) const {
        const double used = benchrecorder::CpuSeconds(Server().pid()) - m_start;
        state.counters["server_ms"] = benchmark::Counter(used * 1e3 / static_cast<double>(state.iterations()));
    }

private:
    double m_start;
};

// Whether our window `h` is on the screen (its X window viewable).
bool Viewable(HWND h) {
    auto& b = static_cast<ktwin::X11Backend&>(ktwin::WindowCore::Get().backend());
    Window w = b.XWindowOf(ktwin::Rec(h)->native);
    XWindowAttributes a{};
    return w && XGetWindowAttributes(b.display(), w, &a) && a.map_state == IsViewable;
}

// Closes itself as soon as a paint has reached the screen. Under a window
// manager the first paint may come before the manager has mapped the
// window (its pixels go nowhere): then it waits for the map and paints again.
class OpenOnce : public CKtFullScreenDlg {
public:
    using CKtFullScreenDlg::CKtFullScreenDlg;

protected:
    afx_msg void OnPaint() {
        CKtFullScreenDlg::OnPaint();  // presented when the paint DC is released
        if (Viewable(m_hWnd)) {
            EndDialog(IDCANCEL);
            return;
        }
        while (!Viewable(m_hWnd)) usleep(500);
        Invalidate(FALSE);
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
    ServerCpu server;
    for (auto _ : state) {
        RECT r{};
        OpenOnce dlg(&r);
        dlg.DoModal();
    }
    server.Report(state);
}

// The recorder's main window stand-in: white, painted by WM_PAINT.
LRESULT MainProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

void BM_OverlayOpenFromWindow(benchmark::State& state) {
    if (!Server().ok()) {
        state.SkipWithError("no X server");
        return;
    }
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = L"RegionBenchMain";
    RegisterClassW(&wc);
    const RECT place{400, 300, 1000, 800};
    HWND main = CreateWindowExW(0, L"RegionBenchMain", L"main", WS_POPUP, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, nullptr, nullptr, nullptr,
                                nullptr);
    ShowWindow(main, SW_SHOW);
    UpdateWindow(main);
    ServerCpu server;
    for (auto _ : state) {
        MoveWindow(main, 0, 0, 0, 0, TRUE);  // the click: out of the way, then the overlay
        {
            RECT r{};
            OpenOnce dlg(&r, CWnd::FromHandle(main));
            dlg.DoModal();
        }
        state.PauseTiming();
        MoveWindow(main, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
        UpdateWindow(main);
        ktwin::PumpPendingMessages();
        state.ResumeTiming();
    }
    server.Report(state);
    DestroyWindow(main);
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
        ServerCpu server;
        for (auto _ : state) {
            XUnmapWindow(d, w);
            XShmGetImage(d, root, buf.image, 0, 0, AllPlanes);
            XMapWindow(d, w);
            XShmPutImage(d, w, gc, buf.image, 0, 0, 0, 0, kW, kH, False);
            XSync(d, False);
        }
        server.Report(state);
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
BENCHMARK(BM_OverlayOpenFromWindow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ShmGetPut)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MagnifierTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainZoom)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    Server();  // $DISPLAY before the first window
    WindowManager wm;
    COrvaloResources::Register();  // the overlay's template and cursor, as the program registers them
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
