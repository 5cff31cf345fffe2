// One wheel step of a list control holding 10,000 rows: the manager relays
// the wheel to the focused list, which moves 10 pixels and redraws itself
// alone (header, the visible rows of eight columns, the scroll bars, the
// copy to the window). The steps go down and up in turn around the middle
// of the list, so every one of them scrolls.
//
//   BM_ListWheelStep   one step, scroll and redraw
//   BM_ListRedraw      the redraw alone, for comparison
//
// The window is in memory (the in-memory window system) by default, or a
// real X window on a private Xvfb with --x11:
//   build/bin/list_scroll_bench
//   build/bin/list_scroll_bench --x11
#include "KtListCtrl.h"
#include "KtUIManager.h"
#include "XvfbServer.h"
#include "backend/MemoryBackend.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 10000;

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ERASEBKGND) return TRUE;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A 640 x 360 window with a manager and one list of eight columns, as the
// picture-in-picture dialog lays out its inserts.
struct ListWindow {
    HWND hwnd = nullptr;
    std::unique_ptr<CKtUIManager> manager;
    CKtListCtrl* list = nullptr;

    ListWindow() {
        WNDCLASSW wc;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = L"KtListBenchHost";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, L"KtListBenchHost", L"list bench", WS_POPUP | WS_VISIBLE, 100, 100, 640, 360,
                               nullptr, nullptr, nullptr, nullptr);
        manager = std::make_unique<CKtUIManager>();
        manager->SetOwner(hwnd);
        list = new CKtListCtrl();
        manager->AddControl(1, list, CTRLKIND_LISTCTRL);
        list->Move(10, 10, 620, 340, FALSE);
        const struct {
            int kind, width;
            const wchar_t* title;
        } columns[] = {{0, 60, L"Index"}, {0, 120, L"Input Device"}, {2, 60, L"X"}, {2, 60, L"Y"},
                       {2, 60, L"Width"}, {2, 60, L"Height"}, {0, 80, L"Frame Rate"}, {0, 200, L"Input Format"}};
        for (const auto& c : columns) list->AddColumn(c.kind, c.width, c.title, FALSE);
        for (int i = 0; i < kRows; ++i) {
            list->AddRow(std::to_wstring(i).c_str(), 0);
            list->SetCellText(1, i, L"Test Camera", FALSE);
            for (int c = 2; c < 6; ++c) list->SetCellText(c, i, std::to_wstring((i * 7 + c * 13) % 640).c_str(), FALSE);
            list->SetCellText(6, i, L"30", FALSE);
            list->SetCellText(7, i, L"640x480 YUY2", FALSE);
        }
        list->RecalcScroll();
        manager->SetFocusControl(list, CTRLKIND_LISTCTRL);
        manager->Paint();
        // To the middle of the list, by the End key and half the range back.
        MSG end{};
        end.message = WM_KEYDOWN;
        end.wParam = VK_END;
        list->OnKeyMessage(&end);
        for (int i = 0; i < list->GetVScrollInfo().nMax / 20; ++i) manager->RelayMouseWheel(0, 120, 0, 0);
        // Warm the glyph caches, so that the first benchmark is not the slower one.
        for (int i = 0; i < 200; ++i) list->Draw(nullptr, nullptr);
    }
    ~ListWindow() {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
        manager.reset();
    }
};

std::unique_ptr<ListWindow> g_window;
ListWindow& Window() {
    if (!g_window) g_window = std::make_unique<ListWindow>();
    return *g_window;
}

void BM_ListWheelStep(benchmark::State& state) {
    ListWindow& w = Window();
    short delta = -120;
    const int start = w.list->GetVScrollInfo().nPos;
    for (auto _ : state) {
        w.manager->RelayMouseWheel(0, delta, 0, 0);
        delta = static_cast<short>(-delta);
        benchmark::ClobberMemory();
    }
    if (w.list->GetVScrollInfo().nPos != start && w.list->GetVScrollInfo().nPos != start + 10)
        state.SkipWithError("the list did not scroll back and forth");
    state.counters["rows"] = w.list->GetRowCount();
}

void BM_ListRedraw(benchmark::State& state) {
    ListWindow& w = Window();
    for (auto _ : state) {
        w.list->Draw(nullptr, nullptr);
        benchmark::ClobberMemory();
    }
}

bool g_x11 = false;

}  // namespace

BENCHMARK(BM_ListWheelStep)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_ListRedraw)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--x11") == 0)
            g_x11 = true;
        else
            args.push_back(argv[i]);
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
    g_window.reset();
    return 0;
}
