// Menu handles and items: what the calls store and answer.
#include "Windows.h"
#include "menu/Menu.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::wstring StringOf(HMENU m, UINT item, BOOL byPos) {
    wchar_t buf[64] = {};
    MENUITEMINFOW mii;
    mii.fMask = MIIM_STRING;
    mii.dwTypeData = buf;
    mii.cch = 64;
    if (!GetMenuItemInfoW(m, item, byPos, &mii)) return L"<none>";
    return buf;
}

TEST(MenuApi, ItemsByPositionAndById) {
    HMENU sub = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 30, L"Deep"));
    HMENU m = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(m, MF_STRING, 10, L"&Open"));
    ASSERT_TRUE(AppendMenuW(m, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenuW(m, MF_OWNERDRAW | MF_GRAYED, 11, reinterpret_cast<LPCWSTR>(0x1234)));
    // MF_POPUP makes the third argument a submenu handle instead of a command id, and MF_OWNERDRAW
    // makes the last one item data instead of text.
    ASSERT_TRUE(AppendMenuW(m, MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(sub), reinterpret_cast<LPCWSTR>(0x99)));

    EXPECT_EQ(GetMenuItemCount(m), 4);
    EXPECT_EQ(GetMenuItemID(m, 0), 10u);
    EXPECT_EQ(GetMenuItemID(m, 1), 0u);
    EXPECT_EQ(GetMenuItemID(m, 3), 0xFFFFFFFFu) << "an item that opens a submenu has no command";
    // Position 9 is past the four items. The answer is the same as for a submenu item, so this
    // value alone doesn't tell the two cases apart.
    EXPECT_EQ(GetMenuItemID(m, 9), 0xFFFFFFFFu);
    EXPECT_EQ(GetSubMenu(m, 3), sub);
    EXPECT_EQ(GetSubMenu(m, 0), nullptr);

    // The popup item's id is the submenu's handle value: a lookup by that id
    // finds the item and its submenu.
    MENUITEMINFOW mii;
    mii.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_DATA | MIIM_FTYPE;
    ASSERT_TRUE(GetMenuItemInfoW(m, 3, TRUE, &mii));
    EXPECT_EQ(mii.hSubMenu, sub);
    EXPECT_EQ(mii.dwItemData, 0x99u);
    EXPECT_EQ(mii.fType, static_cast<UINT>(MFT_OWNERDRAW));
    MENUITEMINFOW byId;
    byId.fMask = MIIM_SUBMENU;
    ASSERT_TRUE(GetMenuItemInfoW(m, mii.wID, FALSE, &byId));
    EXPECT_EQ(byId.hSubMenu, sub);

    // By id, submenus are searched too.
    EXPECT_EQ(StringOf(m, 30, FALSE), L"Deep");
    EXPECT_EQ(StringOf(m, 10, FALSE), L"&Open");
    EXPECT_EQ(StringOf(m, 77, FALSE), L"<none>");

    // Owner-drawn items keep a string set later (for their mnemonics).
    MENUITEMINFOW set;
    set.fMask = MIIM_STRING;
    set.dwTypeData = const_cast<LPWSTR>(L"Cu&t\tCtrl+X");
    // Id 11 is the owner-drawn item at position 2: written by id here, read back by position
    // below.
    ASSERT_TRUE(SetMenuItemInfoW(m, 11, FALSE, &set));
    EXPECT_EQ(StringOf(m, 2, TRUE), L"Cu&t\tCtrl+X");
    MENUITEMINFOW data;
    data.fMask = MIIM_DATA;
    ASSERT_TRUE(GetMenuItemInfoW(m, 2, TRUE, &data));
    EXPECT_EQ(data.dwItemData, 0x1234u) << "setting the string keeps the item data";
    // Destroying m takes sub with it, so sub gets no call of its own.
    DestroyMenu(m);
}

TEST(MenuApi, StateChanges) {
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 1, L"a");
    AppendMenuW(m, MF_STRING | MF_GRAYED | MF_CHECKED, 2, L"b");

    EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION), 0u);
    EXPECT_EQ(GetMenuState(m, 2, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED | MF_CHECKED));
    // The answer is the state before the call, enable bits only: MF_CHECKED is missing from it
    // although the item is still checked, as the next call shows.
    EXPECT_EQ(EnableMenuItem(m, 2, MF_BYCOMMAND | MF_ENABLED), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(CheckMenuItem(m, 1, MF_BYPOSITION | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION), 0u);
    // No item has id 9. The failure value differs from 0, which would mean the item was enabled
    // before.
    EXPECT_EQ(EnableMenuItem(m, 9, MF_BYCOMMAND), 0xFFFFFFFFu);

    // MIIM_STATE replaces the whole state: checking also enables.
    EnableMenuItem(m, 0, MF_BYPOSITION | MF_GRAYED);
    MENUITEMINFOW st;
    st.fMask = MIIM_STATE;
    st.fState = MFS_CHECKED;
    ASSERT_TRUE(SetMenuItemInfoW(m, 0, TRUE, &st));
    EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION), static_cast<UINT>(MF_CHECKED));
    // MFS_CHECKED is left out of this write, so the check set just above is lost and the read
    // below gives MFS_GRAYED alone.
    st.fState = MFS_GRAYED | MFS_DISABLED;
    ASSERT_TRUE(SetMenuItemInfoW(m, 0, TRUE, &st));
    MENUITEMINFOW got;
    got.fMask = MIIM_STATE;
    GetMenuItemInfoW(m, 0, TRUE, &got);
    EXPECT_EQ(got.fState, static_cast<UINT>(MFS_GRAYED));
    DestroyMenu(m);
}

TEST(MenuApi, DestroyTakesSubmenusAndHandlesStayDead) {
    // Three levels, m over sub over inner, show that destruction goes all the way down. The menu
    // named other is never attached and has to survive.
    HMENU inner = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"inner");
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"sub");
    HMENU other = CreatePopupMenu();

    EXPECT_TRUE(IsMenu(m));
    ASSERT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));
    EXPECT_FALSE(IsMenu(sub));
    EXPECT_FALSE(IsMenu(inner));
    EXPECT_TRUE(IsMenu(other));
    EXPECT_FALSE(DestroyMenu(m));
    // A dead handle counts as -1, while a live menu without items counts as 0, as the last check
    // on other shows.
    EXPECT_EQ(GetMenuItemCount(m), -1);
    EXPECT_FALSE(AppendMenuW(m, MF_STRING, 1, L"x"));
    // A new menu never reuses a dead handle.
    HMENU fresh = CreatePopupMenu();
    EXPECT_NE(fresh, m);
    EXPECT_NE(fresh, sub);
    // A popup item needs a live submenu.
    EXPECT_FALSE(AppendMenuW(other, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"dead"));
    // The refused append must leave no partial item behind.
    EXPECT_EQ(GetMenuItemCount(other), 0);
    DestroyMenu(fresh);
    DestroyMenu(other);
}

}  // namespace
