#pragma once
// Icons in the desktop's notification area (the tray), Shell_NotifyIconW
// style. An icon is named by its owner window and its identifier; mouse
// buttons over it reach the owner as the callback message, with wParam the
// identifier and lParam the mouse message (WM_LBUTTONDOWN, WM_LBUTTONUP,
// WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP). Without a
// tray on the desktop the calls still succeed; the icon shows up when a tray
// starts. UI thread only.

#include "WinTypes.h"

enum : DWORD {
    NIM_ADD = 0x00000000,
    NIM_MODIFY = 0x00000001,
    NIM_DELETE = 0x00000002,
};

enum : UINT {
    NIF_MESSAGE = 0x00000001,
    NIF_ICON = 0x00000002,
    NIF_TIP = 0x00000004,
};

struct NOTIFYICONDATAW {
    DWORD cbSize = 0;  // sizeof(NOTIFYICONDATAW)
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;            // which of the next three fields count (NIF_*)
    UINT uCallbackMessage = 0;  // NIF_MESSAGE
    HICON hIcon = nullptr;      // NIF_ICON; the pictures are copied, the handle is not kept
    WCHAR szTip[128] = {};      // NIF_TIP; zero-terminated
    // Balloon and state fields: kept for the structure's shape, not shown.
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    WCHAR szInfo[256] = {};
    UINT uTimeout = 0;
    WCHAR szInfoTitle[64] = {};
    DWORD dwInfoFlags = 0;
    BYTE guidItem[16] = {};
};
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;

// NIM_ADD: FALSE when the owner is not a live window of this process, the
// structure size is 0, or the owner already has an icon with that identifier.
// NIM_MODIFY and NIM_DELETE: FALSE when there is no such icon.
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);
