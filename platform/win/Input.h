#pragma once
// Mouse capture and tracking, cursors, pointer position and confinement,
// key state. UI thread only.

#include "WinTypes.h"

#include <cairo.h>

HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
// TME_LEAVE: one WM_MOUSELEAVE when the pointer leaves the window's client
// area (moving onto a child window counts as leaving). TME_CANCEL stops it.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);

// Standard cursors (inst null, IDC_*); with the program's instance (non-null),
// the cursors it registered (resources/Resources.h: a new cursor each call,
// freed by DestroyCursor). Other ids give null.
HCURSOR LoadCursorW(HINSTANCE inst, LPCWSTR name);
// A cursor from an ARGB32 image (a reference is taken) with its hot spot.
HCURSOR CreateCursorFromSurface(cairo_surface_t* image, int hotX, int hotY);
BOOL DestroyCursor(HCURSOR cursor);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(POINT* p);
BOOL SetCursorPos(int x, int y);
// Keeps the pointer inside `r` (screen coordinates); null lifts the limit.
BOOL ClipCursor(const RECT* r);
BOOL GetClipCursor(RECT* r);

short GetKeyState(int vk);
short GetAsyncKeyState(int vk);
UINT GetDoubleClickTime();
