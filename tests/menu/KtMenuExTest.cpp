// The skinned popup menu: its registry, item measuring and drawing (pixels
// read back at the item coordinates), and tracking with the framed menu
// windows and their shadows.
#include "MenuFixture.h"

#include "ColorScheme.h"
#include "KtMenuEx.h"
#include "KtMenuExShadow.h"
#include "mfc/CWnd.h"

#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace menutest {
namespace {

// Looks at the skinned menu from three sides: the registry's XML, through CountMe, Me and Attr;
// the record behind an item's data, through DataAt and RecordText; and the measure and draw
// callbacks, which Measure and DrawAt call directly without opening a menu. LiveShadows serves the
// tracking tests, where menu windows do open.
class KtMenu : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The pixel tests hard-code the greys 100, 60 and 160 for the scheme's colours, so a
        // scheme changed by an earlier test would make them fail.
        ResetColorScheme();
        ForwardItems(&KtMenuMeasureItem, &KtMenuDrawItem);
    }

    // Registry elements.
    static int CountMe() {
        // The document is null while no registry exists, as after the last wrapper has gone, and
        // that counts as 0. Nested elements are not looked at, just the "me" children of the root.
        const TiXmlDocument* doc = CKtMenuEx::RegistryDocument();
        int n = 0;
        if (doc && doc->RootElement())
            for (const TiXmlElement* me = doc->RootElement()->FirstChildElement("me"); me;
                 me = me->NextSiblingElement("me"))
                ++n;
        return n;
    }
    static const TiXmlElement* Me(HMENU h) {
        const TiXmlDocument* doc = CKtMenuEx::RegistryDocument();
        if (!doc || !doc->RootElement()) return nullptr;
        // The handle is stored as decimal text in "h" and is turned back into a number to compare.
        // A menu that is not registered gives null.
        for (const TiXmlElement* me = doc->RootElement()->FirstChildElement("me"); me;
             me = me->NextSiblingElement("me"))
            if (std::strtoull(me->Attribute("h"), nullptr, 10) == reinterpret_cast<uintptr_t>(h)) return me;
        return nullptr;
    }
    static uint64_t Attr(const TiXmlElement* e, const char* name) {
        // A missing attribute and a stored 0 both come back as 0, so a check against 0 does not
        // tell the two apart.
        const char* v = e->Attribute(name);
        return v ? std::strtoull(v, nullptr, 10) : 0;
    }

    // The item data is the address of the item's tagKtMenuItem, or 0 for a separator. The item is
    // looked up by position, not by command ID, hence the TRUE.
    static ULONG_PTR DataAt(HMENU m, int pos) {
        MENUITEMINFOW mii;
        mii.fMask = MIIM_DATA;
        GetMenuItemInfoW(m, static_cast<UINT>(pos), TRUE, &mii);
        return mii.dwItemData;
    }
    static std::wstring RecordText(HMENU m, int pos) {
        // The data is dereferenced as it is, so the menu must not have been destroyed yet.
        // "<null>" covers both an item without a record and a record without a text.
        auto* rec = reinterpret_cast<const tagKtMenuItem*>(DataAt(m, pos));
        return rec && rec->GetText() ? rec->GetText() : L"<null>";
    }
    // Plays the part of the system asking for an owner-drawn item's size: the callback writes
    // width and height into the structure, which is then returned. The text comes from the record
    // behind data, not from the menu string.
    static MEASUREITEMSTRUCT Measure(UINT id, ULONG_PTR data) {
        MEASUREITEMSTRUCT mis;
        mis.CtlType = ODT_MENU;
        mis.itemID = id;
        mis.itemData = data;
        KtMenuMeasureItem(&mis);
        return mis;
    }
    // Width of an item showing `text`.
    int WidthOf(const wchar_t* text) {
        // The callback finds the text through an item's record, so a throwaway menu with one item
        // is needed. It is destroyed by hand because the end of a wrapper leaves its menu in place
        // while another wrapper lives.
        CKtMenuEx m;
        m.Create();
        m.AppendItem(1, text);
        int w = static_cast<int>(Measure(1, DataAt(m.GetSafeHmenu(), 0)).itemWidth);
        m.Destroy();
        return w;
    }

    // Draws item `pos` of `m` into the owner window at its top-left corner
    // (w x h) and returns the screen's 0xRRGGBB at item point (x, y).
    void DrawAt(HMENU m, int pos, UINT state, int w, int h) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_MENU;
        MENUITEMINFOW mii;
        mii.fMask = MIIM_ID | MIIM_DATA;
        GetMenuItemInfoW(m, static_cast<UINT>(pos), TRUE, &mii);
        dis.itemID = mii.wID;
        dis.itemData = mii.dwItemData;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        // For a menu item this field carries the menu's handle instead of a window's.
        dis.hwndItem = reinterpret_cast<HWND>(m);
        HDC dc = GetDC(owner);
        dis.hDC = dc;
        // With the rectangle at the origin, item coordinates equal the owner's client coordinates,
        // which is what At relies on. The width matters to the result: the highlight frame and the
        // accelerator text are placed from the right edge.
        dis.rcItem = RECT{0, 0, w, h};
        KtMenuDrawItem(&dis);
        ReleaseDC(owner, dc);
    }
    // The owner's drawing area starts at (100, 100) on the screen, so item point (10, 12) is read
    // at (110, 112). The mask drops the top byte, leaving 0xRRGGBB.
    uint32_t At(int x, int y) { return mem->Pixel(100 + x, 100 + y) & 0xFFFFFF; }

    // The menu's shadows among the windows made by the last Track.
    std::vector<CKtMenuExShadow*> LiveShadows() const {
        // The list of created windows may name some that are gone, so each handle is tested first.
        // FromHandlePermanent finds existing wrappers without making a temporary one, and the
        // class check must come before the cast because menu windows and others are in the list
        // too.
        std::vector<CKtMenuExShadow*> out;
        for (HWND h : CreatedWindows()) {
            if (!IsWindow(h)) continue;
            CWnd* w = CWnd::FromHandlePermanent(h);
            if (w && w->IsKindOf(RUNTIME_CLASS(CKtMenuExShadow)))
                out.push_back(static_cast<CKtMenuExShadow*>(w));
        }
        return out;
    }
};

