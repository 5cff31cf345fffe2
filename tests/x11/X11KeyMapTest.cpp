// Key and text translation of the X11 backend, without a display.

// gtest before any X header: X.h defines None.
#include <gtest/gtest.h>

#include "x11/X11KeyMap.h"

#include <X11/X.h>
#include <X11/keysym.h>

using namespace ktwin;

// Checks the pure translation functions one table or string at a time, with no server, window or
// shared state. Keysyms become virtual keys, X state masks become modifier flags, and text passes
// between UTF-8, Latin-1 and wide strings. Zero is the answer for a keysym that has no virtual key
// or no character.
TEST(X11KeyMap, KeySymsToVirtualKeys) {
    const struct {
        unsigned long keysym;
        UINT vk;
    } cases[] = {
        {XK_a, 'A'},          {XK_Z, 'Z'},           {XK_0, '0'},         {XK_9, '9'},
        {XK_F1, VK_F1},       {XK_F11, VK_F11},      {XK_F12, VK_F12},    {XK_Left, VK_LEFT},
        {XK_Up, VK_UP},       {XK_Right, VK_RIGHT},  {XK_Down, VK_DOWN},  {XK_Home, VK_HOME},
        {XK_End, VK_END},     {XK_Prior, VK_PRIOR},  {XK_Next, VK_NEXT},  {XK_Tab, VK_TAB},
        {XK_ISO_Left_Tab, VK_TAB}, {XK_Return, VK_RETURN}, {XK_KP_Enter, VK_RETURN},
        {XK_Escape, VK_ESCAPE}, {XK_BackSpace, VK_BACK}, {XK_Delete, VK_DELETE}, {XK_Insert, VK_INSERT},
        {XK_Shift_L, VK_SHIFT}, {XK_Shift_R, VK_SHIFT}, {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},
        {XK_space, VK_SPACE}, {XK_KP_Home, VK_HOME},   {XK_KP_3, 0x63},     {XK_minus, 0xBD},
        {XK_dead_acute, 0},   {XK_eacute, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(VkFromKeySym(c.keysym), c.vk) << std::hex << c.keysym;
}

TEST(X11KeyMap, StateToModifierFlags) {
    EXPECT_EQ(ModifiersFromXState(0), 0u);
    // Alt (Mod1Mask) goes in but adds no flag; just Shift and Control come out.
    EXPECT_EQ(ModifiersFromXState(ShiftMask | ControlMask | Mod1Mask), static_cast<Modifiers>(MK_SHIFT | MK_CONTROL));
    EXPECT_EQ(ModifiersFromXState(Button1Mask | Button2Mask | Button3Mask),
              static_cast<Modifiers>(MK_LBUTTON | MK_MBUTTON | MK_RBUTTON));
    EXPECT_EQ(ModifiersFromXState(LockMask | Mod2Mask | Button4Mask), 0u);
}

TEST(X11KeyMap, FallbackCharacters) {
    EXPECT_EQ(CharFromKeySym(XK_a), L'a');
    EXPECT_EQ(CharFromKeySym(XK_eacute), L'\u00E9');
    // Such a keysym is 0x01000000 plus the code point, so 0x010020AC gives U+20AC.
    EXPECT_EQ(CharFromKeySym(0x010020AC), L'\u20AC');  // Unicode keysym
    EXPECT_EQ(CharFromKeySym(XK_Return), L'\r');
    EXPECT_EQ(CharFromKeySym(XK_KP_7), L'7');
    EXPECT_EQ(CharFromKeySym(XK_Escape), 0x1B);
    EXPECT_EQ(CharFromKeySym(XK_F1), 0);
    EXPECT_EQ(CharFromKeySym(XK_Shift_L), 0);
}

TEST(X11KeyMap, Utf8RoundTripAndInvalidBytes) {
    std::wstring text = L"A\u00E9\u20AC\U0001F600";
    // One character of each UTF-8 length: 1 + 2 + 3 + 4 = 10 bytes.
    EXPECT_EQ(Utf8FromWide(text), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(WideFromUtf8(Utf8FromWide(text)), text);
    // A stray continuation byte, an overlong form, a cut-off sequence.
    EXPECT_EQ(WideFromUtf8("a\x80z"), L"a\uFFFDz");
    // Each rejected byte yields its own U+FFFD, so two bad bytes give two, here and in the cut-off
    // sequence below.
    EXPECT_EQ(WideFromUtf8("\xC0\xAF"), L"\uFFFD\uFFFD");
    EXPECT_EQ(WideFromUtf8("x\xE2\x82"), L"x\uFFFD\uFFFD");
    EXPECT_EQ(WideFromLatin1("\xE9t\xE9"), L"\u00E9t\u00E9");
}
