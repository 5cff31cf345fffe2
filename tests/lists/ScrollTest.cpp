// The scrolling container on the in-memory backend: bar geometry, thumb
// size and dragging, auto-repeat against the test clock, wheel and keys,
// the scroll-bar menus and the drawing of the bars.
#include "ListsHost.h"

#include "ColorScheme.h"
#include "KtWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using liststest::ChooseItem;
using liststest::Host;
using liststest::MenuWatch;
using liststest::Rgb;

namespace {

// A container whose content size the test sets: a bar appears in each
// direction where the content exceeds the control less its 1-pixel frame.
class Scroller : public CKtWindow {
public:
    int contentW = 0;
    int contentH = 0;
    int vNotes = 0;
    int hNotes = 0;

    void RecalcScroll() override {
        auto set = [](tagKtScrollInfo& si, int content, int visible) {
            if (content > visible) {
                si.nPage = visible;
                si.nMax = content - visible;
                si.nPos = std::max(0, std::min(si.nPos, si.nMax));
            } else {
                si = tagKtScrollInfo();
            }
        };
        set(m_siV, contentH, m_nHeight - 2);
        set(m_siH, contentW, m_nWidth - 2);
    }
    void OnVScroll() override { ++vNotes; }
    void OnHScroll() override { ++hNotes; }
    void SetPos(BOOL vertical, int pos) { SetScrollPos(vertical, pos); }
    int VPos() const { return m_siV.nPos; }
    int HPos() const { return m_siH.nPos; }
};

// The control sits at (20, 30), 200 x 150; a visible extent of 198 x 148.
constexpr int X = 20, Y = 30, W = 200, H = 150;

struct Fixture {
    Host host;
    Scroller* s;
    explicit Fixture(int contentW, int contentH) {
        s = new Scroller();
        s->contentW = contentW;
        s->contentH = contentH;
        // Kind 5 so that the manager relays the wheel to it.
        host.Add(s, 1, CTRLKIND_VLISTBOX, X, Y, W, H);
        host.PaintNow();
    }
    RECT Part(int part) {
        RECT r{};
        EXPECT_TRUE(s->GetPartRect(part, &r)) << "part " << part;
        return r;
    }
    // Focus without touching the bars.
    void Focus() { host.Click(X + 20, Y + 20); }
};

int MidX(const RECT& r) { return (r.left + r.right) / 2; }
int MidY(const RECT& r) { return (r.top + r.bottom) / 2; }

}  // namespace

// ---- geometry ----

TEST(ListsScroll, PartRectanglesFollowTheBarsPresent) {
    struct Case {
        const char* bars;
        int contentW, contentH;
        int part;
        RECT expected;
    };
    // x + w = 220, y + h = 180.
    const Case cases[] = {
        {"both", 1000, 1000, CKtWindow::PartUpArrow, {202, 31, 218, 43}},
        {"both", 1000, 1000, CKtWindow::PartVPage, {202, 43, 218, 150}},
        {"both", 1000, 1000, CKtWindow::PartDownArrow, {202, 150, 218, 162}},
        {"both", 1000, 1000, CKtWindow::PartLeftArrow, {21, 162, 33, 178}},
        {"both", 1000, 1000, CKtWindow::PartHPage, {33, 162, 190, 178}},
        {"both", 1000, 1000, CKtWindow::PartRightArrow, {190, 162, 202, 178}},
        {"vertical", 10, 1000, CKtWindow::PartVPage, {202, 43, 218, 167}},
        {"vertical", 10, 1000, CKtWindow::PartDownArrow, {202, 167, 218, 179}},
        {"horizontal", 1000, 10, CKtWindow::PartHPage, {33, 162, 207, 178}},
        {"horizontal", 1000, 10, CKtWindow::PartRightArrow, {207, 162, 219, 178}},
    };
    for (const Case& c : cases) {
        Fixture f(c.contentW, c.contentH);
        RECT r{};
        ASSERT_TRUE(f.s->GetPartRect(c.part, &r)) << c.bars << " part " << c.part;
        EXPECT_EQ(r.left, c.expected.left) << c.bars << " part " << c.part;
        EXPECT_EQ(r.top, c.expected.top) << c.bars << " part " << c.part;
        EXPECT_EQ(r.right, c.expected.right) << c.bars << " part " << c.part;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.bars << " part " << c.part;
    }
    // Parts of an absent bar do not exist.
    Fixture none(10, 10);
    RECT r;
    EXPECT_FALSE(none.s->GetPartRect(CKtWindow::PartUpArrow, &r));
    EXPECT_FALSE(none.s->GetPartRect(CKtWindow::PartHPage, &r));
    EXPECT_FALSE(none.s->HasVScroll());
    EXPECT_FALSE(none.s->HasHScroll());
}