// A grey level blended over black, then (optionally) `over` it.
int Over(int base, int c, int alpha) { return static_cast<int>(base + (c - base) * alpha / 255.0 + 0.5); }

::testing::AssertionResult NearGrey(uint32_t got, int expected, int tol = 2) {
    // The three channels are compared one by one with the same level, so a tinted pixel fails even
    // if its average brightness fits. The default tolerance of 2, inclusive, leaves room for
    // rounding in the blending.
    for (int shift = 0; shift < 24; shift += 8) {
        int c = static_cast<int>((got >> shift) & 0xFF);
        if (std::abs(c - expected) > tol)
            return ::testing::AssertionFailure() << "got 0x" << std::hex << got << ", expected grey " << std::dec
                                                 << expected;
    }
    return ::testing::AssertionSuccess();
}

// ---- the registry ----

TEST_F(KtMenu, RegistryRecordsMenusItemsAndSubmenus) {
    auto sub = std::make_unique<CKtMenuEx>();
    auto menu = std::make_unique<CKtMenuEx>();
    ASSERT_TRUE(sub->Create());
    ASSERT_TRUE(menu->Create());
    sub->AppendItem(10, L"Small");
    menu->AppendItem(1, L"&Open");
    menu->AppendSeparator();
    ASSERT_TRUE(menu->AppendSubMenu(sub.get(), L"&View"));
    HMENU m = menu->GetSafeHmenu();

    ASSERT_EQ(menu->GetItemCount(), 3);
    EXPECT_EQ(menu->GetItemID(0), 1u);
    EXPECT_EQ(menu->GetItemID(1), 0u);
    const TiXmlElement* me = Me(m);
    ASSERT_TRUE(me);
    std::vector<const TiXmlElement*> items;
    // One "i" element is expected per menu item, in menu order and with the separator included, so
    // the vector's indices match the item positions.
    for (const TiXmlElement* i = me->FirstChildElement("i"); i; i = i->NextSiblingElement("i")) items.push_back(i);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(Attr(items[0], "d"), DataAt(m, 0));
    EXPECT_NE(Attr(items[0], "d"), 0u);
    EXPECT_EQ(Attr(items[1], "d"), 0u) << "a separator has no record";
    EXPECT_EQ(Attr(items[2], "s"), reinterpret_cast<uintptr_t>(sub->GetSafeHmenu()));
    EXPECT_EQ(RecordText(m, 0), L"&Open");
    EXPECT_EQ(RecordText(m, 2), L"&View");
    // The menu strings carry the texts too, for the mnemonics.
    wchar_t buf[32];
    GetMenuStringW(m, 2, buf, 32, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(buf), L"&View");

    CKtMenuEx* view = menu->GetSubMenu(2);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetSafeHmenu(), sub->GetSafeHmenu());
    EXPECT_EQ(menu->GetSubMenu(2), view) << "one wrapper, kept";
    // The wrapper handed out by GetSubMenu is remembered by address in "sp" on the submenu's own
    // element, not on the parent's item. That is how a second call can return the same object.
    EXPECT_EQ(Attr(Me(sub->GetSafeHmenu()), "sp"), reinterpret_cast<uintptr_t>(view));
    EXPECT_EQ(menu->GetSubMenu(0), nullptr);

    menu->Destroy();
    sub->Destroy();
}

