// TrackPopupMenu on the in-memory backend: keyboard, mnemonics, submenus,
// mouse, placement, and the menu windows as other code sees them.
#include "MenuFixture.h"

#include <string>

namespace menutest {
namespace {

// One row of a test menu. A non-null `sub` decides the kind before `id` is looked at, so a row
// with id 0 and a submenu is a popup row, not a separator. `flags` has no effect on a separator.
struct ItemSpec {
    UINT id;
    const wchar_t* text;
    UINT flags = 0;
    HMENU sub = nullptr;
};

// Owner-drawn items with their menu strings set; id 0 is a disabled
// separator-like item, as the skinned menus make them.
HMENU Build(std::initializer_list<ItemSpec> items) {
    HMENU m = CreatePopupMenu();
    int pos = 0;
    for (const ItemSpec& it : items) {
        if (it.sub)
            AppendMenuW(m, MF_OWNERDRAW | MF_POPUP | it.flags, reinterpret_cast<UINT_PTR>(it.sub), nullptr);
        else if (it.id == 0)
            AppendMenuW(m, MF_OWNERDRAW | MF_DISABLED, 0, nullptr);
        else
            AppendMenuW(m, MF_OWNERDRAW | it.flags, it.id, nullptr);
        // The text goes in by a second call, because for an owner-drawn item the last argument of
        // AppendMenuW is the item's data, not its string. The row is addressed by position, since
        // separators and popup rows carry no id of their own to find them by.
        if (it.text) {
            MENUITEMINFOW mii;
            mii.fMask = MIIM_STRING;
            mii.dwTypeData = const_cast<LPWSTR>(it.text);
            SetMenuItemInfoW(m, static_cast<UINT>(pos), TRUE, &mii);
        }
        ++pos;
    }
    // The caller owns the menu and must destroy it. A menu passed as `sub` belongs to its parent
    // from here on and goes with it.
    return m;
}

POINT Pt(int x, int y) {
    POINT p;
    p.x = x;
    p.y = y;
    return p;
}

RECT WindowRect(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

class MenuTrack : public MenuTest {};

TEST_F(MenuTrack, KeyboardChoosesAndSkipsDisabledItemsAndSeparators) {
    struct Case {
        std::initializer_list<UINT> keys;
        UINT expected;
    };
    const Case cases[] = {
        {{VK_DOWN, VK_RETURN}, 1},
        {{VK_DOWN, VK_DOWN, VK_RETURN}, 3},  // over the separator and the disabled item
        {{VK_UP, VK_RETURN}, 4},
        {{VK_DOWN, VK_UP, VK_RETURN}, 4},  // wraps
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 1},
        {{VK_END, VK_UP, VK_RETURN}, 3},
        {{VK_ESCAPE}, 0},
        {{VK_RETURN, VK_ESCAPE}, 0},  // Enter with nothing highlighted does nothing
    };
    // Only Alpha, Charlie and Delta can be highlighted, so four Downs go 1, 3, 4 and back to 1,
    // while End lands on 4 and Up from there gives 3.
    HMENU m = Build({{1, L"&Alpha"}, {0, nullptr}, {2, L"&Bravo", MF_GRAYED}, {3, L"&Charlie"}, {4, L"&Delta"}});
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Called only to empty the record, so that the check after Track sees this case's messages
        // alone.
        OwnerMessages();
        // The keys are queued before the menu opens, because Track does not return until the menu
        // ends. Each sequence therefore has to finish with a key that ends the loop.
        Keys(cases[i].keys);
        EXPECT_EQ(Track(m, 300, 200), cases[i].expected) << "case " << i;
        // Only measuring and drawing reach the owner; keys are the menu's.
        for (UINT msg : OwnerMessages())
            EXPECT_TRUE(msg == WM_MEASUREITEM || msg == WM_DRAWITEM) << "case " << i << ": owner got 0x" << std::hex
                                                                     << msg;
        EXPECT_TRUE(OpenMenuWindows().empty());
    }
    DestroyMenu(m);
}

TEST_F(MenuTrack, Mnemonics) {
    struct Case {
        const wchar_t* chars;
        UINT finalKey;  // 0: none
        UINT expected;
    };
    // A mnemonic that only one enabled item has chooses it at once, so those cases need no final
    // key. A shared one only moves the highlight: "cc" goes to Copy, then to Cut, and Enter
    // returns 4. Where nothing matches, the menu stays open and Esc has to end it.
    const Case cases[] = {
        {L"a", 0, 2},
        {L"O", 0, 1},  // either case
        {L"cc", VK_RETURN, 4},  // two items share "c": each press steps to the next
        {L"c", VK_RETURN, 3},
        {L"d", VK_ESCAPE, 0},  // disabled
        {L"l", VK_ESCAPE, 0},  // "&&" is a literal ampersand
        {L"j", 0, 7},
        {L"z", VK_ESCAPE, 0},
    };
    HMENU m = Build({{1, L"&Open"},
                     {2, L"Save &As"},
                     {3, L"&Copy"},
                     {4, L"&Cut\tCtrl+X"},
                     {5, L"&Delete", MF_GRAYED},
                     {6, L"&&Literal"},
                     {7, L"Tom && &Jerry"}});
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (const wchar_t* c = cases[i].chars; *c; ++c) Char(*c);
        if (cases[i].finalKey) Keys({cases[i].finalKey});
        EXPECT_EQ(Track(m, 300, 200), cases[i].expected) << "case " << i;
    }
    DestroyMenu(m);
}

