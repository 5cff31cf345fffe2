// Repaint cost of a real skinned dialog: the gallery (606 x 500, 58
// controls of every kind in every state, caption bar and frame).
//
//   BM_GalleryCompose        the full picture composed off screen (background,
//                            caption, every control), without the copy
//   BM_GalleryFullRepaint    the UI manager's full repaint: composition and
//                            the one copy to the window
//   BM_HoveredButtonRedraw   one hovered text button redrawing itself alone
//                            (its own small picture and copy)
//
// The window is in memory (the in-memory window system) by default, or a
// real X window on a private Xvfb with --x11. Run both:
//   build/gallery/gallery_repaint_bench
//   build/gallery/gallery_repaint_bench --x11
// (it lives beside the gallery, where the skin's fonts are found).
//
// Most of a full repaint goes to page faults on its two fresh 1.2 MB
// buffers (the picture, and the copy LockBits converts into), which glibc
// maps and unmaps on every call; run with MALLOC_MMAP_THRESHOLD_=16777216
// to see the repaint with those buffers reused.
#include "ColorScheme.h"
#include "GalleryDlg.h"
#include "KtButton.h"
#include "XvfbServer.h"
#include "backend/MemoryBackend.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

bool g_x11 = false;

// Lets the dialog's timers run until its fade-in is over.
void Settle(uint32_t ms) {
    if (!g_x11) {
        ktwin::UseMemoryBackend().AdvanceClock(ms);
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        ktwin::PumpPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// One gallery for all benchmarks, shown and fully opaque.
std::unique_ptr<CGalleryDlg> g_gallery;
CGalleryDlg& Gallery() {
    if (!g_gallery) {
        g_gallery = std::make_unique<CGalleryDlg>();
        g_gallery->Create(g_gallery->m_nIDTemplate);
        g_gallery->ShowWindow(SW_SHOW);
        Settle(400);
    }
    return *g_gallery;
}

void BM_GalleryCompose(benchmark::State& state) {
    CGalleryDlg& dlg = Gallery();
    CKtUIManager* ui = dlg.GetUIManager();
    CRect r;
    dlg.GetWindowRect(&r);
    Gdiplus::Bitmap canvas(r.Width(), r.Height(), Gdiplus::PixelFormat32bppARGB);
    for (auto _ : state) {
        Gdiplus::Graphics g(&canvas);
        Gdiplus::SolidBrush back(KtColor(clrDlgBK));
        g.FillRectangle(&back, 0, 0, r.Width(), r.Height());
        dlg.SendMessage(UM_PAINTBACKGROUND, reinterpret_cast<WPARAM>(&g), 0);
        for (int i = 0; i < ui->GetControlCount(); ++i) ui->GetControlAt(i)->control->Draw(&g, &canvas);
        benchmark::ClobberMemory();
    }
    state.counters["controls"] = ui->GetControlCount();
}

void BM_GalleryFullRepaint(benchmark::State& state) {
    CGalleryDlg& dlg = Gallery();
    for (auto _ : state) {
        dlg.GetUIManager()->Paint();
        benchmark::ClobberMemory();
    }
}

void BM_HoveredButtonRedraw(benchmark::State& state) {
    CGalleryDlg& dlg = Gallery();
    CKtButton* button = dlg.Control(gallery::IDC_TEXT_LIVE, CTRLKIND_TEXTBUTTON);
    // The mouse over the button puts it into its hover look.
    const gallery::Place p = gallery::kTextLive;
    dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x + p.w / 2, p.y + p.h / 2));
    if (button->GetMouseState() != CKtButton::StateHover) state.SkipWithError("the button is not hovered");
    for (auto _ : state) {
        button->Draw(nullptr, nullptr);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_GalleryCompose)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_GalleryFullRepaint)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_HoveredButtonRedraw)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--x11") == 0) g_x11 = true;
        else args.push_back(argv[i]);
    }
    std::unique_ptr<testsupport::XvfbServer> xvfb;
    if (g_x11) {
        unsetenv("KTWIN_BACKEND");
        xvfb = std::make_unique<testsupport::XvfbServer>(1920, 1080);
        if (!xvfb->ok()) return 1;
    } else {
        ktwin::UseMemoryBackend();
    }
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    std::printf("window: %s\n", g_x11 ? "X window on a private Xvfb" : "in-memory window system");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_gallery.reset();  // destroys the window
    return 0;
}
