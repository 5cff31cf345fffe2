#pragma once
// The "EDIT" window class: a single-line text editor child window.
//
// Created with CreateWindowExW(0, L"EDIT", text, WS_CHILD | ... [| ES_*],
// ..., parent, (HMENU)id, ...); the class is registered when the window
// layer is loaded. It draws no border. It keeps a caret, a selection made
// with the mouse (click, drag, Shift+click, double-click for a word) or
// with Shift and the movement keys, and edits with typing (WM_CHAR),
// Backspace, Delete, Ctrl+X/C/V/A and the clipboard messages.
//
// Styles: ES_NUMBER refuses typed characters other than 0-9 (pasted text
// is not filtered); ES_AUTOHSCROLL scrolls the text to keep the caret
// visible, without it typing stops at the right edge.
//
// Messages: WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH, WM_SETFONT /
// WM_GETFONT (the system font until WM_SETFONT), EM_SETSEL (0, -1 or a
// large end selects all; a start of -1 removes the selection), EM_GETSEL,
// EM_SCROLLCARET, EM_LIMITTEXT, EM_GETLIMITTEXT, EM_REPLACESEL, WM_CUT,
// WM_COPY, WM_PASTE, WM_CLEAR.
//
// Notifications go to the parent as WM_COMMAND, MAKEWPARAM(id, code),
// lParam = the edit window: EN_CHANGE after every change of the text (typed,
// pasted or set with WM_SETTEXT), EN_SETFOCUS, EN_KILLFOCUS, EN_MAXTEXT.
// Before painting it sends the parent WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC
// while disabled) with its DC and its handle; the brush returned paints the
// background and the DC's text colour the text (system colours when the
// parent returns no brush).
//
// Mouse messages posted to it by code are handled like real ones: a posted
// WM_LBUTTONDOWN takes the keyboard focus and places the caret at the
// point; while the real left button stays down afterwards, moving the
// pointer extends the selection.

#include "WinTypes.h"

// Edit messages not listed in WinTypes.h.
enum : UINT {
    EM_REPLACESEL = 0x00C2,
    EM_SETLIMITTEXT = EM_LIMITTEXT,
    EM_GETLIMITTEXT = 0x00D5,
};
enum : WORD {
    EN_MAXTEXT = 0x0501,
};

namespace ktwin {
// The edit class's name.
inline constexpr const wchar_t* kEditClassName = L"EDIT";
// Registers the class if it is not registered yet (done at load time;
// harmless to call again). True when it is registered.
bool RegisterEditClass();
}  // namespace ktwin
