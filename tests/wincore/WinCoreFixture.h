#pragma once
// Shared fixture of the window core tests: a recording window class, names
// for windows and messages, and cleanup between tests. Everything runs on
// the in-memory backend.

#include "Windows.h"
#include "backend/MemoryBackend.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wintest {

struct Rec {
    HWND hwnd;
    UINT msg;
    WPARAM w;
    LPARAM l;
};

// Returns a result to answer the message, or nothing for default handling.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

std::string MsgName(UINT msg);

class WinCoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window of the recording class (L"Rec", or L"RecDbl" with CS_DBLCLKS).
    HWND Make(const char* name, DWORD style, int x, int y, int w, int h, HWND parent = nullptr, DWORD ex = 0,
              const wchar_t* cls = L"Rec", int id = 0);
    void On(HWND h, Handler handler);
    // The log as "name:WM_X", only messages in `only` (all when empty), then cleared.
    std::vector<std::string> Take(const std::set<UINT>& only = {});
    std::vector<Rec> TakeRecs();
    void Clear();
    int Pump() { return ktwin::PumpPendingMessages(); }
    // 0xRRGGBB of the virtual screen.
    uint32_t Px(int x, int y) { return mem->Pixel(x, y) & 0xFFFFFF; }
    // Fills a window's client area through GetDC / ReleaseDC.
    static void Fill(HWND h, double r, double g, double b);

    ktwin::MemoryBackend* mem = nullptr;
};

}  // namespace wintest
