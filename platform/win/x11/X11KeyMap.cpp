/*
 * Translates X keysyms, event state bits and text into the codes and strings of the window layer.
 * The functions hold no state and can be called in any order. A keysym can be looked up in two
 * separate ways: VkFromKeySym names the key, CharFromKeySym gives the character it types, and both
 * return 0 when they have no answer.
 */
#include "x11/X11KeyMap.h"
#include "utf8/Utf8.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace ktwin {

namespace {
// Codes the window layer does not name elsewhere.
constexpr UINT kVkPause = 0x13, kVkCapital = 0x14, kVkSnapshot = 0x2C, kVkLWin = 0x5B, kVkRWin = 0x5C,
               kVkApps = 0x5D, kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSeparator = 0x6C,
               kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F, kVkNumLock = 0x90, kVkScroll = 0x91,
               kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE,
               kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB, kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE;
}  // namespace

UINT VkFromKeySym(unsigned long ks) {
    // Both letter cases give the capital's code, so XK_a and XK_A both yield 'A'. The ranges here
    // rely on consecutive keysyms: XK_F5 is XK_F1 + 4 and gives VK_F1 + 4, and XK_KP_7 gives 0x60
    // + 7 = 0x67.
    if (ks >= XK_a && ks <= XK_z) return static_cast<UINT>('A' + (ks - XK_a));
    if (ks >= XK_A && ks <= XK_Z) return static_cast<UINT>('A' + (ks - XK_A));
    if (ks >= XK_0 && ks <= XK_9) return static_cast<UINT>('0' + (ks - XK_0));
    if (ks >= XK_F1 && ks <= XK_F24) return static_cast<UINT>(VK_F1 + (ks - XK_F1));
    if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<UINT>(kVkNumpad0 + (ks - XK_KP_0));
    switch (ks) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space:
    case XK_KP_Space: return VK_SPACE;
    // The keypad's navigation keysyms share the code of the main key, unlike its digits, which
    // have codes of their own above.
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    // Left and right modifiers fold into one code here; only the two Super keys stay distinct.
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    // Meta and the AltGr keysym (ISO_Level3_Shift) count as Alt too.
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: return VK_MENU;
    case XK_Super_L: return kVkLWin;
    case XK_Super_R: return kVkRWin;
    case XK_Menu: return kVkApps;
    case XK_Pause: return kVkPause;
    case XK_Caps_Lock: return kVkCapital;
    case XK_Num_Lock: return kVkNumLock;
    case XK_Scroll_Lock: return kVkScroll;
    case XK_Print: return kVkSnapshot;
    case XK_KP_Multiply: return kVkMultiply;
    case XK_KP_Add: return kVkAdd;
    case XK_KP_Separator: return kVkSeparator;
    case XK_KP_Subtract: return kVkSubtract;
    case XK_KP_Decimal: return kVkDecimal;
    case XK_KP_Divide: return kVkDivide;
    case XK_semicolon: return kVkOem1;
    case XK_equal: return kVkOemPlus;
    case XK_comma: return kVkOemComma;
    case XK_minus: return kVkOemMinus;
    case XK_period: return kVkOemPeriod;
    case XK_slash: return kVkOem2;
    case XK_grave: return kVkOem3;
    case XK_bracketleft: return kVkOem4;
    case XK_backslash: return kVkOem5;
    case XK_bracketright: return kVkOem6;
    case XK_apostrophe: return kVkOem7;
    default: return 0;
    }
}

Modifiers ModifiersFromXState(unsigned int state) {
    Modifiers m = 0;
    // X numbers the buttons left, middle, right, so Button2 is the middle one. The state in a
    // button or key event is the one just before it: the press of button 1 does not itself carry
    // Button1Mask.
    if (state & Button1Mask) m |= MK_LBUTTON;
    if (state & Button2Mask) m |= MK_MBUTTON;
    if (state & Button3Mask) m |= MK_RBUTTON;
    if (state & ShiftMask) m |= MK_SHIFT;
    if (state & ControlMask) m |= MK_CONTROL;
    return m;
}

wchar_t CharFromKeySym(unsigned long ks) {
    // These keysyms lie outside the character ranges tested below, so each needs its own entry.
    switch (ks) {
    case XK_Return:
    case XK_KP_Enter: return L'\r';
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return L'\t';
    case XK_BackSpace: return L'\b';
    case XK_Escape: return 0x1B;
    case XK_KP_Space: return L' ';
    case XK_KP_Multiply: return L'*';
    case XK_KP_Add: return L'+';
    case XK_KP_Separator: return L',';
    case XK_KP_Subtract: return L'-';
    case XK_KP_Decimal: return L'.';
    case XK_KP_Divide: return L'/';
    case XK_KP_Equal: return L'=';
    default: break;
    }
    if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<wchar_t>(L'0' + (ks - XK_KP_0));
    // Latin-1 keysyms equal their code points, so 0xE9 is U+00E9; the gap from 0x7F to 0x9F holds
    // control codes.
    if ((ks >= 0x20 && ks <= 0x7E) || (ks >= 0xA0 && ks <= 0xFF)) return static_cast<wchar_t>(ks);
    // Keysyms 0x01000000 + code point name any Unicode character directly.
    if (ks >= 0x01000100 && ks <= 0x0110FFFF) return static_cast<wchar_t>(ks - 0x01000000);
    return 0;
}

std::wstring WideFromUtf8(const std::string& s) { return ktutf8::ToWide(s); }

std::string Utf8FromWide(const std::wstring& text) { return ktutf8::FromWide(text); }

std::wstring WideFromLatin1(const std::string& latin1) {
    std::wstring out;
    out.reserve(latin1.size());
    // Each Latin-1 byte is its own code point. Without the unsigned char step, a signed char 0xE9
    // would widen as -23 instead of 233.
    for (char c : latin1) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace ktwin
