#pragma once
// The list tests' owner window (the shared skinned owner, 500 x 400 by
// default), and helpers for the lists' context menus.

#include "KtButton.h"
#include "KtUIManager.h"
#include "SkinnedOwner.h"

#include <vector>

namespace liststest {

using testsupport::kFontsSkin;
using Note = testsupport::OwnerNote;

class Host : public testsupport::SkinnedOwner {
public:
    // A window of w x h at screen (left, top), shown and active.
    explicit Host(int w = 500, int h = 400, int left = 100, int top = 100) : SkinnedOwner(Options{w, h, left, top}) {}
    static ktwin::MemoryBackend& backend() { return Backend(); }
};

// Keys that choose the n-th item of a menu (separators do not count).
std::vector<UINT> ChooseItem(int n);

// Counts the menu windows created while it lives.
class MenuWatch {
public:
    MenuWatch();
    ~MenuWatch();
    MenuWatch(const MenuWatch&) = delete;
    MenuWatch& operator=(const MenuWatch&) = delete;
    int count() const;

private:
    HHOOK m_hook = nullptr;
};

// A colour as the screen shows it (0x00RRGGBB).
uint32_t Rgb(COLORREF c);

}  // namespace liststest
