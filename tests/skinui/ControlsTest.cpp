// The control base (mouse table, keys, state, image strips, text) and the
// button family: text button, check box, radio button, tab.

#include "SkinTestHost.h"

#include "ColorScheme.h"
#include "KtCheck.h"
#include "KtRadio.h"
#include "KtTableButton.h"
#include "KtTextButton.h"

#include <gtest/gtest.h>

#include <algorithm>

using skintest::Compose;
using skintest::Px;
using skintest::SkinHost;

namespace {

// Lets a test put a control into a mouse state directly.
template <class T>
class Exposed : public T {
public:
    using T::SetState;
    // Counts the draws without a Graphics, the ones a control starts to redraw itself alone. The
    // state test reads it to tell whether a setter redrew.
    int selfRedraws = 0;
    void Draw(Gdiplus::Graphics* g, Gdiplus::Bitmap* canvas) override {
        if (!g) ++selfRedraws;
        T::Draw(g, canvas);
    }
};

constexpr uint32_t kBack = 0xFF000000;  // canvas behind the controls

// Takes v from 0 to 255 and makes it opaque: 160 becomes 0xFFA0A0A0.
uint32_t Gray(int v) { return 0xFF000000u | (v << 16) | (v << 8) | v; }

::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tol) {
    // Each byte, alpha included, is compared on its own; in the packed number a single step of red
    // would already count as 65536.
    for (int shift = 0; shift < 32; shift += 8) {
        int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tol)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << actual << ", expected 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

// The largest red, green and blue values in a region: how strongly text was inked.
struct Ink {
    int r = 0, g = 0, b = 0;
};
// x1 and y1 are excluded, and each channel's maximum is taken separately. On a black canvas the
// inside of a stroke reaches the full text colour while anti-aliased edges stay darker, so the
// maximum is the colour the text was drawn in, and 0 means no text.
Ink MaxInk(Gdiplus::Bitmap& bmp, int x0, int y0, int x1, int y1) {
    Ink ink;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint32_t p = Px(bmp, x, y);
            ink.r = std::max(ink.r, static_cast<int>((p >> 16) & 0xFF));
            ink.g = std::max(ink.g, static_cast<int>((p >> 8) & 0xFF));
            ink.b = std::max(ink.b, static_cast<int>(p & 0xFF));
        }
    return ink;
}

// In strip order: normal, hover, pressed, disabled. The colours differ from each other and from
// kBack, so one pixel tells which frame was drawn.
const std::vector<Gdiplus::ARGB> kFrames = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

}  // namespace

// ---- mouse table ----

TEST(SkinuiControlsMouse, PressAndReleaseInsideClicksOnce) {
    SkinHost host;
    // WM_COMMAND has 16 bits for the identifier, so 0x12345 arrives as 0x2345. An id this wide
    // makes the cut visible.
    auto* b = host.Add<CKtButton>(0x12345, CTRLKIND_BUTTON, 10, 10, 40, 20);
    host.MoveTo(20, 15);
    EXPECT_EQ(b->GetMouseState(), CKtButton::StateHover);
    host.Press();
    EXPECT_EQ(b->GetMouseState(), CKtButton::StatePressed);
    EXPECT_EQ(GetCapture(), host.hwnd()) << "the owner holds the mouse while pressed";
    EXPECT_TRUE(b->IsFocused()) << "a press takes the focus";
    EXPECT_EQ(host.manager().GetFocusControl(), b);
    host.Release();
    EXPECT_EQ(b->GetMouseState(), CKtButton::StateHover);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(host.Commands(), std::vector<int>{0x2345}) << "low word of the identifier, code 0, LPARAM 0";
}

TEST(SkinuiControlsMouse, ReleasingOutsideCancels) {
    SkinHost host;
    auto* b = host.Add<CKtButton>(3, CTRLKIND_BUTTON, 10, 10, 40, 20);
    // Covers x 100 to 139, so the move to (120, 15) is over it. Without the capture it would turn
    // to hover.
    auto* neighbour = host.Add<CKtButton>(4, CTRLKIND_BUTTON, 100, 10, 40, 20);
    host.MoveTo(20, 15);
    host.Press();
    host.MoveTo(120, 15);  // over the neighbour, still captured
    EXPECT_EQ(b->GetMouseState(), CKtButton::StatePressed) << "moves while captured change nothing";
    EXPECT_EQ(neighbour->GetMouseState(), CKtButton::StateNormal);
    host.MoveTo(200, 200);
    host.Release();
    EXPECT_EQ(b->GetMouseState(), CKtButton::StateNormal);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(host.Commands().empty());
}