TEST_F(MenuTrack, SubmenuByKeyboard) {
    struct Case {
        std::initializer_list<UINT> keys;
        const wchar_t* chars;
        UINT expected;
        // Counts windows closed during the run too: the case that leaves the submenu with Left
        // still expects 2.
        size_t windows;  // menu windows made
    };
    // Opening by Right highlights the submenu's first item, which is why one more Down in the
    // first case reaches Large (11) and not Small (10). Esc closes one level at a time, so leaving
    // from the submenu takes two.
    const Case cases[] = {
        {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, L"", 11, 2},
        {{VK_DOWN, VK_DOWN, VK_RETURN, VK_RETURN}, L"", 10, 2},  // Enter opens, first item highlighted
        {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, L"", 1, 2},  // Left closes only the submenu
        {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}, L"", 0, 2},
        {{VK_DOWN, VK_RIGHT, VK_RETURN}, L"", 1, 1},  // Right on a plain item does nothing
        {{}, L"vl", 11, 2},
    };
    HMENU sub = Build({{10, L"&Small"}, {11, L"&Large"}});
    HMENU m = Build({{1, L"&File"}, {0, L"&View", 0, sub}, {2, L"E&xit"}});
    for (size_t i = 0; i < std::size(cases); ++i) {
        Keys(cases[i].keys);
        for (const wchar_t* c = cases[i].chars; *c; ++c) Char(*c);
        EXPECT_EQ(Track(m, 300, 200), cases[i].expected) << "case " << i;
        EXPECT_EQ(MenuWindows().size(), cases[i].windows) << "case " << i;
        EXPECT_TRUE(OpenMenuWindows().empty()) << "case " << i;
    }
    DestroyMenu(m);
    // Destroying the parent destroys the attached submenu, so `sub` must not be destroyed
    // separately.
    EXPECT_FALSE(IsMenu(sub));
}

TEST_F(MenuTrack, HoverHighlightsAndClickChooses) {
    HMENU m = Build({{1, L"One"}, {0, nullptr}, {2, L"Two", MF_GRAYED}, {3, L"Three"}});
    POINT origin = Pt(300, 200);
    // The last argument is 1 for rows that lie below the separator, which is lower than an
    // ordinary row.
    POINT three = ItemPoint(origin, 3, 1);
    uint32_t litPixel = 0, firstPixel = 0;
    // The steps run one after another while Track is still inside the menu loop. The pixels are
    // read one step after the pointer moves, so that the highlight has been painted by then.
    UINT r = Track(m, origin.x, origin.y,
                   {[&] { mem->MovePointer(three.x, three.y); },
                    [&] {
                        // The mask drops the top byte and leaves the 24 colour bits to compare.
                        litPixel = mem->Pixel(three.x, three.y) & 0xFFFFFF;
                        POINT one = ItemPoint(origin, 0);
                        firstPixel = mem->Pixel(one.x, one.y) & 0xFFFFFF;
                        // Clicks on the disabled item and the separator choose nothing.
                        POINT two = ItemPoint(origin, 2, 1);
                        mem->Click(two.x, two.y);
                        POINT sep = ItemPoint(origin, 1);
                        // ItemPoint aims at the middle of a full-height row, so y goes back up to
                        // the row's top and then down half a separator. With rows of 25 and
                        // separators of 5, that is 12 up and 2 down; without it the click would
                        // land on a neighbouring item.
                        mem->Click(sep.x, sep.y - kItemH / 2 + kSepH / 2);
                    },
                    [&] { mem->Click(three.x, three.y); }});
    EXPECT_EQ(r, 3u);
    EXPECT_EQ(litPixel, 0xFF0000u) << "the hovered item is drawn selected";
    EXPECT_EQ(firstPixel, 0xFFFFFFu);
    // The pixel shows what was painted; this checks that the owner's draw request carried the
    // selected state as well.
    bool sawSelected = false;
    for (const Drawn& d : TakeDrawn())
        if (d.id == 3 && (d.state & ODS_SELECTED)) sawSelected = true;
    EXPECT_TRUE(sawSelected);
    DestroyMenu(m);
}

