#pragma once
// Translation of X keyboard and pointer state into the VK_* and MK_* codes
// of the window layer. Pure functions, no display needed.

#include "WinTypes.h"
#include "backend/Backend.h"

#include <string>

namespace ktwin {

// The virtual-key code for an unshifted X keysym (the keysym at index 0 of
// the key): letters give 'A'..'Z', digits '0'..'9'. 0 for keys without one.
UINT VkFromKeySym(unsigned long keysym);

// MK_* flags from an X event state (buttons, Shift, Control).
Modifiers ModifiersFromXState(unsigned int state);

// The character a keysym types, for the fallback without an input method:
// Latin-1 and Unicode keysyms, the keypad and the control keys that type
// on Windows (Return "\r", Tab "\t", BackSpace "\b", Escape "\x1b").
// 0 for keysyms that type nothing.
wchar_t CharFromKeySym(unsigned long keysym);

// UTF-8 <-> wide text (invalid bytes become U+FFFD).
std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& text);
std::wstring WideFromLatin1(const std::string& latin1);

}  // namespace ktwin