TEST(SkinuiControlsMouse, DoubleClickGivesOneCommand) {
    SkinHost host;
    host.Add<CKtButton>(8, CTRLKIND_BUTTON, 10, 10, 40, 20);
    host.MoveTo(20, 15);
    host.Press();
    host.Release();
    host.Press();  // arrives as WM_LBUTTONDBLCLK: ignored
    host.Release();  // finds the button hovering: no click
    EXPECT_EQ(host.Commands(), std::vector<int>{8});
}

TEST(SkinuiControlsMouse, LeavingTheWindowResetsHover) {
    // Only 100 high, which puts the later move to y 515 below the window.
    SkinHost host(200, 100);
    auto* b = host.Add<CKtButton>(1, CTRLKIND_BUTTON, 10, 10, 40, 20);
    host.MoveTo(20, 15);
    ASSERT_EQ(b->GetMouseState(), CKtButton::StateHover);
    host.MoveTo(20, 15 + 500);  // off the window: WM_MOUSELEAVE at (-99, -99)
    EXPECT_EQ(b->GetMouseState(), CKtButton::StateNormal);
}

TEST(SkinuiControlsMouse, DisabledOrHiddenControlsIgnoreTheMouse) {
    SkinHost host;
    auto* off = host.Add<CKtButton>(1, CTRLKIND_BUTTON, 10, 10, 40, 20);
    auto* hidden = host.Add<CKtButton>(2, CTRLKIND_BUTTON, 100, 10, 40, 20);
    // The second argument asks for a redraw, which this test does not need.
    off->Enable(FALSE, FALSE);
    hidden->Show(FALSE, FALSE);
    host.Click(20, 15);
    host.Click(110, 15);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(SkinuiControlsKeys, EnterClicksTheFocusedEnabledControl) {
    SkinHost host;
    auto* b = host.Add<CKtTextButton>(21, CTRLKIND_TEXTBUTTON, 10, 10, 40, 20);
    host.Key(VK_RETURN);
    EXPECT_TRUE(host.Commands().empty()) << "not focused";
    // Tab moves the focus onto the window's only control, which the first Enter lacked.
    host.Key(VK_TAB);
    host.Key(VK_RETURN);
    // Commands() hands over what has arrived since the last call, so the empty lists below are
    // about the later keys only.
    EXPECT_EQ(host.Commands(), std::vector<int>{21});
    host.Key(VK_SPACE);
    EXPECT_TRUE(host.Commands().empty()) << "only Enter";
    b->Enable(FALSE, FALSE);
    host.Key(VK_RETURN);
    EXPECT_TRUE(host.Commands().empty()) << "disabled";
    // Enabled again, so that the disabled state cannot be what stops the next Enter.
    b->Enable(TRUE, FALSE);
    b->Show(FALSE, FALSE);
    host.Key(VK_RETURN);
    EXPECT_TRUE(host.Commands().empty()) << "hidden";
}

TEST(SkinuiControlsState, EnableShowTextAndMove) {
    SkinHost host;
    auto* b = host.Add<Exposed<CKtTextButton>>(1, CTRLKIND_TEXTBUTTON, 10, 10, 40, 20);
    // Filled beforehand to show that GetText overwrites the string even when the control has no
    // text.
    CString text(L"x");
    b->GetText(text);
    EXPECT_EQ(text, CString(L"")) << "never set";

    b->SetState(CKtButton::StateHover);
    b->Enable(FALSE, TRUE);
    // Put back to hover by hand: the second Enable has to reset it although the control is
    // disabled already.
    b->SetState(CKtButton::StateHover);
    b->Enable(FALSE, TRUE);
    EXPECT_EQ(b->selfRedraws, 1) << "disabling twice redraws once";
    EXPECT_EQ(b->GetMouseState(), CKtButton::StateNormal) << "but resets the mouse state both times";

    b->SetText(L"Hello", TRUE);
    EXPECT_EQ(b->selfRedraws, 2);
    // Hiding adds no self redraw either: the count is still 2 after this call and the SetText that
    // follows.
    b->Show(FALSE, TRUE);
    b->SetText(L"Again", TRUE);
    EXPECT_EQ(b->selfRedraws, 2) << "a hidden control does not redraw";
    b->GetText(text);
    EXPECT_EQ(text, CString(L"Again"));
    b->SetText(nullptr, FALSE);
    b->GetText(text);
    EXPECT_EQ(text, CString(L""));

    RECT r{5, 6, 55, 36};
    // The copy of the background is taken while painting, so the flag must be set and the control
    // shown before PaintNow.
    b->SetKeepBackground(TRUE);
    b->Show(TRUE, FALSE);
    host.PaintNow();
    EXPECT_TRUE(b->HasSavedBackground());
    b->SetRect(&r, TRUE);
    RECT got;
    b->GetRect(&got);
    EXPECT_TRUE(got == r);
    EXPECT_FALSE(b->HasSavedBackground()) << "moving drops the copy of what was under the control";
}

TEST(SkinuiControlsState, SelfRedrawRestoresTheSavedBackground) {
    SkinHost host(120, 60);
    auto* b = host.Add<CKtTextButton>(1, CTRLKIND_TEXTBUTTON, 10, 10, 40, 20);
    b->SetKeepBackground(TRUE);
    host.PaintNow();
    // Grey 160 is the normal border, red the hover border and grey 60 (0x3C) the window behind, so
    // this one pixel tells what was drawn here last.
    EXPECT_EQ(host.ScreenPixel(10, 10), 0xFFA0A0A0u);
    host.MoveTo(20, 15);  // hover: the control redraws itself alone
    EXPECT_EQ(host.ScreenPixel(10, 10), 0xFFC80000u) << "hover border in clrText";
    b->Move(60, 10, 40, 20, TRUE);
    EXPECT_EQ(host.ScreenPixel(10, 10), 0xFF3C3C3Cu) << "the old place gets back what was under it";
    host.Pump();  // the invalidated new rectangle is repainted
    EXPECT_EQ(host.ScreenPixel(60, 10), 0xFFC80000u) << "still hovered: no mouse message came";
}

// ---- image strips ----

TEST(SkinuiControlsImage, FourFrameStripCentredOrClipped) {
    auto strip = skintest::StripBitmap(20, 20, kFrames);  // 80 x 20
    struct Case {
        int w, h, state;
        bool enabled;
        int x, y;  // a probe point
        uint32_t expected;
    };
    // A 20 x 20 frame in a 30 x 30 control starts at (30 - 20) / 2 = 5 and ends at 24, so 4 and 25
    // show the canvas. In the 40 x 10 control it spans x 10 to 29. The 10 x 10 control is smaller
    // than the frame and cuts it off after pixel 9.
    const Case cases[] = {
        {30, 30, CKtButton::StateNormal, true, 5, 5, kFrames[0]},
        {30, 30, CKtButton::StateNormal, true, 24, 24, kFrames[0]},
        {30, 30, CKtButton::StateNormal, true, 4, 5, kBack},
        {30, 30, CKtButton::StateNormal, true, 25, 24, kBack},
        {30, 30, CKtButton::StateHover, true, 15, 15, kFrames[1]},
        {30, 30, CKtButton::StatePressed, true, 5, 5, kFrames[2]},
        {30, 30, CKtButton::StateHover, false, 15, 15, kFrames[3]},
        {10, 10, CKtButton::StateNormal, true, 0, 0, kFrames[0]},
        {10, 10, CKtButton::StatePressed, true, 9, 9, kFrames[2]},
        {10, 10, CKtButton::StateNormal, true, 10, 10, kBack},
        {40, 10, CKtButton::StateNormal, true, 10, 0, kFrames[0]},  // taller: from the top, 20 wide centred
        {40, 10, CKtButton::StateNormal, true, 9, 5, kBack},
        {30, 30, 3, true, 15, 15, kBack},  // an edit field's own state: no image
    };
    for (const Case& c : cases) {
        Exposed<CKtButton> b;
        b.SetImage(strip.get());
        b.Move(0, 0, c.w, c.h, FALSE);
        b.SetState(c.state);
        b.Enable(c.enabled ? TRUE : FALSE, FALSE);
        // Set a second time because disabling resets the mouse state to normal. Without it the
        // disabled hover case would not show that the fourth frame wins over the hover frame.
        b.SetState(c.state);
        auto pic = Compose(b, 50, 50, kBack);
        EXPECT_EQ(Px(*pic, c.x, c.y), c.expected) << c.w << "x" << c.h << " state " << c.state << " at " << c.x
                                                  << "," << c.y;
    }
}

TEST(SkinuiControlsImage, TwoAndOneFrameStripsStretch) {
    auto two = skintest::StripBitmap(10, 10, {kFrames[0], kFrames[1]});
    auto one = skintest::SolidBitmap(4, 4, kFrames[2]);
    Exposed<CKtButton> b;
    // Covers x 2 to 31 and y 2 to 21. The probes at (2, 2) and (31, 21) are opposite corners, so
    // one colour at both means that the 10 x 10 frame was stretched to 30 x 20.
    b.Move(2, 2, 30, 20, FALSE);
    b.SetStateCount(2);
    b.SetImage(two.get());
    auto pic = Compose(b, 40, 30, kBack);
    EXPECT_EQ(Px(*pic, 2, 2), kFrames[0]);
    EXPECT_EQ(Px(*pic, 31, 21), kFrames[0]) << "the left half over the whole control";
    b.Enable(FALSE, FALSE);
    pic = Compose(b, 40, 30, kBack);
    EXPECT_EQ(Px(*pic, 2, 2), kFrames[1]) << "disabled: the right half";
    EXPECT_EQ(Px(*pic, 31, 21), kFrames[1]);
    EXPECT_EQ(Px(*pic, 32, 22), kBack);

    b.SetStateCount(1);
    b.SetImage(one.get());
    pic = Compose(b, 40, 30, kBack);
    EXPECT_EQ(Px(*pic, 31, 21), kFrames[2]);
    // The image is still set; the state count alone keeps it from being drawn.
    b.SetStateCount(3);
    pic = Compose(b, 40, 30, kBack);
    EXPECT_EQ(Px(*pic, 15, 10), kBack) << "other state counts draw no image";
}

TEST(SkinuiControlsImage, LoadImageKeepsAnArgbCopy) {
    skintest::ProgramSubfolder dir;
    dir.WritePng("strip.png", 80, 20, 0xFF123456);
    CKtButton b;
    std::string path = dir.Path("strip.png");
    b.LoadImage(std::wstring(path.begin(), path.end()).c_str());
    ASSERT_NE(b.GetImage(), nullptr);
    EXPECT_EQ(b.GetImage()->GetWidth(), 80u);
    EXPECT_EQ(b.GetImage()->GetPixelFormat(), Gdiplus::PixelFormat32bppARGB);
    // A failed load also drops the image loaded before instead of keeping it.
    b.LoadImage(L"/nonexistent/strip.png");
    EXPECT_EQ(b.GetImage(), nullptr) << "a missing file leaves no image";
    b.SetImage(nullptr);
    EXPECT_EQ(b.GetImage(), nullptr);
}

// ---- text ----

TEST(SkinuiControlsText, BaseTextColours) {
    SkinHost host;  // fonts
    // Draws the text in the given state on black and returns the strongest channels. Enable comes
    // before SetState because disabling resets the mouse state; in this order the disabled case
    // really is under the mouse.
    auto draw = [](bool enabled, int state) {
        Exposed<CKtButton> b;
        b.SetFontId(2);
        b.SetText(L"MMMM", FALSE);
        b.Move(0, 0, 80, 30, FALSE);
        b.Enable(enabled ? TRUE : FALSE, FALSE);
        b.SetState(state);
        auto pic = Compose(b, 80, 30, kBack);
        return MaxInk(*pic, 0, 0, 80, 30);
    };
    // clrText is 0xC80000, so red is 200. Hover raises red and green by 40, to 240 and 40. The
    // disabled colour is 60 + 30 = 90.
    Ink normal = draw(true, CKtButton::StateNormal);
    EXPECT_NEAR(normal.r, 200, 3);
    EXPECT_LE(normal.g, 3);
    Ink hover = draw(true, CKtButton::StateHover);
    EXPECT_NEAR(hover.r, 240, 3);
    EXPECT_NEAR(hover.g, 40, 3);
    Ink disabled = draw(false, CKtButton::StateHover);
    EXPECT_NEAR(disabled.r, 90, 3) << "disabled: clrDlgBK + 30, also under the mouse";
    EXPECT_NEAR(disabled.g, 90, 3);

    CKtButton none;
    none.SetFontId(42);
    none.SetText(L"MMMM", FALSE);
    none.Move(0, 0, 80, 30, FALSE);
    auto pic = Compose(none, 80, 30, kBack);
    EXPECT_EQ(MaxInk(*pic, 0, 0, 80, 30).r, 0) << "no font record: no text";
}

TEST(SkinuiControlsText, MeasureTextWrapsInA100By50Box) {
    SkinHost host;
    auto* b = host.Add<CKtTextButton>(1, CTRLKIND_TEXTBUTTON, 0, 0, 10, 10);
    SIZE s;
    EXPECT_EQ(b->MeasureText(&s, L"Hi"), &s);
    EXPECT_GT(s.cx, 5);
    EXPECT_LT(s.cx, 40);
    // The height of one line, needed to tell that the long text takes more than one. The limits
    // around it are loose because glyph sizes depend on the font.
    const LONG line = s.cy;
    EXPECT_GT(line, 8);
    b->MeasureText(&s, L"a rather long text that cannot fit on one line of a hundred pixels");
    EXPECT_LE(s.cx, 100);
    EXPECT_GT(s.cy, line) << "wraps";
    EXPECT_LE(s.cy, 50);
    b->MeasureText(&s, L"");
    EXPECT_EQ(s.cx, 0);
    // Font id 77 has no record, and the result is a zero size in both directions.
    b->SetFontId(77);
    b->MeasureText(&s, L"Hi");
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(s.cy, 0);
}

// ---- text button ----

TEST(SkinuiControlsTextButton, FaceBorderByState) {
    struct Case {
        bool enabled;
        int state;
        int top, bottom;  // face grey at its first and last inner rows
        uint32_t border;  // at (0, 10)
    };
    // The normal face runs from 60 + 30 = 90 at the top to 60, the pressed one is the same turned
    // over, and the disabled one is flat 60. The disabled border mixes 160 at alpha 100 into 60:
    // (160 * 100 + 60 * 155) / 255 is about 99.
    const Case cases[] = {
        {true, CKtButton::StateNormal, 90, 60, Gray(160)},
        {true, CKtButton::StateHover, 90, 60, 0xFFC80000},
        {true, CKtButton::StatePressed, 60, 90, Gray(160)},
        {false, CKtButton::StateNormal, 60, 60, Gray(99)},  // alpha 100 over the flat face
    };
    for (const Case& c : cases) {
        Exposed<CKtTextButton> b;
        // The border takes the outermost pixels, rows 0 and 19, which leaves rows 1 to 18 for the
        // face.
        b.Move(0, 0, 60, 20, FALSE);
        b.Enable(c.enabled ? TRUE : FALSE, FALSE);
        b.SetState(c.state);
        auto pic = Compose(b, 70, 30, kBack);
        EXPECT_TRUE(Near(Px(*pic, 30, 0), c.border, 2)) << "state " << c.state;
        EXPECT_TRUE(Near(Px(*pic, 0, 10), c.border, 2)) << "state " << c.state;
        EXPECT_TRUE(Near(Px(*pic, 30, 1), Gray(c.top), 4)) << "state " << c.state;
        EXPECT_TRUE(Near(Px(*pic, 30, 18), Gray(c.bottom), 4)) << "state " << c.state;
        EXPECT_EQ(Px(*pic, 60, 10), kBack) << "the border ends at width - 1";
    }
}

// ---- check box, radio button ----

TEST(SkinuiControlsCheck, BoxPlacementAndMark) {
    SkinHost host;  // fonts
    for (int height : {16, 20}) {
        // The box is 16 high and centred in the control: the offset is 0 for height 16 and 2 for
        // height 20.
        const int o = (height - 16) / 2;
        Exposed<CKtCheck> c;
        c.SetFontId(6);
        c.SetText(L"Check", FALSE);
        c.Move(0, 0, 100, height, FALSE);
        auto pic = Compose(c, 110, 30, kBack);
        EXPECT_EQ(Px(*pic, 9, o), Gray(160)) << height << ": outline top";
        EXPECT_EQ(Px(*pic, 1, o + 8), Gray(160)) << height << ": outline left at x + 1";
        // With an offset of 0 there is no row above the outline to look at.
        if (o > 0) {
            EXPECT_EQ(Px(*pic, 9, o - 1), kBack) << height;
        }
        EXPECT_EQ(Px(*pic, 8, o + 11), Gray(100)) << height << ": clrCtrlBK inside, no mark";
        c.SetCheck(1, FALSE);
        pic = Compose(c, 110, 30, kBack);
        // The box's origin: one pixel right of the control's left edge and `o` below its top. At
        // height 20 the mark is probed at (8, 12) and the plain fill at (13, 14).
        const int b = 1, t = o;
        EXPECT_EQ(Px(*pic, b + 7, t + 10), 0xFFC80000u) << height << ": inside the check mark";
        EXPECT_EQ(Px(*pic, b + 12, t + 12), Gray(100)) << height << ": outside it";
    }

    // Disabled: no box fill, outline and mark at alpha 100.
    Exposed<CKtCheck> off;
    off.SetFontId(6);
    off.SetText(L"Check", FALSE);
    off.Move(0, 0, 100, 16, FALSE);
    off.SetCheck(1, FALSE);
    off.Enable(FALSE, FALSE);
    auto pic = Compose(off, 110, 30, kBack);
    // Over black, alpha 100 scales a colour by 100 / 255: grey 160 becomes 63 and red 200 becomes
    // 78 (0x4E).
    EXPECT_TRUE(Near(Px(*pic, 9, 0), Gray(63), 2));
    EXPECT_EQ(Px(*pic, 4, 4), kBack);
    EXPECT_TRUE(Near(Px(*pic, 8, 10), 0xFF4E0000, 2));

    // Without text nothing is drawn, box included.
    CKtCheck bare;
    bare.SetFontId(6);
    bare.Move(0, 0, 100, 16, FALSE);
    pic = Compose(bare, 110, 30, kBack);
    EXPECT_EQ(Px(*pic, 9, 0), kBack);
}

TEST(SkinuiControlsCheck, RadioCircleAndDot) {
    SkinHost host;
    Exposed<CKtRadio> r;
    r.SetFontId(6);
    r.SetText(L"Radio", FALSE);
    r.Move(0, 0, 100, 19, FALSE);  // o = 3
    auto pic = Compose(r, 110, 30, kBack);
    EXPECT_EQ(Px(*pic, 7, 3 + 6), Gray(100)) << "circle filled with clrCtrlBK";
    // The outline of a circle is anti-aliased and mixes with the canvas, hence the wide tolerance.
    EXPECT_TRUE(Near(Px(*pic, 7, 3), Gray(160), 40)) << "outline at the top of the circle";
    r.SetCheck(1, FALSE);
    pic = Compose(r, 110, 30, kBack);
    // The dot is 5 x 5 around (7, 9), the point that showed the plain fill while unchecked. Column
    // 10 is the first one past it.
    for (int y = 7; y < 12; ++y)
        for (int x = 5; x < 10; ++x) EXPECT_EQ(Px(*pic, x, y), 0xFFC80000u) << x << "," << y;
    EXPECT_EQ(Px(*pic, 10, 9), Gray(100));
}

TEST(SkinuiControlsCheck, ClicksOfChecksRadiosAndTabs) {
    SkinHost host;
    auto* check = host.Add<CKtCheck>(1, CTRLKIND_CHECK, 0, 0, 80, 20, L"c");
    auto* radio = host.Add<CKtRadio>(2, CTRLKIND_RADIO, 0, 30, 80, 20, L"r");
    auto* tab = host.Add<CKtTableButton>(3, CTRLKIND_TABLEBUTTON, 0, 60, 80, 20, L"t");
    EXPECT_EQ(tab->GetFontId(), 0);

    host.Click(5, 5);
    EXPECT_EQ(check->GetCheck(), 1);
    // 600 ms is longer than the usual double click time of 500 ms. A second press within that time
    // would be ignored as a double click.
    host.Wait(600);  // not a double click
    host.Click(5, 5);
    EXPECT_EQ(check->GetCheck(), 0);
    EXPECT_EQ(host.Commands(), (std::vector<int>{1, 1}));

    host.Click(5, 35);
    EXPECT_EQ(radio->GetCheck(), 1);
    host.Wait(600);
    host.Click(5, 35);
    EXPECT_EQ(radio->GetCheck(), 1) << "a checked radio button stays checked";
    EXPECT_EQ(host.Commands(), std::vector<int>{2}) << "and sends nothing";

    host.Click(5, 65);
    EXPECT_EQ(tab->GetCheck(), 1);
    EXPECT_EQ(host.Commands(), std::vector<int>{3});

    // Enter on a focused check box clicks it too; SetCheck sends nothing.
    host.manager().SetFocusControl(check, CTRLKIND_CHECK);
    host.Key(VK_RETURN);
    EXPECT_EQ(check->GetCheck(), 1);
    check->SetCheck(0, TRUE);
    radio->SetCheck(0, TRUE);
    EXPECT_EQ(host.Commands(), std::vector<int>{1});
}

// ---- tab ----

TEST(SkinuiControlsTab, EdgesAndFaceByState) {
    const uint32_t edge = Gray(160);
    Exposed<CKtTableButton> t;
    // Columns 0 to 59 and rows 0 to 23, so probes at x 59 or y 23 read the last pixels of the tab.
    t.Move(0, 0, 60, 24, FALSE);
    auto pic = Compose(t, 70, 30, kBack);
    EXPECT_EQ(Px(*pic, 30, 23), edge) << "unchecked: bottom edge";
    EXPECT_EQ(Px(*pic, 30, 0), kBack);
    EXPECT_EQ(Px(*pic, 0, 10), kBack);

    t.SetState(CKtButton::StateHover);
    pic = Compose(t, 70, 30, kBack);
    EXPECT_EQ(Px(*pic, 30, 2), edge) << "hover: inset frame";
    EXPECT_EQ(Px(*pic, 2, 12), edge);
    EXPECT_EQ(Px(*pic, 57, 12), edge) << "right side at x + 2 + width - 5";
    t.SetState(CKtButton::StatePressed);
    pic = Compose(t, 70, 30, kBack);
    EXPECT_EQ(Px(*pic, 30, 2), Gray(130)) << "pressed: clrDlgEdge - 30";

    // Back to normal, so that the hover and pressed frames play no part in the checked look.
    t.SetState(CKtButton::StateNormal);
    t.SetCheck(1, FALSE);
    pic = Compose(t, 70, 30, kBack);
    EXPECT_EQ(Px(*pic, 30, 0), edge) << "checked: top edge";
    EXPECT_EQ(Px(*pic, 0, 23), edge) << "left edge down to y + height - 1";
    EXPECT_EQ(Px(*pic, 59, 12), edge) << "right edge at x + width - 1";
    // The gradient goes from 100 to 60 over 25 rows: row 1 is 100 - 40 / 25, about 98, and row 23
    // comes out near 63. The end value 60 is not reached because it lies past the last row.
    EXPECT_TRUE(Near(Px(*pic, 30, 1), Gray(98), 3)) << "gradient from clrCtrlBK at the top";
    EXPECT_TRUE(Near(Px(*pic, 30, 23), Gray(64), 3)) << "towards clrDlgBK at y + height + 1; no bottom edge";

    // With an image: the gradient runs clrDlgBK -> clrCtrlBK behind the
    // stretched frame; a single image is centred at its own size.
    auto dot = skintest::SolidBitmap(4, 4, 0xFF00FF00);
    t.SetImage(dot.get());
    t.SetStateCount(1);
    pic = Compose(t, 70, 30, kBack);
    // A 4 x 4 picture centred in 60 x 24 starts at (28, 10) and ends at (31, 13); these are its
    // two opposite corners.
    EXPECT_EQ(Px(*pic, 28, 10), 0xFF00FF00u);
    EXPECT_EQ(Px(*pic, 31, 13), 0xFF00FF00u);
    // Column 10 is clear of the picture and shows the gradient alone: dark near the top and light
    // near the bottom, the reverse of the checked tab without an image.
    EXPECT_TRUE(Near(Px(*pic, 10, 2), Gray(62), 3));
    EXPECT_TRUE(Near(Px(*pic, 10, 22), Gray(97), 3));
}
