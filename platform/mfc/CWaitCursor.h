#pragma once
// The wait (busy) pointer for long operations on the UI thread. Nested
// begins count; the pointer goes back when the last one ends. While any is
// active, windows of the framework keep showing it (WM_SETCURSOR).

#include "WinTypes.h"

// +1 begins, -1 ends, 0 shows the wait pointer again (after something else
// changed the pointer while waiting).
void AfxDoWaitCursor(int nCode);
bool AfxWaitCursorActive();

class CWaitCursor {
public:
    CWaitCursor() { AfxDoWaitCursor(1); }
    ~CWaitCursor() { AfxDoWaitCursor(-1); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() { AfxDoWaitCursor(0); }
};