// Destroying a menu takes its submenus along, so one handle hanging in two menus would die with
// the first of them. The first parent therefore gets sub's own handle and the second a deep copy,
// which the test follows down to the item inside "More".
TEST_F(KtMenu, SameSubmenuTwiceAppendsACopy) {
    CKtMenuEx inner, sub, a, b;
    inner.Create();
    inner.AppendItem(20, L"Deep");
    sub.Create();
    sub.AppendItem(10, L"&Small");
    sub.AppendSeparator();
    sub.AppendSubMenu(&inner, L"More");
    a.Create();
    b.Create();
    ASSERT_TRUE(a.AppendSubMenu(&sub, L"View"));
    ASSERT_TRUE(b.AppendSubMenu(&sub, L"View"));

    HMENU first = GetSubMenu(a.GetSafeHmenu(), 0);
    HMENU second = GetSubMenu(b.GetSafeHmenu(), 0);
    EXPECT_EQ(first, sub.GetSafeHmenu());
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    ASSERT_TRUE(Me(second)) << "the copy is registered";
    ASSERT_EQ(GetMenuItemCount(second), 3);
    EXPECT_EQ(GetMenuItemID(second, 0), 10u);
    EXPECT_EQ(RecordText(second, 0), L"&Small");
    EXPECT_EQ(GetMenuItemID(second, 1), 0u);
    HMENU deepCopy = GetSubMenu(second, 2);
    ASSERT_TRUE(deepCopy);
    EXPECT_NE(deepCopy, inner.GetSafeHmenu()) << "submenus are copied too";
    EXPECT_EQ(GetMenuItemID(deepCopy, 0), 20u);
    EXPECT_EQ(RecordText(deepCopy, 0), L"Deep");

    // After both parents are destroyed the original, the copy and the copy's own submenu must all
    // be gone, so the copies do not outlive the menu they were made for.
    a.Destroy();
    b.Destroy();
    EXPECT_FALSE(IsMenu(first));
    EXPECT_FALSE(IsMenu(second));
    EXPECT_FALSE(IsMenu(deepCopy));
}

TEST_F(KtMenu, DestroyTakesSubmenusAndFreesRecords) {
    CKtMenuEx inner, sub, menu;
    inner.Create();
    inner.AppendItem(20, L"Deep");
    sub.Create();
    sub.AppendSubMenu(&inner, L"More");
    menu.Create();
    menu.AppendItem(1, L"A rather long item text");
    menu.AppendSubMenu(&sub, L"Sub");
    HMENU m = menu.GetSafeHmenu();
    ULONG_PTR data = DataAt(m, 0);
    // A width above 35 proves that the record is alive and has a text. The same address is
    // measured again after Destroy, where 35, the width of an empty text, shows that the callback
    // no longer accepts it.
    ASSERT_GT(Measure(1, data).itemWidth, 35u);
    // Taken as a difference, not an absolute number: the chain menu, sub, inner accounts for the
    // three elements that must disappear.
    int before = CountMe();

    menu.Destroy();
    EXPECT_EQ(menu.GetSafeHmenu(), nullptr);
    EXPECT_FALSE(IsMenu(m));
    EXPECT_FALSE(IsMenu(sub.GetSafeHmenu()));
    EXPECT_FALSE(IsMenu(inner.GetSafeHmenu()));
    EXPECT_EQ(CountMe(), before - 3);
    // The record is gone: its old address measures as an empty text.
    EXPECT_EQ(Measure(1, data).itemWidth, 35u);
    // Operations on an unregistered handle do nothing.
    menu.AppendItem(2, L"x");
    EXPECT_EQ(menu.GetItemCount(), 0);
    EXPECT_FALSE(menu.AppendSubMenu(&sub, L"x"));
    EXPECT_EQ(menu.GetSubMenu(0), nullptr);
    EXPECT_EQ(menu.TrackPopup(TPM_RETURNCMD, 300, 200, CWnd::FromHandle(owner)), 0u);
}

