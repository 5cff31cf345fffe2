#pragma once
// The clipboard, text only. Backed by the window system's clipboard (on
// X11 the CLIPBOARD selection as UTF8_STRING), so text moves between our
// windows and other programs; on the in-memory backend it is a store inside
// the process.
//
// Formats: CF_TEXT is UTF-8 (the "ANSI" code page here), CF_UNICODETEXT is
// wchar_t, both terminated by a NUL. Data handles come from GlobalAlloc.
// UI thread only.

#include "WinTypes.h"
#include "clipboard/GlobalMemory.h"

enum : UINT {
    CF_TEXT = 1,
    CF_UNICODETEXT = 13,
};

// Opens the clipboard for `owner` (may be null). Fails while another
// window has it open.
BOOL OpenClipboard(HWND owner);
// Publishes what was put on the clipboard while it was open and frees the
// handles GetClipboardData gave out.
BOOL CloseClipboard();
// Drops the clipboard's content; the window that opened it becomes the
// owner. The clipboard must be open.
BOOL EmptyClipboard();
// Puts text on the open clipboard. On success the clipboard takes over
// `mem` (the caller must not free or use it any more) and returns it; null
// for other formats, a null or unknown handle, or a closed clipboard.
HANDLE SetClipboardData(UINT format, HANDLE mem);
// The clipboard's text in `format`, as a handle the clipboard keeps
// owning until it is closed or emptied; null when there is no text, the
// format is not a text format, or the clipboard is not open. The owner of
// another program's clipboard has a bounded time to answer.
HANDLE GetClipboardData(UINT format);
// Whether the clipboard holds text (for either text format).
BOOL IsClipboardFormatAvailable(UINT format);
// The window that opened the clipboard, or null.
HWND GetOpenClipboardWindow();
