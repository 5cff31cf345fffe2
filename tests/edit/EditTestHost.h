#pragma once
// A parent window for edit windows on the in-memory backend: it records
// the WM_COMMAND notifications it gets and can answer the control-colour
// query with chosen colours. Helpers type keys, click and read pixels.

#include "Windows.h"
#include "backend/MemoryBackend.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace edittest {

struct Note {
    int id;
    WORD code;
    HWND from;
};

// What the host window saw and how it answers.
struct HostState {
    std::vector<Note> notes;
    std::vector<UINT> colorQueries;  // WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC, in order
    HBRUSH colorBrush = nullptr;     // answer to the colour query; null = default
    COLORREF colorText = 0;
    // Extra handling of the host's messages (true = handled).
    std::function<bool(HWND, UINT, WPARAM, LPARAM)> onMessage;
};

class EditTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A child edit of the host, in the host's client coordinates.
    HWND MakeEdit(DWORD style, int x, int y, int w, int h, int id = 25, const wchar_t* text = L"");

    static std::wstring Text(HWND edit);
    static std::pair<int, int> Sel(HWND edit);
    // Notifications of `code` from `edit` so far.
    int Count(WORD code, HWND edit) const;

    // A key with its typed text, optionally with Ctrl / Shift held.
    void Key(UINT vk, const std::wstring& text = std::wstring(), bool ctrl = false, bool shift = false);
    // Types every character of `s`.
    void TypeText(const std::wstring& s);
    int Pump() { return ktwin::PumpPendingMessages(); }

    // Screen pixel as 0xRRGGBB.
    uint32_t Px(int x, int y) const { return mem->Pixel(x, y) & 0xFFFFFF; }
    // Screen position of an edit's client point.
    static POINT Screen(HWND edit, int x, int y);
    // The caret's column in the edit's client area: the column whose top
    // pixel row has `color` (glyphs never reach the top row of their cell),
    // or -1.
    int CaretX(HWND edit, uint32_t color) const;
    // Pixel width of `s` in the system font.
    static int TextWidth(const std::wstring& s, HFONT font = nullptr);

    ktwin::MemoryBackend* mem = nullptr;
    HWND host = nullptr;
    HostState& state();
};

}  // namespace edittest