// The wrappers are held by pointer so that the test can end them one at a time. Menus belong to
// the registry rather than to their wrapper: a's menu outlives a and goes when b, the last one,
// does.
TEST_F(KtMenu, LastWrapperDestroysEverythingStillRegistered) {
    auto a = std::make_unique<CKtMenuEx>();
    auto b = std::make_unique<CKtMenuEx>();
    a->Create();
    b->Create();
    b->AppendItem(5, L"five");
    a->AppendSubMenu(b.get(), L"b");
    // This extra wrapper must not count as a living one. It still exists when b is reset below,
    // and the registry has to end all the same.
    ASSERT_TRUE(a->GetSubMenu(0));  // a wrapper the registry owns
    HMENU ha = a->GetSafeHmenu(), hb = b->GetSafeHmenu();
    a.reset();
    EXPECT_TRUE(IsMenu(ha)) << "b is still alive";
    b.reset();
    EXPECT_FALSE(IsMenu(ha));
    EXPECT_FALSE(IsMenu(hb));
    EXPECT_EQ(CKtMenuEx::RegistryDocument(), nullptr);
    // A new wrapper starts a new registry.
    CKtMenuEx c;
    EXPECT_TRUE(c.Create());
    EXPECT_EQ(CountMe(), 1);
    c.Destroy();
}

TEST_F(KtMenu, TextAndStateChanges) {
    CKtMenuEx menu;
    menu.Create();
    menu.AppendItem(1, L"&One");
    menu.AppendItem(2, L"Two");
    HMENU m = menu.GetSafeHmenu();

    // The first call names the item by position 0, the second by command ID 2, which is the item
    // at position 1. Both change the record's text, the one used for measuring and drawing.
    EXPECT_TRUE(menu.SetItemText(0, L"Uno", MF_BYPOSITION));
    EXPECT_TRUE(menu.SetItemText(2, L"Dos", MF_BYCOMMAND));
    EXPECT_EQ(RecordText(m, 0), L"Uno");
    EXPECT_EQ(RecordText(m, 1), L"Dos");
    EXPECT_TRUE(menu.SetItemText(1, nullptr, MF_BYCOMMAND));
    EXPECT_EQ(RecordText(m, 0), L"<null>");
    EXPECT_EQ(Measure(1, DataAt(m, 0)).itemWidth, 35u);
    wchar_t buf[16];
    GetMenuStringW(m, 0, buf, 16, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(buf), L"&One") << "the menu string stays";
    EXPECT_FALSE(menu.SetItemText(7, L"x", MF_BYCOMMAND));

    // The items are owner-drawn and GetMenuState reports that bit as well, so it is masked out to
    // leave just the states under test.
    auto state = [&](int pos) { return GetMenuState(m, static_cast<UINT>(pos), MF_BYPOSITION) & ~MF_OWNERDRAW; };
    // The argument is a position, so 1 means "Two". Enabling and checking each write the full
    // state: checking the greyed item leaves MF_CHECKED alone and makes it enabled again, so a
    // caller that wants both states cannot get them by combining these two calls.
    menu.EnableItemAt(1, FALSE);
    EXPECT_EQ(state(1), static_cast<UINT>(MF_GRAYED | MF_DISABLED));
    menu.CheckItemAt(1, TRUE);
    EXPECT_EQ(state(1), static_cast<UINT>(MF_CHECKED)) << "the whole state is replaced";
    menu.CheckItemAt(1, FALSE);
    menu.EnableItemAt(0, TRUE);
    EXPECT_EQ(state(1), 0u);
    menu.Destroy();
}

// ---- measuring and drawing ----

