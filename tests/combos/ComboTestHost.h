#pragma once
// The owner window of the combo box, button and dialog tests: the shared
// skinned owner with keys routed through AfxPreTranslateMessage like the
// class library's message loops, so the combo box's popup gets its keys,
// and with the test clock moving on whenever a modal loop waits.

#include "KtButton.h"
#include "KtUIManager.h"
#include "SkinnedOwner.h"
#include "TimerScript.h"

#include "mfc/CWnd.h"

#include <string>

namespace combotest {

using testsupport::kFontsSkin;
using Received = testsupport::OwnerNote;
using Script = testsupport::TimerScript;

inline ktwin::MemoryBackend& Backend() { return testsupport::SkinnedOwner::Backend(); }

class Host : public testsupport::SkinnedOwner {
public:
    // A window of w x h at screen (left, top), shown and active.
    explicit Host(int w = 400, int h = 300, int left = 100, int top = 100)
        : SkinnedOwner(Options{w, h, left, top, true, KeyRoute::ClassLibrary, true}) {}
};

// The active top-level window's CWnd object cast to T, or null.
template <class T>
T* ActiveAs() {
    return dynamic_cast<T*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
}

// Writes a w x h PNG filled with 0xAARRGGBB.
inline void WritePng(const std::string& path, int w, int h, uint32_t argb) {
    testsupport::WriteSolidPng(path, w, h, argb);
}

// The visible menu window (class "#32768") on top, or null.
HWND OpenMenu();

}  // namespace combotest