TEST_F(MenuTrack, RightButtonChoosesOnlyWhenAsked) {
    HMENU m = Build({{1, L"One"}, {2, L"Two"}});
    POINT origin = Pt(300, 200);
    POINT two = ItemPoint(origin, 1);
    EXPECT_EQ(Track(m, origin.x, origin.y, {[&] { mem->Click(two.x, two.y, ktwin::MouseButton::Right); }}), 2u);
    // These flags replace Track's default ones and leave out TPM_RIGHTBUTTON. The right click then
    // chooses nothing and the menu stays open, so a second step has to send Esc.
    EXPECT_EQ(Track(m, origin.x, origin.y,
                    {[&] { mem->Click(two.x, two.y, ktwin::MouseButton::Right); }, [&] { mem->Type(VK_ESCAPE); }},
                    TPM_RETURNCMD | TPM_NONOTIFY),
              0u);
    DestroyMenu(m);
}

TEST_F(MenuTrack, PressOutsideDismissesAndIsEaten) {
    HMENU m = Build({{1, L"One"}});
    OwnerMessages();
    // (150, 150) lies on the owner window.
    EXPECT_EQ(Track(m, 300, 200, {[&] { mem->Click(150, 150); }}), 0u);
    // A press handed on to the owner could still be waiting in the queue; pumping delivers it
    // before the record is checked.
    ktwin::PumpPendingMessages();
    for (UINT msg : OwnerMessages()) {
        EXPECT_NE(msg, static_cast<UINT>(WM_LBUTTONDOWN));
        EXPECT_NE(msg, static_cast<UINT>(WM_LBUTTONUP));
    }
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetCapture(), nullptr);
    DestroyMenu(m);
}

TEST_F(MenuTrack, SubmenuOpensOnHoverAndClosesWhenLeft) {
    HMENU sub = Build({{10, L"Small"}, {11, L"Large"}});
    HMENU m = Build({{1, L"File"}, {0, L"View", 0, sub}, {2, L"Exit"}});
    POINT origin = Pt(300, 200);
    POINT view = ItemPoint(origin, 1);
    std::vector<HWND> open;
    RECT topRect{}, subRect{};
    // The empty steps do nothing but let time pass until the submenu opens.
    UINT r = Track(m, origin.x, origin.y,
                   {[&] { mem->MovePointer(view.x, view.y); },
                    [] {},
                    [] {},
                    [] {},  // the pause is 300 ms
                    [&] {
                        open = OpenMenuWindows();
                        // If the submenu did not open, `subRect` stays zero and the next click
                        // falls outside the menu, which ends the loop and leaves the failure to
                        // the assertion on `open`.
                        if (open.size() == 2) {
                            topRect = WindowRect(open[0]);
                            subRect = WindowRect(open[1]);
                            POINT large = ItemPoint(Pt(subRect.left, subRect.top), 1);
                            mem->MovePointer(large.x, large.y);
                        }
                    },
                    [&] {
                        POINT large = ItemPoint(Pt(subRect.left, subRect.top), 1);
                        mem->Click(large.x, large.y);
                    }});
    ASSERT_EQ(open.size(), 2u);
    // Right of the menu (overlapping its 3-pixel frame), first item level with "View".
    EXPECT_EQ(subRect.left, topRect.right - 3);
    // Both windows have the same frame, so moving the submenu down by exactly one row puts its
    // first item level with "View", the second row of the parent.
    EXPECT_EQ(subRect.top, topRect.top + kItemH);
    EXPECT_EQ(r, 11u);

    // Hovering another item of the first level closes the submenu after the pause.
    size_t openAfter = 0;
    // Same opening as before, but the pointer then returns to "File" and rests there. The count is
    // taken before Esc, while the first level must still be open.
    r = Track(m, origin.x, origin.y,
              {[&] { mem->MovePointer(view.x, view.y); }, [] {}, [] {}, [] {},
               [&] {
                   POINT file = ItemPoint(origin, 0);
                   mem->MovePointer(file.x, file.y);
               },
               [] {}, [] {}, [] {}, [&] { openAfter = OpenMenuWindows().size(); }, [&] { mem->Type(VK_ESCAPE); }});
    EXPECT_EQ(openAfter, 1u);
    EXPECT_EQ(r, 0u);
    DestroyMenu(m);
}

