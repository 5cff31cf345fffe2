#pragma once
// The four process-wide flat colours of the skinned UI and the colour
// scheme file that replaces them at start-up. Set once on the UI thread
// before any skinned window exists; read-only afterwards.

#include "WinTypes.h"

// Background of windows and popups where no image covers it.
extern COLORREF clrDlgBK;    // default RGB(60, 60, 60)
// One-pixel frames: dialog border, focus frames, list and field borders.
extern COLORREF clrDlgEdge;  // default RGB(160, 160, 160)
// Background of list boxes, list controls, edit fields and combo boxes.
extern COLORREF clrCtrlBK;   // default RGB(100, 100, 100)
// Text of controls and captions.
extern COLORREF clrText;     // default RGB(200, 0, 0)

// Adds `delta` to red, green and blue separately, each clamped to 0..255.
COLORREF AdjustColor(COLORREF clr, int delta);

// Reads "skin/uicolors/UIColors.uic" beside the program and takes the
// colours of the scheme whose "nID" equals the root's "selID" (0 when
// absent; the last match wins). A missing or malformed file, or no
// matching scheme, leaves the colours as they are.
void LoadColorScheme();
// The same from a given file (UTF-8 path).
void LoadColorSchemeFile(const char* path);
// Puts the four built-in defaults back.
void ResetColorScheme();
