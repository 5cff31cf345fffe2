#pragma once
// The record behind an HWND. Internal to the window core; other layers use
// the Win32-style functions only. An HWND is not the record's address but a
// slot and a generation in the core's HandleTable, so a handle kept past its
// window's life is refused instead of reaching the next window.

#include "Region.h"
#include "WinTypes.h"
#include "backend/Backend.h"

#include "cairo/CairoPtr.h"

#include <memory>
#include <string>
#include <vector>

namespace ktwin {

struct WindowClass {
    std::wstring name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
    int wndExtra = 0;
};

}  // namespace ktwin

struct WindowRecord {
    enum class Kind {
        Local,    // one of this process's windows
        Foreign,  // another process's top-level, reached through the backend
        Taskbar,  // stand-in for the desktop's task bar ("Shell_TrayWnd")
    };
    Kind kind = Kind::Local;
    ktwin::NativeId native = 0;  // backend surface (top-levels) or foreign window

    const ktwin::WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // WS_CHILD windows
    HWND owner = nullptr;   // top-level windows
    std::vector<HWND> children;  // front() = top of the z-order = first in tab order
    RECT rect;  // parent-client coordinates for children, screen for top-levels
    std::wstring text;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<LONG_PTR> extra;  // cbWndExtra, in LONG_PTR slots
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;

    bool created = false;     // WM_CREATE done; native surface may exist
    bool destroying = false;  // inside DestroyWindow
    bool iconic = false;

    // Painting: bounding rectangle of the invalid area (client coordinates).
    bool hasUpdate = false;
    bool updateErase = false;
    bool frameDirty = false;  // WM_NCPAINT due with the next BeginPaint
    RECT update;

    // Window region (SetWindowRgn), window coordinates; null = none.
    std::unique_ptr<ktwin::Region> region;

    // Layering (top-levels).
    uint8_t alpha = 255;
    bool perPixelAlpha = false;
    bool layeredContent = false;  // content set by UpdateLayeredWindow: no WM_PAINT

    // Top-levels: the composed picture of the window and its children.
    CairoSurfacePtr picture;

    // Dialogs: the child that had the focus when the dialog was deactivated.
    HWND savedFocus = nullptr;

    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }
    bool isChild() const { return (style & WS_CHILD) != 0 && parent != nullptr; }
    bool isLocal() const { return kind == Kind::Local; }
};