TEST_F(MenuTrack, PlacementStaysOnScreen) {
    struct Case {
        POINT at;
        UINT flags;
        POINT topLeft;
    };
    HMENU m = Build({{1, L"a"}, {2, L"b"}, {3, L"c"}});
    // The frame adds 3 pixels on each side, hence 6 to both the width and the height.
    const int w = kItemW + 6, h = 3 * kItemH + 6;
    // At the right and bottom edges the menu flips, so its far corner meets the point. At the left
    // and top it is pushed back to 0: right-aligned at x = 10 it would start at 10 - w, which is
    // negative.
    const Case cases[] = {
        {Pt(300, 200), 0, Pt(300, 200)},
        {Pt(1900, 1070), 0, Pt(1900 - w, 1070 - h)},  // flipped to the other side of the point
        {Pt(1900, 200), 0, Pt(1900 - w, 200)},
        {Pt(-50, -40), 0, Pt(0, 0)},
        {Pt(300, 200), TPM_RIGHTALIGN | TPM_BOTTOMALIGN, Pt(300 - w, 200 - h)},
        {Pt(10, 10), TPM_RIGHTALIGN, Pt(0, 10)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        RECT got{};
        Track(m, cases[i].at.x, cases[i].at.y,
              {[&] {
                   // The rectangle has to be read inside the loop, as the window is gone once
                   // Track returns. If no window is found, `got` stays zero and the size checks
                   // fail.
                   auto open = OpenMenuWindows();
                   if (!open.empty()) got = WindowRect(open[0]);
                   mem->Type(VK_ESCAPE);
               }},
              TPM_RETURNCMD | TPM_NONOTIFY | cases[i].flags);
        EXPECT_EQ(got.left, cases[i].topLeft.x) << "case " << i;
        EXPECT_EQ(got.top, cases[i].topLeft.y) << "case " << i;
        EXPECT_EQ(got.right - got.left, w) << "case " << i;
        EXPECT_EQ(got.bottom - got.top, h) << "case " << i;
    }
    DestroyMenu(m);
}

// What a hook and a subclassing procedure see of a menu window.
struct Seen {
    HHOOK hook = nullptr;
    HWND menuWnd = nullptr;
    bool visibleAtFirstPos = false;
    WNDPROC prev = nullptr;
    std::vector<UINT> sub;  // messages through the replacement procedure
    std::vector<UINT> hooked;
};
// Global because neither a hook nor a window procedure is given a pointer to the test's own data.
Seen g_seen;

// Records each message and passes it to the procedure it replaced, without which the menu would
// neither paint nor close properly.
LRESULT Replacement(HWND h, UINT msg, WPARAM w, LPARAM l) {
    g_seen.sub.push_back(msg);
    return CallWindowProcW(g_seen.prev, h, msg, w, l);
}

LRESULT WatchHook(int code, WPARAM w, LPARAM l) {
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(l);
    // Room for ten characters and the terminator. A longer class name is cut off but still cannot
    // equal the six characters of "#32768", the system's class for menu windows.
    wchar_t cls[11] = {};
    GetClassNameW(cwp->hwnd, cls, 11);
    if (code == HC_ACTION && std::wstring(cls) == L"#32768") {
        g_seen.hooked.push_back(cwp->message);
        // The test on `menuWnd` makes the replacement happen once. A second time, `prev` would
        // become Replacement itself and the call through it would never end.
        if (cwp->message == WM_WINDOWPOSCHANGED && !g_seen.menuWnd) {
            g_seen.menuWnd = cwp->hwnd;
            g_seen.visibleAtFirstPos = IsWindowVisible(cwp->hwnd) != FALSE;
            g_seen.prev = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(cwp->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Replacement)));
        }
    }
    return CallNextHookEx(g_seen.hook, code, w, l);
}