TEST_F(KtMenu, ItemSizes) {
    EXPECT_EQ(WidthOf(L""), 35);
    EXPECT_EQ(WidthOf(nullptr), 35);
    int open = WidthOf(L"Open");
    // 35 is the fixed part of the width; four letters must add more than 15 to it.
    EXPECT_GT(open, 35 + 15);
    EXPECT_EQ(WidthOf(L"&Open"), open) << "the '&' is not measured";
    EXPECT_EQ(WidthOf(L"Cu&t\tCtrl+X"), WidthOf(L"Cut\tCtrl+X"));
    // The fixed part grows by 20 with a tab, from 35 to 55, and the "X" after it must add at least
    // 5 more, hence the 25.
    EXPECT_GE(WidthOf(L"Open\tX") - open, 20 + 5) << "a tab adds 55 instead of 35, and the text after it";

    CKtMenuEx menu;
    menu.Create();
    menu.AppendItem(1, L"x");
    menu.AppendSeparator();
    EXPECT_EQ(Measure(1, DataAt(menu.GetSafeHmenu(), 0)).itemHeight, 25u);
    // ID 0 with data 0 is what a separator sends, and it is 5 high instead of 25.
    EXPECT_EQ(Measure(0, 0).itemHeight, 5u);
    menu.Destroy();
}

TEST_F(KtMenu, ItemPixels) {
    CKtMenuEx sub, menu;
    sub.Create();
    menu.Create();
    // The texts are empty so that no glyph can cover a sampled pixel. The three positions give a
    // plain item, a separator and an item that opens a submenu.
    menu.AppendItem(1, L"");
    menu.AppendSeparator();
    menu.AppendSubMenu(&sub, L"");
    HMENU m = menu.GetSafeHmenu();
    // Worked out: body is 100 * 200 / 255, rounded to 78, and gutter is 60 * 150 / 255, rounded to
    // 35. The cases blend the edge grey over these: at alpha 50 the highlight gives 94 on the body
    // and 60 on the gutter, and at 55 the separator line gives 96.
    const int body = Over(0, 100, 200);    // clrCtrlBK at 200 over black
    const int gutter = Over(0, 60, 150);   // clrDlgBK at 150
    const int edge = 160;                  // clrDlgEdge
    struct Case {
        const char* what;
        int pos;
        UINT state;
        int w, h, x, y;
        int grey;
    };
    // Cases come in pairs on both sides of a border, so a shift by one pixel shows. In a 120-wide
    // item the gutter ends at x = 24 and the body starts at 25. The highlight frame runs from x =
    // 1 to 118 and y = 1 to 23; for a submenu item it is narrower, from x = 3 to 116. The
    // separator line covers x = 25 to 117 in row 2.
    const Case cases[] = {
        {"gutter", 0, 0, 120, 25, 10, 12, gutter},
        {"body", 0, 0, 120, 25, 60, 12, body},
        {"highlight frame left", 0, ODS_SELECTED, 120, 25, 1, 12, edge},
        {"left of the frame", 0, ODS_SELECTED, 120, 25, 0, 12, gutter},
        {"highlight frame right", 0, ODS_SELECTED, 120, 25, 118, 12, edge},
        {"right of the frame", 0, ODS_SELECTED, 120, 25, 119, 12, body},
        {"highlight frame top", 0, ODS_SELECTED, 120, 25, 60, 1, edge},
        {"highlight frame bottom", 0, ODS_SELECTED, 120, 25, 60, 23, edge},
        {"below the frame", 0, ODS_SELECTED, 120, 25, 60, 24, body},
        {"highlight fill", 0, ODS_SELECTED, 120, 25, 60, 12, Over(body, edge, 50)},
        {"highlight fill over the gutter", 0, ODS_SELECTED, 120, 25, 10, 12, Over(gutter, edge, 50)},
        {"disabled: never highlighted", 0, ODS_SELECTED | ODS_GRAYED, 120, 25, 1, 12, gutter},
        {"disabled fill", 0, ODS_SELECTED | ODS_DISABLED, 120, 25, 60, 12, body},
        {"separator line", 1, 0, 120, 5, 60, 2, Over(body, edge, 55)},
        {"separator line start", 1, 0, 120, 5, 25, 2, Over(body, edge, 55)},
        {"separator line end", 1, 0, 120, 5, 117, 2, Over(body, edge, 55)},
        {"separator: gutter", 1, 0, 120, 5, 24, 2, gutter},
        {"separator: right of the line", 1, 0, 120, 5, 118, 2, body},
        {"separator: above the line", 1, 0, 120, 5, 60, 1, body},
        {"separator: below the line", 1, 0, 120, 5, 60, 3, body},
        {"separator: never highlighted", 1, ODS_SELECTED, 120, 5, 60, 1, body},
        {"submenu frame left", 2, ODS_SELECTED, 120, 25, 3, 12, edge},
        {"submenu: left of the frame", 2, ODS_SELECTED, 120, 25, 1, 12, gutter},
        {"submenu frame right", 2, ODS_SELECTED, 120, 25, 116, 12, edge},
        {"submenu: right of the frame", 2, ODS_SELECTED, 120, 25, 117, 12, body},
    };
    // The cases draw on the same spot one after another, and their expected greys start from
    // black. A draw must therefore replace what the one before left: the highlight fill and the
    // later disabled fill are read at the same point.
    for (const Case& c : cases) {
        DrawAt(m, c.pos, c.state, c.w, c.h);
        EXPECT_TRUE(NearGrey(At(c.x, c.y), c.grey)) << c.what;
    }
    menu.Destroy();
}

