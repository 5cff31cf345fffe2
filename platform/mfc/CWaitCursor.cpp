/*
 * Keeps a nesting count for the wait pointer: the first begin saves the pointer it replaced, the
 * last end restores it.
 */
#include "CWaitCursor.h"

#include "Input.h"

namespace {
int g_waitCount = 0;
HCURSOR g_restore = nullptr;
}  // namespace

void AfxDoWaitCursor(int nCode) {
    HCURSOR wait = ::LoadCursorW(nullptr, IDC_WAIT);
    if (nCode > 0) {
        HCURSOR previous = ::SetCursor(wait);
        if (g_waitCount++ == 0) g_restore = previous;
    } else if (nCode < 0) {
        // An unmatched end is ignored, so the count cannot go negative.
        if (g_waitCount == 0) return;
        if (--g_waitCount == 0) {
            ::SetCursor(g_restore ? g_restore : ::LoadCursorW(nullptr, IDC_ARROW));
            g_restore = nullptr;
        }
    } else if (g_waitCount > 0) {
        ::SetCursor(wait);
    }
}

bool AfxWaitCursorActive() { return g_waitCount > 0; }
