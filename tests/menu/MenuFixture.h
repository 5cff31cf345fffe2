#pragma once
// Shared fixture of the popup menu tests, on the in-memory backend: an
// owner window that measures and draws owner-drawn items simply (and logs
// every message it gets), a script of input steps run from a timer while a
// menu tracks, and a hook that collects the menu windows as they appear.

#include "Windows.h"
#include "backend/MemoryBackend.h"
#include "menu/Menu.h"
#include "Watchdog.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace menutest {

// What the owner answers for owner-drawn items.
constexpr int kItemW = 120;
constexpr int kItemH = 20;
constexpr int kSepH = 6;  // items with id 0
// Fills for owner-drawn items, by state.
constexpr COLORREF kPlain = RGB(255, 255, 255);
constexpr COLORREF kLit = RGB(255, 0, 0);

struct Drawn {
    UINT id;
    UINT state;
    RECT rect;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `steps` one per `periodMs` while `track` runs, then returns what it returned.
    UINT TrackWith(const std::function<UINT()>& track, std::vector<std::function<void()>> steps, UINT periodMs = 100);
    UINT Track(HMENU menu, int x, int y, std::vector<std::function<void()>> steps = {},
               UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON);

    // Pre-queued keys (they wait for the menu's loop).
    void Keys(std::initializer_list<UINT> vks);
    void Char(wchar_t ch);

    // Menu windows / all windows created by the last Track, in creation
    // order (handles of destroyed windows may be reused by later ones).
    std::vector<HWND> MenuWindows() const;
    std::vector<HWND> CreatedWindows() const;
    // The owner hands WM_MEASUREITEM / WM_DRAWITEM to these from now on.
    void ForwardItems(void (*measure)(MEASUREITEMSTRUCT*), void (*draw)(DRAWITEMSTRUCT*));
    // Those still existing and visible.
    std::vector<HWND> OpenMenuWindows() const;

    // Messages the owner got (since the last Take), and its draw records.
    std::vector<UINT> OwnerMessages();
    std::vector<Drawn> TakeDrawn();

    // Screen point inside item `i` (owner-drawn items of kItemH, after
    // `seps` separators above it) of a menu window at `origin`.
    static POINT ItemPoint(POINT origin, int i, int seps = 0);

    ktwin::MemoryBackend* mem = nullptr;
    HWND owner = nullptr;
    std::unique_ptr<testsupport::Watchdog> watchdog;
};

}  // namespace menutest