// Red-over-green margin of a pixel: how much text colour it shows.
int Ink(uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF) - static_cast<int>((rgb >> 8) & 0xFF); }

TEST_F(KtMenu, CheckMarkAndTextColours) {
    CKtMenuEx sub, menu;
    sub.Create();
    menu.Create();
    menu.AppendItem(1, L"WWWW");
    menu.AppendSubMenu(&sub, L"");
    HMENU m = menu.GetSafeHmenu();
    // Finds the strongest text colour in columns x0 to x1 - 1 over the item's 25 rows. Greys have
    // an ink of 0, so background, gutter and frame do not disturb the search; -255 is the lowest
    // value Ink can give.
    auto maxInk = [&](int x0, int x1) {
        int best = -255;
        for (int y = 0; y < 25; ++y)
            for (int x = x0; x < x1; ++x) best = std::max(best, Ink(At(x, y)));
        return best;
    };

    DrawAt(m, 0, 0, 120, 25);
    EXPECT_GE(maxInk(30, 110), 185) << "text in clrText at full alpha";
    EXPECT_LT(maxInk(0, 25), 10) << "no check mark";
    DrawAt(m, 0, ODS_GRAYED, 120, 25);
    int dim = maxInk(30, 110);
    // A margin of 200 at alpha 70 comes to 200 * 70 / 255 = 54, so 46 to 57 is accepted. The upper
    // bound matters most: text still drawn at full alpha would exceed it by far.
    EXPECT_GE(dim, 200 * 70 / 255 - 8);
    EXPECT_LE(dim, 200 * 70 / 255 + 3) << "disabled text at alpha 70";

    DrawAt(m, 0, ODS_CHECKED, 120, 25);
    EXPECT_GT(Ink(At(6, 12)), 60) << "first stroke, (5, 10) to (8, 14)";
    // Half way along the second stroke, at x = 12, the line is at y = 10.5, between two rows.
    // Either pixel may have received the ink, so the stronger one is taken.
    EXPECT_GT(std::max(Ink(At(12, 10)), Ink(At(12, 11))), 60) << "second stroke, (7, 14) to (17, 7)";
    EXPECT_LT(Ink(At(17, 14)), 10);
    DrawAt(m, 1, ODS_CHECKED, 120, 25);
    EXPECT_LT(maxInk(0, 25), 10) << "an item opening a submenu shows no check mark";
    menu.Destroy();
}

