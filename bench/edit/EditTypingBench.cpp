// One typed character in an edit window, from the key reaching the window
// layer to the window repainted and composed into its top-level's picture:
// key routing, WM_CHAR, the edit's insertion, re-measuring, scrolling,
// EN_CHANGE to the parent, WM_PAINT and composition. Each step types a
// character or takes it away again with Backspace, so the text keeps its
// length. Short text (a number field) and a long path scrolled to its end.
// Beside them, the floor: measuring the same text once with GDI.
//
// In-memory backend, no display. Run: build/bin/edit_bench (reports the
// mean, median and stddev of 9 runs of each).
#include "Windows.h"
#include "backend/MemoryBackend.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

LRESULT ParentProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcW(h, msg, w, l); }

struct Scene {
    explicit Scene(const std::wstring& text) {
        mem = &ktwin::UseMemoryBackend();
        static bool registered = [] {
            WNDCLASSW wc;
            wc.lpfnWndProc = ParentProc;
            wc.lpszClassName = L"EditBenchParent";
            return RegisterClassW(&wc) != 0;
        }();
        (void)registered;
        parent = CreateWindowExW(0, L"EditBenchParent", L"bench", WS_POPUP | WS_VISIBLE, 100, 100, 400, 60, nullptr,
                                 nullptr, nullptr, nullptr);
        edit = CreateWindowExW(0, L"EDIT", text.c_str(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 20, 300, 16,
                               parent, reinterpret_cast<HMENU>(25), nullptr, nullptr);
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, text.size(), text.size());
        ktwin::PumpPendingMessages();
    }
    ~Scene() {
        DestroyWindow(parent);
        ktwin::PumpPendingMessages();
    }
    ktwin::MemoryBackend* mem = nullptr;
    HWND parent = nullptr;
    HWND edit = nullptr;
};

void TypeOneCharacter(benchmark::State& state, const std::wstring& text) {
    Scene scene(text);
    bool typed = false;
    for (auto _ : state) {
        if (!typed)
            scene.mem->Type('X', L"x");
        else
            scene.mem->Type(VK_BACK, L"\b");
        typed = !typed;
        ktwin::PumpPendingMessages();
    }
    if (GetWindowTextLengthW(scene.edit) != static_cast<int>(text.size()) + (typed ? 1 : 0))
        state.SkipWithError("the edit did not take the keys");
}

void MeasureOnce(benchmark::State& state, const std::wstring& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE size;
    for (auto _ : state) {
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        benchmark::DoNotOptimize(size);
    }
    DeleteDC(dc);
}

const std::wstring kShort = L"320";
const std::wstring kLong = [] {
    std::wstring s = L"/home/user/Videos/recordings";
    while (s.size() < 240) s += L"/session " + std::to_wstring(s.size());
    return s + L"/capture.avi";
}();

}  // namespace

BENCHMARK_CAPTURE(TypeOneCharacter, short_text, kShort)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(TypeOneCharacter, long_path, kLong)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(MeasureOnce, long_path_floor, kLong)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