TEST(ListsScroll, ThumbSizeAndPlacement) {
    struct Case {
        int s, L, max, page, pos;
        BOOL exists;
        int start, length;
    };
    const Case cases[] = {
        // T = 249: length 107 * 148 / 249 = 63.
        {43, 107, 100, 148, 0, TRUE, 43, 63},
        {43, 107, 100, 148, 50, TRUE, 43 + 21, 63},
        {43, 107, 100, 148, 100, TRUE, 150 - 63, 63},  // ends at the track end
        // Very long content: the minimum 11, placed along L - 11.
        {43, 107, 100000, 148, 0, TRUE, 43, 11},
        {43, 107, 100000, 148, 50000, TRUE, 43 + 47, 11},
        {43, 107, 100000, 148, 99999, TRUE, 43 + 95, 11},
        {43, 107, 100000, 148, 100000, TRUE, 150 - 11, 11},
        // A short track: 13 is the least that has a thumb.
        {0, 13, 10, 10, 0, TRUE, 0, 11},
        {0, 12, 10, 10, 0, FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        tagKtScrollInfo si;
        si.nMax = c.max;
        si.nPage = c.page;
        si.nPos = c.pos;
        int start = -1, length = -1;
        const std::string what = "L " + std::to_string(c.L) + " max " + std::to_string(c.max) + " pos " +
                                 std::to_string(c.pos);
        ASSERT_EQ(CKtWindow::ThumbSpan(c.s, c.L, si, &start, &length), c.exists) << what;
        if (!c.exists) continue;
        EXPECT_EQ(start, c.start) << what;
        EXPECT_EQ(length, c.length) << what;
        EXPECT_LE(start + length, c.s + c.L) << what;
    }
}

// ---- thumb dragging ----

TEST(ListsScroll, DraggingTheThumbReachesBothEndsExactly) {
    // Vertical bar only; the drawn track is 44 + 122 long (track 43..167
    // less a pixel at each end).
    struct Case {
        const char* what;
        int contentH;
        int thumbLength;  // as drawn
    };
    const Case cases[] = {
        {"minimum thumb", 100000 + 148, 11},
        {"proportional thumb", 148 + 300, 122 * 148 / 449},
    };
    for (const Case& c : cases) {
        Fixture f(10, c.contentH);
        const int max = f.s->GetVScrollInfo().nMax;
        const RECT thumb = f.Part(CKtWindow::PartVThumb);
        const int grabX = MidX(thumb), grabY = thumb.top + 5;
        f.host.MoveTo(grabX, grabY);
        f.host.Press();
        ASSERT_EQ(f.s->GetPressedPart(), CKtWindow::PartVThumb) << c.what;
        ASSERT_EQ(GetCapture(), f.host.hwnd()) << c.what;

        // Moving the thumb by the free length of the drawn track puts it at the end.
        const int travel = 122 - c.thumbLength;
        f.host.MoveTo(grabX, grabY + travel - 1);
        EXPECT_LT(f.s->VPos(), max) << c.what;
        EXPECT_GT(f.s->VPos(), max * 9 / 10) << c.what;
        f.host.MoveTo(grabX, grabY + travel);
        EXPECT_EQ(f.s->VPos(), max) << c.what;
        // Half way.
        f.host.MoveTo(grabX, grabY + travel / 2);
        EXPECT_NEAR(f.s->VPos(), max / 2, max / 100 + 2) << c.what;
        // Beyond the control's bottom (the owner holds the capture).
        f.host.MoveTo(grabX + 50, Y + H + 40);
        EXPECT_EQ(f.s->VPos(), max) << c.what;
        f.host.MoveTo(grabX, grabY + 1);
        EXPECT_GT(f.s->VPos(), 0) << c.what;
        f.host.MoveTo(grabX, grabY);
        EXPECT_EQ(f.s->VPos(), 0) << c.what;
        EXPECT_GT(f.s->vNotes, 0) << c.what;

        f.host.Release();
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
        EXPECT_EQ(f.s->GetPressedPart(), CKtWindow::PartNone) << c.what;
    }
}

TEST(ListsScroll, HorizontalThumbDragFollowsX) {
    Fixture f(198 + 1000, 10);
    const RECT thumb = f.Part(CKtWindow::PartHThumb);
    f.host.MoveTo(thumb.left + 3, MidY(thumb));
    f.host.Press();
    ASSERT_EQ(f.s->GetPressedPart(), CKtWindow::PartHThumb);
    f.host.MoveTo(X + W + 100, MidY(thumb));
    EXPECT_EQ(f.s->HPos(), 1000);
    EXPECT_EQ(f.s->VPos(), 0);
    f.host.MoveTo(X - 100, MidY(thumb));
    EXPECT_EQ(f.s->HPos(), 0);
    f.host.Release();
    EXPECT_GT(f.s->hNotes, 0);
    EXPECT_EQ(f.s->vNotes, 0);
}

// ---- auto-repeat ----

TEST(ListsScroll, HoldingTheDownArrowScrollsAPixelPerTickToTheBottom) {
    Fixture f(10, 148 + 30);  // max 30
    const RECT down = f.Part(CKtWindow::PartDownArrow);
    f.host.MoveTo(MidX(down), MidY(down));
    f.host.Press();
    EXPECT_EQ(f.s->VPos(), 1);
    EXPECT_EQ(f.s->vNotes, 0) << "the first step does not notify";
    EXPECT_EQ(CKtWindow::GetRunningControl(), f.s);
    f.host.Wait(10);
    EXPECT_EQ(f.s->VPos(), 2);
    EXPECT_EQ(f.s->vNotes, 1);
    f.host.Wait(50);
    EXPECT_EQ(f.s->VPos(), 7);
    f.host.Wait(1000);
    EXPECT_EQ(f.s->VPos(), 30);
    EXPECT_EQ(f.s->vNotes, 29) << "ticks at the bottom change and tell nothing";
    f.host.Release();
    EXPECT_EQ(CKtWindow::GetRunningControl(), nullptr);
    EXPECT_EQ(f.s->GetPressedPart(), CKtWindow::PartNone);

    // Holding the up arrow and moving off it stops the repeat.
    const RECT up = f.Part(CKtWindow::PartUpArrow);
    f.host.MoveTo(MidX(up), MidY(up));
    f.host.Press();
    f.host.Wait(30);
    EXPECT_EQ(f.s->VPos(), 26);
    f.host.MoveTo(X + 50, Y + 50);
    EXPECT_EQ(CKtWindow::GetRunningControl(), nullptr);
    f.host.Wait(100);
    EXPECT_EQ(f.s->VPos(), 26);
    f.host.Release();
}

TEST(ListsScroll, PageRepeatStopsWhenTheThumbReachesTheCursor) {
    struct Case {
        const char* what;
        BOOL below;  // pressing below the thumb pages toward the end
        int start;
    };
    const Case cases[] = {{"down", TRUE, 0}, {"up", FALSE, 1852}};
    for (const Case& c : cases) {
        Fixture f(10, 148 + 1852);  // page 148, max 1852; track 43..167
        f.s->SetPos(TRUE, c.start);
        const int cursorY = 105;
        const RECT track = f.Part(CKtWindow::PartVPage);
        f.host.MoveTo(MidX(track), cursorY);
        f.host.Press();
        ASSERT_EQ(f.s->GetPressedPart(), CKtWindow::PartVPage) << c.what;
        EXPECT_EQ(f.s->VPos(), c.below ? 148 : 1852 - 148) << c.what;
        f.host.Wait(50 * 40);
        const int stopped = f.s->VPos();
        EXPECT_EQ(CKtWindow::GetRunningControl(), nullptr) << c.what;
        EXPECT_GT(stopped, 0) << c.what;
        EXPECT_LT(stopped, 1852) << c.what;
        const RECT thumb = f.Part(CKtWindow::PartVThumb);
        // The thumb has reached the cursor, one page earlier it had not.
        tagKtScrollInfo before = f.s->GetVScrollInfo();
        before.nPos = c.below ? stopped - 148 : stopped + 148;
        int start = 0, length = 0;
        ASSERT_TRUE(CKtWindow::ThumbSpan(track.top, track.bottom - track.top, before, &start, &length));
        if (c.below) {
            EXPECT_GE(thumb.bottom, cursorY) << c.what;
            EXPECT_LT(start + length, cursorY) << c.what;
        } else {
            EXPECT_LE(thumb.top, cursorY) << c.what;
            EXPECT_GT(start, cursorY) << c.what;
        }
        f.host.Wait(500);
        EXPECT_EQ(f.s->VPos(), stopped) << c.what;
        f.host.Release();
    }
}

// ---- wheel and keys ----

TEST(ListsScroll, WheelAndKeysWithAndWithoutBars) {
    // Content 500 beyond the visible extent where a bar exists; both
    // positions start at 200. Vertical page 148.
    struct Case {
        const char* bars;
        bool v, h;
        const char* action;
        int wheel;  // 0: a key
        UINT vk;
        int dv, dh;
    };
    const Case cases[] = {
        {"none", false, false, "wheel up", 120, 0, 0, 0},
        {"none", false, false, "down", 0, VK_DOWN, 0, 0},
        {"none", false, false, "right", 0, VK_RIGHT, 0, 0},
        {"none", false, false, "page down", 0, VK_NEXT, 0, 0},
        {"both", true, true, "wheel up", 120, 0, -10, 0},
        {"both", true, true, "wheel down (size ignored)", -1, 0, 10, 0},
        {"horizontal", false, true, "wheel down", -240, 0, 0, 10},
        {"horizontal", false, true, "wheel up", 120, 0, 0, -10},
        {"both", true, true, "down", 0, VK_DOWN, 1, 0},
        {"both", true, true, "up", 0, VK_UP, -1, 0},
        {"both", true, true, "right", 0, VK_RIGHT, 0, 1},
        {"both", true, true, "left", 0, VK_LEFT, 0, -1},
        {"both", true, true, "page down", 0, VK_NEXT, 148, 0},
        {"both", true, true, "page up", 0, VK_PRIOR, -148, 0},
        {"both", true, true, "end", 0, VK_END, 300, 0},
        {"both", true, true, "home", 0, VK_HOME, -200, 0},
        {"vertical", true, false, "right", 0, VK_RIGHT, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.bars) + ", " + c.action;
        Fixture f(c.h ? 198 + 500 : 10, c.v ? 148 + 500 : 10);
        f.s->SetPos(TRUE, 200);
        f.s->SetPos(FALSE, 200);
        f.Focus();
        const int v0 = f.s->VPos(), h0 = f.s->HPos();
        if (c.wheel)
            f.host.Wheel(c.wheel);
        else
            f.host.Key(c.vk);
        EXPECT_EQ(f.s->VPos() - v0, c.dv) << what;
        EXPECT_EQ(f.s->HPos() - h0, c.dh) << what;
    }
}

TEST(ListsScroll, WheelAndKeysNeedTheFocusAndReportWhatTheyHandle) {
    {
        Fixture none(10, 10);
        EXPECT_FALSE(none.s->OnMouseWheel(0, -120, 0, 0)) << "without the focus";
        none.Focus();
        ASSERT_TRUE(none.s->IsFocused());
        EXPECT_TRUE(none.s->OnMouseWheel(0, -120, 0, 0)) << "handled without bars";
    }

    Fixture f(10, 148 + 5);
    f.s->SetPos(TRUE, 5);
    MSG key{};
    key.message = WM_KEYDOWN;
    key.wParam = VK_DOWN;
    EXPECT_FALSE(f.s->OnKeyMessage(&key)) << "without the focus";
    f.Focus();
    EXPECT_TRUE(f.s->OnKeyMessage(&key));
    EXPECT_EQ(f.s->vNotes, 0) << "at the end a line step tells nothing";
    for (UINT vk : {VK_RETURN, VK_DELETE, VK_SPACE}) {
        key.wParam = vk;
        EXPECT_FALSE(f.s->OnKeyMessage(&key)) << vk;
    }
    // At the end already the wheel is handled without change or notification.
    EXPECT_TRUE(f.s->OnMouseWheel(0, -120, 0, 0));
    EXPECT_EQ(f.s->vNotes, 0);
    EXPECT_TRUE(f.s->OnMouseWheel(0, 120, 0, 0));
    EXPECT_EQ(f.s->VPos(), 0);
    EXPECT_EQ(f.s->vNotes, 1);
}

// ---- scroll-bar menus ----

TEST(ListsScroll, VerticalMenuCommands) {
    // Items: 0 Scroll To Here, 1 Top, 2 Bottom, 3 Page Up, 4 Page Down,
    // 5 Scroll Up, 6 Scroll Down. Max 500, page 148.
    struct Case {
        const char* what;
        int item;
        int start;
        int expected;
        bool notified;
    };
    const Case cases[] = {
        {"top", 1, 200, 0, true},        {"top at the top", 1, 0, 0, false},
        {"bottom", 2, 200, 500, true},   {"page up", 3, 200, 52, true},
        {"page down", 4, 200, 348, true}, {"page down near the end", 4, 450, 500, true},
        {"scroll up", 5, 200, 190, true}, {"scroll down", 6, 200, 210, true},
        {"scroll down at the bottom", 6, 500, 500, false},
    };
    for (const Case& c : cases) {
        Fixture f(10, 148 + 500);
        f.s->SetPos(TRUE, c.start);
        MenuWatch watch;
        const RECT up = f.Part(CKtWindow::PartUpArrow);
        f.host.RightClickMenu(MidX(up), MidY(up), ChooseItem(c.item));
        EXPECT_EQ(watch.count(), 1) << c.what;
        EXPECT_EQ(f.s->VPos(), c.expected) << c.what;
        EXPECT_EQ(f.s->vNotes, c.notified ? 1 : 0) << c.what;
    }
}

TEST(ListsScroll, ScrollToHerePutsTheThumbStartAtThePoint) {
    for (int y : {70, 100, 140}) {
        Fixture f(10, 148 + 2000);
        const RECT track = f.Part(CKtWindow::PartVPage);
        f.host.RightClickMenu(MidX(track), y, ChooseItem(0));
        const RECT thumb = f.Part(CKtWindow::PartVThumb);
        EXPECT_NEAR(thumb.top, y, 1) << y;
        EXPECT_EQ(f.s->vNotes, 1) << y;
    }
}

TEST(ListsScroll, HorizontalMenuAndWhereMenusOpen) {
    Fixture f(198 + 400, 148 + 400);
    const RECT htrack = f.Part(CKtWindow::PartHPage);
    {
        MenuWatch watch;
        f.host.RightClickMenu(htrack.left + 2, MidY(htrack), ChooseItem(2));  // "Right"
        EXPECT_EQ(watch.count(), 1);
        EXPECT_EQ(f.s->HPos(), 400);
        EXPECT_EQ(f.s->VPos(), 0);
        EXPECT_EQ(f.s->hNotes, 1);
    }
    {
        // The body and the empty corner between the bars open nothing.
        MenuWatch watch;
        f.host.RightClickMenu(X + 50, Y + 50, {VK_ESCAPE});
        f.host.RightClickMenu(X + W - 10, Y + H - 10, {VK_ESCAPE});
        EXPECT_EQ(watch.count(), 0);
    }
    {
        // Escape closes the menu without a command.
        MenuWatch watch;
        const RECT thumb = f.Part(CKtWindow::PartVThumb);
        f.host.RightClickMenu(MidX(thumb), MidY(thumb), {VK_ESCAPE});
        EXPECT_EQ(watch.count(), 1);
        EXPECT_EQ(f.s->VPos(), 0);
        EXPECT_EQ(f.s->vNotes, 0);
    }
}

// ---- drawing ----

TEST(ListsScroll, BarsAreDrawnInTheSchemeColours) {
    Fixture f(198 + 400, 148 + 400);
    const uint32_t white = 0xFFFFFF, edge = Rgb(clrDlgEdge), ctrl = Rgb(clrCtrlBK), face = Rgb(clrDlgBK),
                   pressed = Rgb(AdjustColor(clrDlgBK, -40));
    const RECT up = f.Part(CKtWindow::PartUpArrow);
    const RECT track = f.Part(CKtWindow::PartVPage);
    const RECT thumb = f.Part(CKtWindow::PartVThumb);
    // Frame, body, and the empty corner where the tracks stop 17 short.
    EXPECT_EQ(f.host.Pixel(X, Y), edge);
    EXPECT_EQ(f.host.Pixel(X + W - 1, Y + H - 1), edge);
    EXPECT_EQ(f.host.Pixel(X + 50, Y + 50), white);
    EXPECT_EQ(f.host.Pixel(X + W - 10, Y + H - 10), white);
    // An arrow: its rectangle in clrCtrlBK (the down face stops 2 above
    // its bottom), the face in clrDlgBK.
    const RECT down = f.Part(CKtWindow::PartDownArrow);
    EXPECT_EQ(f.host.Pixel(MidX(down), down.bottom - 1), ctrl);
    EXPECT_EQ(f.host.Pixel(MidX(up), MidY(up)), face);
    // Track and thumb (away from the grip lines).
    EXPECT_EQ(f.host.Pixel(MidX(track), track.bottom - 3), ctrl);
    EXPECT_EQ(f.host.Pixel(thumb.left + 3, thumb.top + 3), face);

    // A held arrow is darker; a dragged thumb too.
    f.host.MoveTo(MidX(up), MidY(up));
    f.host.Press();
    EXPECT_EQ(f.host.Pixel(MidX(up), MidY(up)), pressed);
    f.host.Release();
    EXPECT_EQ(f.host.Pixel(MidX(up), MidY(up)), face);
    f.host.MoveTo(thumb.left + 3, thumb.top + 3);
    f.host.Press();
    EXPECT_EQ(f.host.Pixel(thumb.left + 3, thumb.top + 3), pressed);
    f.host.Release();
    EXPECT_EQ(f.host.Pixel(thumb.left + 3, thumb.top + 3), face);

    // After a scroll the self-redrawn thumb has moved.
    f.Focus();
    f.host.Key(VK_END);
    const RECT moved = f.Part(CKtWindow::PartVThumb);
    ASSERT_GT(moved.top, thumb.bottom);
    EXPECT_EQ(f.host.Pixel(thumb.left + 3, thumb.top + 3), ctrl);
    EXPECT_EQ(f.host.Pixel(moved.left + 3, moved.top + 3), face);
}

TEST(ListsScroll, NoBarsNoParts) {
    Fixture f(10, 10);
    EXPECT_EQ(f.host.Pixel(X + W - 10, Y + 10), 0xFFFFFFu);
    EXPECT_EQ(f.host.Pixel(X + 10, Y + H - 10), 0xFFFFFFu);
    // A press where a bar would be is a body press.
    f.host.Click(X + W - 10, Y + 10);
    EXPECT_EQ(f.s->GetPressedPart(), CKtWindow::PartNone);
    EXPECT_EQ(CKtWindow::GetRunningControl(), nullptr);
}