// The two items differ just in the '&', so whatever is inked in the second picture and not in the
// first must be the underline.
TEST_F(KtMenu, AcceleratorTextAndMnemonicUnderline) {
    CKtMenuEx menu;
    menu.Create();
    menu.AppendItem(1, L"Cut\tCtrl+X");
    menu.AppendItem(2, L"Cu&t\tCtrl+X");
    HMENU m = menu.GetSafeHmenu();
    // The item is drawn at its measured width because the accelerator text is aligned to the right
    // edge. One width serves both items, since the '&' is not measured.
    const int w = static_cast<int>(Measure(2, DataAt(m, 1)).itemWidth), h = 25;
    // Draws the item and reads it back at once into a map indexed by row, then column. This has to
    // finish before the next draw, which uses the same place on the screen. The threshold of 40
    // drops the greys and faint glyph edges.
    auto inked = [&](int pos) {
        DrawAt(m, pos, 0, w, h);
        std::vector<std::vector<bool>> ink(h, std::vector<bool>(w));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ink[y][x] = Ink(At(x, y)) > 40;
        return ink;
    };
    auto plain = inked(0);
    auto marked = inked(1);
    // Both bounds start outside the picture, so the first inked pixel sets them. With no ink at
    // all, left stays at w and fails the upper limit of 34 below.
    int left = w, right = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (marked[y][x]) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GE(left, 30);
    EXPECT_LE(left, 34) << "the text starts at x = 30 (plus the glyph's side bearing)";
    EXPECT_LE(right, w - 10);
    EXPECT_GE(right, w - 13) << "\"Ctrl+X\" ends 10 pixels from the right edge";
    // The '&' is not drawn; the letter after it gets an underline: extra ink
    // in one or two rows, under the "t".
    std::set<int> rows;
    int minX = w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (marked[y][x] && !plain[y][x]) {
                rows.insert(y);
                minX = std::min(minX, x);
            }
    ASSERT_FALSE(rows.empty());
    EXPECT_LE(rows.size(), 2u);
    // The text starts at 30 and "Cu" comes before the marked letter, so the underline has to begin
    // some way in. An underline beneath the whole word would start near 30 and fail here.
    EXPECT_GE(minX, 40);
    EXPECT_LE(minX, 50);
    menu.Destroy();
}

// ---- tracking ----

TEST_F(KtMenu, KeyboardTrackingThroughTheSkinnedMenu) {
    CKtMenuEx menu;
    menu.Create();
    menu.AppendItem(1, L"&Open");
    menu.AppendSeparator();
    menu.AppendItem(2, L"&Save");
    menu.AppendItem(3, L"E&xit");
    // Position 2 is "Save"; the separator at position 1 counts.
    menu.EnableItemAt(2, FALSE);
    CWnd* wnd = CWnd::FromHandle(owner);
    const UINT flags = TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON;
    // The keys are supplied before tracking starts, since TrackPopup returns only when the menu
    // has closed. The first Down selects "Open"; the second goes past the separator and the
    // disabled "Save" to "Exit", hence the 3.
    Keys({VK_DOWN, VK_DOWN, VK_RETURN});
    EXPECT_EQ(TrackWith([&] { return menu.TrackPopup(flags, 300, 200, wnd); }, {}), 3u);
    // The mnemonic is found through the '&' in the menu string. With TPM_RETURNCMD the chosen ID
    // is the return value.
    Char(L'o');
    EXPECT_EQ(TrackWith([&] { return menu.TrackPopup(flags, 300, 200, wnd); }, {}), 1u);
    // The mnemonic of a disabled item chooses nothing. Escape follows to end the tracking, and 0
    // reports that no command was picked.
    Char(L's');
    Keys({VK_ESCAPE});
    EXPECT_EQ(TrackWith([&] { return menu.TrackPopup(flags, 300, 200, wnd); }, {}), 0u) << "disabled";
    menu.Destroy();
}

