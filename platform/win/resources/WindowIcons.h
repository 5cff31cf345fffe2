#pragma once
// Hands a top-level window's icons (WM_SETICON) to the window system.
// Internal to the window layer: called by the core. UI thread only.

#include "WinTypes.h"

namespace ktwin {

// Gives the native surface of top-level `h` its large icon's 32 x 32 and
// its small icon's 16 x 16 picture; a missing one comes from the other
// icon, then from the class icon. Does nothing for child windows and for
// windows without a native surface yet (the core calls this again when it
// creates the surface, with `onlyIfAny`: a window without icons then
// costs the window system nothing).
void ApplyWindowIcons(HWND h, bool onlyIfAny = false);

}  // namespace ktwin