TEST_F(MenuTrack, MenuWindowsCanBeHookedAndSubclassed) {
    // Starts from a clean record, so a repeated run does not take the previous run's window for
    // its own and skip the subclassing.
    g_seen = Seen();
    g_seen.hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchHook, nullptr, GetCurrentThreadId());
    HMENU m = Build({{1, L"One"}, {2, L"Two"}});
    RECT rc{};
    DWORD ex = 0;
    UINT r = Track(m, 300, 200, {[&] {
                       rc = WindowRect(g_seen.menuWnd);
                       ex = static_cast<DWORD>(GetWindowLongPtrW(g_seen.menuWnd, GWL_EXSTYLE));
                       mem->Type(VK_ESCAPE);
                   }});
    // Removed before the assertions below, since a failing ASSERT returns at once and would leave
    // the hook installed for later tests.
    UnhookWindowsHookEx(g_seen.hook);
    EXPECT_EQ(r, 0u);
    ASSERT_TRUE(g_seen.menuWnd);
    EXPECT_TRUE(g_seen.visibleAtFirstPos);
    EXPECT_EQ(rc.left, 300);
    EXPECT_EQ(rc.top, 200);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    auto has = [](const std::vector<UINT>& v, UINT msg) { return std::find(v.begin(), v.end(), msg) != v.end(); };
    // The first positioning is followed by WM_MOVE through the replaced procedure.
    auto pos = std::find(g_seen.hooked.begin(), g_seen.hooked.end(), static_cast<UINT>(WM_WINDOWPOSCHANGED));
    ASSERT_NE(pos, g_seen.hooked.end());
    // The search starts at the first positioning, so a WM_MOVE that came earlier would not satisfy
    // it.
    EXPECT_NE(std::find(pos, g_seen.hooked.end(), static_cast<UINT>(WM_MOVE)), g_seen.hooked.end());
    EXPECT_TRUE(has(g_seen.sub, WM_MOVE));
    EXPECT_TRUE(has(g_seen.sub, WM_NCPAINT)) << "the frame is painted through the replacement";
    EXPECT_TRUE(has(g_seen.sub, WM_DESTROY));
    // Items sit inside the 3-pixel frame.
    auto drawn = TakeDrawn();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].rect.left, 3);
    EXPECT_EQ(drawn[0].rect.top, 3);
    EXPECT_EQ(drawn[0].rect.right, 3 + kItemW);
    EXPECT_EQ(drawn[0].rect.bottom, 3 + kItemH);
    DestroyMenu(m);
}

TEST_F(MenuTrack, EndsWhenTakenAway) {
    HMENU m = Build({{1, L"One"}});
    // EndMenu, the menu destroyed, WM_QUIT: each ends the loop with nothing chosen.
    EXPECT_EQ(Track(m, 300, 200, {[] { EndMenu(); }}), 0u);
    // The inner call has to return 0 at once instead of starting a loop of its own. The first menu
    // is still open afterwards, so Esc ends it.
    EXPECT_EQ(Track(m, 300, 200, {[&] { EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0); },
                                  [&] { mem->Type(VK_ESCAPE); }}),
              0u)
        << "no second menu while one tracks";
    EXPECT_EQ(Track(m, 300, 200, {[] { PostQuitMessage(5); }}), 0u);
    MSG msg;
    // Taking WM_QUIT out of the queue also matters for the next Track, which would otherwise end
    // because of it and not because its menu was destroyed.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "WM_QUIT is posted again for the outer loop";
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_EQ(Track(m, 300, 200, {[&] { DestroyMenu(m); }}), 0u);
    EXPECT_TRUE(OpenMenuWindows().empty());
    // The menu was destroyed inside the previous loop, so this test has no DestroyMenu at its end;
    // the old handle must be refused.
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 300, 200, 0, owner, nullptr), 0) << "not a menu any more";
}

}  // namespace
}  // namespace menutest