TEST_F(KtMenu, FramedMenuWindowWithShadowRing) {
    CKtMenuEx menu;
    menu.Create();
    menu.AppendItem(1, L"One");
    menu.AppendItem(2, L"Two");
    CWnd* wnd = CWnd::FromHandle(owner);
    // The windows exist only during tracking, so the step below copies what it sees into these
    // variables and the checks come afterwards. A fatal assertion inside the step would return
    // before the Escape that closes the menu.
    RECT menuRect{}, shadowRect{};
    DWORD shadowEx = 0;
    bool shadowVisible = false;
    size_t shadows = 0;
    uint32_t frame = 0, cut = 0, gutter = 0;
    HWND shadowWnd = nullptr;
    UINT r = TrackWith([&] { return menu.TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY, 300, 200, wnd); },
                       {[&] {
                           auto menus = OpenMenuWindows();
                           auto sh = LiveShadows();
                           shadows = sh.size();
                           // With any other number of windows the rectangles keep their zeros, and
                           // the checks after tracking fail instead of the step reading past the
                           // end of a vector.
                           if (menus.size() == 1 && sh.size() == 1) {
                               GetWindowRect(menus[0], &menuRect);
                               shadowWnd = sh[0]->GetSafeHwnd();
                               GetWindowRect(shadowWnd, &shadowRect);
                               shadowEx = sh[0]->GetExStyle();
                               shadowVisible = sh[0]->IsWindowVisible() != FALSE;
                           }
                           // The menu's corner is at (300, 200). Fifteen pixels down, beside the
                           // first item, x = 300 is on the outer edge that the region removes, 302
                           // on the part of the frame left visible and 310 in the item's gutter.
                           frame = mem->Pixel(302, 215) & 0xFFFFFF;
                           cut = mem->Pixel(300, 215) & 0xFFFFFF;
                           gutter = mem->Pixel(310, 215) & 0xFFFFFF;
                           mem->Type(VK_ESCAPE);
                       }});
    EXPECT_EQ(r, 0u);
    ASSERT_EQ(shadows, 1u);
    EXPECT_EQ(menuRect.left, 300);
    EXPECT_EQ(menuRect.top, 200);
    // The shadow window is 2 pixels larger than the menu on each side.
    EXPECT_EQ(shadowRect.left, menuRect.left - 2);
    EXPECT_EQ(shadowRect.top, menuRect.top - 2);
    EXPECT_EQ(shadowRect.right, menuRect.right + 2);
    EXPECT_EQ(shadowRect.bottom, menuRect.bottom + 2);
    EXPECT_TRUE(shadowVisible);
    EXPECT_EQ(shadowEx & 0x88, 0x88u);
    EXPECT_TRUE(shadowEx & WS_EX_LAYERED);
    // The frame's inner pixel shows; its outer pixels are cut off by the region.
    EXPECT_TRUE(NearGrey(frame, 160)) << "frame";
    // The wide tolerance of 30 makes this the stricter test: the pixel must be clearly different
    // from the frame's grey, not merely a shade off.
    EXPECT_FALSE(NearGrey(cut, 160, 30)) << "region";
    EXPECT_TRUE(NearGrey(gutter, Over(0, 60, 150))) << "first item's gutter";
    EXPECT_FALSE(IsWindow(shadowWnd)) << "the shadow goes with its menu window";
    EXPECT_TRUE(LiveShadows().empty());
    menu.Destroy();
}

TEST_F(KtMenu, SubmenuGetsItsOwnShadowAndTheHookGoesAway) {
    CKtMenuEx sub, menu;
    sub.Create();
    sub.AppendItem(10, L"&Small");
    menu.Create();
    menu.AppendItem(1, L"&File");
    menu.AppendSubMenu(&sub, L"&View");
    CWnd* wnd = CWnd::FromHandle(owner);
    std::vector<RECT> menuRects, shadowRects;
    // Two steps are needed: 'v' opens the submenu, and the second step runs with both menus open.
    // Its Return picks "Small", which gives the 10 checked below.
    UINT r = TrackWith([&] { return menu.TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY, 300, 200, wnd); },
                       {[&] { Char(L'v'); },
                        [&] {
                            for (HWND h : OpenMenuWindows()) {
                                RECT rc;
                                GetWindowRect(h, &rc);
                                menuRects.push_back(rc);
                            }
                            for (CKtMenuExShadow* s : LiveShadows()) {
                                RECT rc;
                                s->GetWindowRect(&rc);
                                shadowRects.push_back(rc);
                            }
                            mem->Type(VK_RETURN);
                        }});
    EXPECT_EQ(r, 10u);
    ASSERT_EQ(menuRects.size(), 2u);
    ASSERT_EQ(shadowRects.size(), 2u);
    for (const RECT& m : menuRects) {
        // Matched by position on the screen, because nothing fixes the order of the shadows
        // relative to that of the menus.
        bool found = std::any_of(shadowRects.begin(), shadowRects.end(), [&](const RECT& s) {
            return s.left == m.left - 2 && s.top == m.top - 2 && s.right == m.right + 2 && s.bottom == m.bottom + 2;
        });
        EXPECT_TRUE(found) << "a shadow around the menu at " << m.left << "," << m.top;
    }
    // Without the wrapper's tracking no hook runs: plain tracking of the same
    // menu makes no shadows.
    size_t plainShadows = 9;
    TrackWith(
        [&] {
            // Calls the system function on the same handle, past the wrapper. The items stay
            // owner-drawn, so a shadow here would mean that the hook from the tracking above was
            // still installed.
            return static_cast<UINT>(TrackPopupMenu(menu.GetSafeHmenu(), TPM_RETURNCMD, 300, 200, 0, owner, nullptr));
        },
        {[&] {
            plainShadows = LiveShadows().size();
            mem->Type(VK_ESCAPE);
        }});
    EXPECT_EQ(plainShadows, 0u);
    menu.Destroy();
}

}  // namespace
}  // namespace menutest
