// Slider geometry, mouse, keys, wheel and drawing; progress bar and static
// text drawing.

#include "SkinTestHost.h"

#include "ColorScheme.h"
#include "KtProgress.h"
#include "KtSlider.h"
#include "KtStatic.h"

#include <gtest/gtest.h>

#include <algorithm>

using skintest::Compose;
using skintest::Px;
using skintest::SkinHost;

namespace {

// Makes SetState callable from a test, so a hover state can be set without a window or mouse
// messages.
template <class T>
class Exposed : public T {
public:
    using T::SetState;
};

// Opaque black, unlike the grays the controls paint, so a pixel still equal to it was left
// untouched.
constexpr uint32_t kBack = 0xFF000000;
// The value must stay within 0 to 255, or its bits spill into the neighbouring channel. Gray(160)
// gives 0xFFA0A0A0.
uint32_t Gray(int v) { return 0xFF000000u | (v << 16) | (v << 8) | v; }

struct Change {
    CKtSlider* slider;
    LPARAM dragging;
};
// Takes the posted messages from the host, so a call reports the changes since the previous one.
// The counts in the tests below depend on this: a check that skips it leaves its messages for the
// next call.
std::vector<Change> SliderChanges(SkinHost& host) {
    std::vector<Change> out;
    for (const skintest::Posted& p : host.Take()) {
        EXPECT_NE(p.message, static_cast<UINT>(WM_COMMAND)) << "a slider posts no WM_COMMAND";
        if (p.message == UM_SLIDERCHANGED) out.push_back(Change{reinterpret_cast<CKtSlider*>(p.wParam), p.lParam});
    }
    return out;
}

}  // namespace

TEST(SkinuiSliderMouse, ClickOnTheTrackJumpsThere) {
    // 110 pixels wide, range 0..100, thumb 10: the thumb's left edge is at
    // x + 2 + r * 96, and a point maps through (p - x - 1) / 95.
    SkinHost host;
    const int x = 20, y = 10;
    auto* s = host.Add<CKtSlider>(5, CTRLKIND_SLIDER, x, y, 110, 20);
    s->SetRange(0, 100);
    s->SetPos(50, FALSE);
    // At 50 of 100 the thumb's left edge is 2 + 0.5 * 96 = 50 pixels into the control.
    EXPECT_EQ(s->GetThumbRect().left, x + 50);
    EXPECT_EQ(s->GetThumbRect().right, x + 60);
    EXPECT_EQ(s->GetThumbRect().top, y);
    EXPECT_EQ(s->GetThumbRect().bottom, y + 19);

    // The click maps to (20 - 1) / 95 = 0.2 of the range. The thumb's left edge then falls at 2 +
    // 0.2 * 96 = 21.2, cut to 21, so it lands one pixel right of the pointer and is not under it.
    host.Click(x + 20, y + 10);
    EXPECT_NEAR(s->GetPos(), 20.0, 1e-9) << "19 * 100 / 95";
    EXPECT_EQ(s->GetThumbRect().left, x + 21) << "just right of the click";
    EXPECT_FALSE(s->IsDragging());
    EXPECT_EQ(GetCapture(), nullptr) << "the thumb was not grabbed";
    EXPECT_TRUE(s->IsFocused());
    auto changes = SliderChanges(host);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].slider, s);
    EXPECT_EQ(changes[0].dragging, 0);

    // The left end of the track and beyond clamp to the minimum.
    host.Wait(600);
    host.Click(x + 1, y + 10);
    EXPECT_DOUBLE_EQ(s->GetPos(), 0.0);
    EXPECT_EQ(SliderChanges(host).size(), 1u);
}

TEST(SkinuiSliderMouse, DraggingTheThumb) {
    SkinHost host;
    const int x = 20, y = 10;
    auto* s = host.Add<CKtSlider>(5, CTRLKIND_SLIDER, x, y, 110, 20);
    s->SetPos(20, FALSE);  // thumb at x + 21 .. x + 31
    // The pointer takes the thumb 4 pixels from its left edge (25 - 21). That offset is kept for
    // the whole drag, so x + 60 below gives 55 / 95 of the range, about 57.9.
    host.MoveTo(x + 25, y + 5);
    host.Press();
    EXPECT_TRUE(s->IsDragging());
    EXPECT_EQ(GetCapture(), host.hwnd());
    EXPECT_DOUBLE_EQ(s->GetPos(), 20.0) << "grabbing does not move it";
    host.MoveTo(x + 60, y + 5);
    EXPECT_NEAR(s->GetPos(), 100.0 * (60 - 1 - 4) / 95, 1e-9) << "follows with the grab offset";
    host.MoveTo(x + 300, y + 80);  // far outside: still dragging, clamped
    EXPECT_DOUBLE_EQ(s->GetPos(), 100.0);
    EXPECT_TRUE(SliderChanges(host).empty()) << "no notifications while dragging unless asked";
    host.Release();
    EXPECT_FALSE(s->IsDragging());
    EXPECT_EQ(GetCapture(), nullptr);
    // The button came up at x + 300, outside the slider, so no hover state remains. The second
    // drag ends over the slider and expects StateHover instead.
    EXPECT_EQ(s->GetMouseState(), CKtButton::StateNormal);
    auto changes = SliderChanges(host);
    ASSERT_EQ(changes.size(), 1u) << "the end of the drag";
    EXPECT_EQ(changes[0].dragging, 0);

    s->SetNotifyWhileDragging(TRUE);
    host.Wait(600);
    // The position is still 100 from the first drag, which puts the thumb's left edge at 2 + 96 =
    // 98 and the grab offset at 2.
    host.MoveTo(x + 100, y + 5);  // the thumb is at x + 98 .. x + 108
    host.Press();
    host.MoveTo(x + 50, y + 5);
    host.MoveTo(x + 50, y + 6);  // same value: nothing new
    host.MoveTo(x + 40, y + 5);
    host.Release();
    changes = SliderChanges(host);
    // The moves to x + 50 and x + 40 each post one message with the dragging flag set, at about
    // 49.5 and 38.9. The release posts the third with the flag clear, although the value did not
    // change again.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].dragging, 1);
    EXPECT_EQ(changes[1].dragging, 1);
    EXPECT_EQ(changes[2].dragging, 0);
    EXPECT_EQ(s->GetMouseState(), CKtButton::StateHover) << "released over the slider";
}

// The step scales with the range: 600 to 1000 spans 400, so one key press or wheel notch moves the
// position by 4.
TEST(SkinuiSliderKeys, ArrowsAndWheelStepByAHundredth) {
    SkinHost host;
    auto* s = host.Add<CKtSlider>(5, CTRLKIND_SLIDER, 20, 10, 110, 20);
    s->SetRange(600, 1000);
    s->SetPos(800, FALSE);
    host.Key(VK_RIGHT);
    EXPECT_DOUBLE_EQ(s->GetPos(), 800) << "not focused";
    host.manager().SetFocusControl(s, CTRLKIND_SLIDER);
    host.Key(VK_RIGHT);
    EXPECT_DOUBLE_EQ(s->GetPos(), 804);
    host.Key(VK_LEFT);
    host.Key(VK_LEFT);
    EXPECT_DOUBLE_EQ(s->GetPos(), 796);
    // One step right and two left. The first key press, sent before the slider had the focus,
    // posted nothing.
    EXPECT_EQ(SliderChanges(host).size(), 3u);

    // The message goes straight to the slider, because the return value, which says whether the
    // key was taken, is what is checked here.
    MSG key;
    key.message = WM_KEYDOWN;
    key.wParam = 'A';
    EXPECT_TRUE(s->OnKeyMessage(&key)) << "a focused slider takes every key";
    s->SetPos(1000, FALSE);
    key.wParam = VK_RIGHT;
    EXPECT_TRUE(s->OnKeyMessage(&key)) << "at the maximum";
    EXPECT_DOUBLE_EQ(s->GetPos(), 1000);
    EXPECT_TRUE(SliderChanges(host).empty()) << "no change, no message";
    key.message = WM_KEYUP;
    EXPECT_FALSE(s->OnKeyMessage(&key));

    // The pointer is outside the slider, which covers x 20 to 130 and y 10 to 30, while the slider
    // still has the focus set above.
    host.MoveTo(150, 150);  // the wheel turns where the pointer is
    host.Wheel(120);  // away from the user
    EXPECT_DOUBLE_EQ(s->GetPos(), 996);
    host.Wheel(-120);
    host.Wheel(-120);
    EXPECT_DOUBLE_EQ(s->GetPos(), 1000);
    // The three notches go 1000 to 996, back to 1000, and then nowhere, so only two of them post a
    // change.
    EXPECT_EQ(SliderChanges(host).size(), 2u);
    s->Enable(FALSE, FALSE);
    EXPECT_FALSE(s->OnMouseWheel(0, -120, 0, 0));
    EXPECT_FALSE(s->OnKeyMessage(&key));
}

TEST(SkinuiSliderValues, RangeAndPosition) {
    CKtSlider s;
    s.SetPos(250, FALSE);
    EXPECT_DOUBLE_EQ(s.GetPos(), 100) << "beyond the maximum: the maximum";
    s.SetPos(-3, FALSE);
    EXPECT_DOUBLE_EQ(s.GetPos(), 0);
    // The position is 0 at this point, so the request differs from it by only 0.000001.
    s.SetPos(0.000001, FALSE);
    EXPECT_DOUBLE_EQ(s.GetPos(), 0) << "changes below 0.00001 are ignored";
    // The minimum must be below the maximum. Both an empty and a reversed range are ignored, and
    // the default 0 to 100 stays in force.
    s.SetRange(5, 5);
    s.SetRange(9, 2);
    EXPECT_DOUBLE_EQ(s.GetMin(), 0);
    EXPECT_DOUBLE_EQ(s.GetMax(), 100);
    s.SetPos(40, FALSE);
    s.SetRange(0, 10);
    // The position can therefore lie outside a newly set range until the next SetPos clamps it.
    EXPECT_DOUBLE_EQ(s.GetPos(), 40) << "SetRange does not move the position";

    CKtProgress p;
    p.SetRange(10, 20);
    p.SetPos(25, FALSE);
    EXPECT_DOUBLE_EQ(p.GetPos(), 20);
    // The progress bar also ignores an empty range, so the earlier 10 to 20 survives.
    p.SetRange(3, 3);
    EXPECT_DOUBLE_EQ(p.GetMin(), 10);
}

TEST(SkinuiSliderDrawing, TrackFillAndThumb) {
    Exposed<CKtSlider> s;
    s.Move(0, 0, 110, 20, FALSE);
    s.SetPos(50, FALSE);
    // At position 50 the thumb covers x 50 to 60, so x 10 probes the filled part, x 90 the empty
    // track and x 55 the thumb itself.
    auto pic = Compose(s, 120, 30, kBack);
    EXPECT_EQ(Px(*pic, 2, 6), Gray(160)) << "track outline from (x + 2, y + 6)";
    EXPECT_EQ(Px(*pic, 95, 6), Gray(160)) << "to x + 2 + width - 5 - thumb";
    EXPECT_EQ(Px(*pic, 2, 12), Gray(160)) << "bottom of the outline at y + 6 + height - 14";
    EXPECT_EQ(Px(*pic, 10, 9), Gray(160)) << "the part left of the thumb";
    EXPECT_EQ(Px(*pic, 90, 9), Gray(60)) << "the track right of the thumb";
    EXPECT_EQ(Px(*pic, 55, 3), Gray(60)) << "thumb face (clrDlgBK)";
    EXPECT_EQ(Px(*pic, 55, 0), Gray(160)) << "thumb outline";
    // With height 20 the middle grip line is at 19 / 2 = 9. The probes at 8 and 7 show a gap and
    // then the next line, so the lines are two rows apart.
    EXPECT_EQ(Px(*pic, 55, 9), Gray(160)) << "middle grip line at y + (height - 1) / 2";
    EXPECT_EQ(Px(*pic, 55, 8), Gray(60));
    EXPECT_EQ(Px(*pic, 55, 7), Gray(160));

    s.Enable(FALSE, FALSE);
    pic = Compose(s, 120, 30, kBack);
    // The outline blends as 160 * 100 / 255 + 60 * 155 / 255, about 99.
    EXPECT_NEAR(static_cast<int>(Px(*pic, 2, 6) & 0xFF), 99, 1) << "alpha 100 over the track";

    s.Enable(TRUE, FALSE);
    s.SetPos(0, FALSE);
    pic = Compose(s, 120, 30, kBack);
    // The thumb now covers x 2 to 12, so x 14 is the track just right of it.
    EXPECT_EQ(Px(*pic, 14, 9), Gray(60)) << "at the minimum nothing is filled";

    s.SetThumbOnHover(TRUE);
    pic = Compose(s, 120, 30, kBack);
    // The track outline starts at y 6, so at y 0 only the thumb could have covered the background.
    EXPECT_EQ(Px(*pic, 5, 0), kBack) << "thumb hidden while the mouse is away";
    s.SetState(CKtButton::StateHover);
    pic = Compose(s, 120, 30, kBack);
    EXPECT_EQ(Px(*pic, 5, 0), Gray(160)) << "shown while the mouse is over it";
}

TEST(SkinuiSliderDrawing, ThumbFollowsHoverOnScreen) {
    SkinHost host(200, 60);
    auto* s = host.Add<CKtSlider>(5, CTRLKIND_SLIDER, 20, 10, 110, 20);
    s->SetThumbOnHover(TRUE);
    host.PaintNow();
    // The point is on the thumb's top edge, 5 pixels into the control. With the thumb hidden it
    // shows the host's background. The moves below need no PaintNow call for the screen to change.
    EXPECT_EQ(host.ScreenPixel(25, 10), Gray(60));
    host.MoveTo(100, 15);
    EXPECT_EQ(host.ScreenPixel(25, 10), Gray(160)) << "the mouse entered: thumb drawn";
    host.MoveTo(180, 50);
    EXPECT_EQ(host.ScreenPixel(25, 10), Gray(60)) << "it left: thumb gone";
}

// The bar lies inside a 2 pixel margin, so a width of 100 leaves 96 pixels to fill. Position 50
// fills 48 of them, x 2 to 49, which is why x 49 and x 50 expect different colours.
TEST(SkinuiSliderProgress, BarWidthAndColours) {
    struct Case {
        double pos;
        bool enabled;
        int h;
        int probeX;
        uint32_t expected;  // at (probeX, 2)
    };
    const Case cases[] = {
        {0, true, 20, 3, Gray(60)},     // at the minimum: no bar
        {100, true, 20, 2, Gray(155)},  // full: from x + 2 ...
        {100, true, 20, 97, Gray(155)}, // ... to x + 2 + width - 4 - 1
        {100, true, 20, 98, Gray(60)},
        {50, true, 20, 49, Gray(155)},
        {50, true, 20, 50, Gray(60)},
        {100, false, 20, 50, Gray(86)},  // disabled edge colour clrDlgBK + 30
        {100, true, 8, 50, Gray(160)},   // low bars run to clrDlgEdge
    };
    for (const Case& c : cases) {
        CKtProgress p;
        p.Move(0, 0, 100, c.h, FALSE);
        p.SetPos(c.pos, FALSE);
        p.Enable(c.enabled ? TRUE : FALSE, FALSE);
        auto pic = Compose(p, 110, 30, kBack);
        uint32_t got = Px(*pic, c.probeX, 2);
        // The colours are grays, so comparing the lowest byte is enough. The tolerance of 5 allows
        // for small differences in the bar's shade.
        EXPECT_NEAR(static_cast<int>(got & 0xFF), static_cast<int>(c.expected & 0xFF), 5)
            << "pos " << c.pos << " x " << c.probeX << " h " << c.h;
        // Row 5 lies inside even the lowest bar, which is 8 high, so one probe of the left frame
        // edge suits each case.
        EXPECT_EQ(Px(*pic, 0, 5), c.enabled ? Gray(160) : Gray(90)) << "frame";
    }
}

TEST(SkinuiSliderStatic, TextAtTheTopNeverReactsDisabledAlpha) {
    SkinHost host;
    auto* label = host.Add<CKtStatic>(48, CTRLKIND_STATIC, 0, 0, 120, 60, L"MMMM");
    EXPECT_EQ(label->GetFontId(), 6);
    EXPECT_EQ(label->GetTextAlign(), CKtButton::AlignLeft);
    auto pic = Compose(*label, 130, 70, kBack);
    int top = -1, left = -1, maxRed = 0;
    // The break leaves only the inner loop; the test of top in the outer condition ends the scan
    // at the first row with ink. The column scan below works the same way with left.
    for (int y = 0; y < 60 && top < 0; ++y)
        for (int x = 0; x < 120; ++x)
            if (Px(*pic, x, y) != kBack) {
                top = y;
                break;
            }
    for (int x = 0; x < 120 && left < 0; ++x)
        for (int y = 0; y < 60; ++y)
            if (Px(*pic, x, y) != kBack) {
                left = x;
                break;
            }
    // Smoothed glyph edges mix the text colour with the black background, so only the brightest
    // pixel shows the text colour itself.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) maxRed = std::max(maxRed, static_cast<int>((Px(*pic, x, y) >> 16) & 0xFF));
    EXPECT_GE(top, 0);
    EXPECT_LT(top, 8) << "the text starts at the top";
    EXPECT_LT(left, 6) << "left-aligned";
    EXPECT_NEAR(maxRed, 200, 3);

    label->Enable(FALSE, FALSE);
    pic = Compose(*label, 130, 70, kBack);
    maxRed = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) maxRed = std::max(maxRed, static_cast<int>((Px(*pic, x, y) >> 16) & 0xFF));
    // Over black this is 200 * 100 / 255, which integer division makes 78.
    EXPECT_NEAR(maxRed, 200 * 100 / 255, 3) << "disabled: clrText at alpha 100";

    label->Enable(TRUE, FALSE);
    label->SetTooltip(L"tip");
    host.Click(10, 10);
    EXPECT_TRUE(host.Commands().empty());
    EXPECT_EQ(host.manager().GetFocusControl(), nullptr) << "a click never focuses a static";
    EXPECT_EQ(label->GetToolTipWnd(), nullptr) << "nor shows its tooltip";
}

TEST(SkinuiSliderStatic, HiddenStaticWipesItselfOnRedraw) {
    SkinHost host(140, 60);
    auto* label = host.Add<CKtStatic>(1, CTRLKIND_STATIC, 0, 0, 120, 40, L"MMMMMMMM");
    auto* hiddenSlider = host.Add<CKtSlider>(2, CTRLKIND_SLIDER, 0, 40, 120, 20);
    host.PaintNow();
    int inked = 0;
    // Counts the pixels of row 10 that differ from the host's background. The row must cross the
    // text, or the check after hiding would prove nothing.
    for (int x = 0; x < 120; ++x) inked += host.ScreenPixel(x, 10) != Gray(60);
    ASSERT_GT(inked, 0);
    label->Show(FALSE, FALSE);
    // With null arguments the control redraws itself on the window instead of drawing into a given
    // picture.
    label->Draw(nullptr, nullptr);
    inked = 0;
    for (int x = 0; x < 120; ++x) inked += host.ScreenPixel(x, 10) != Gray(60);
    EXPECT_EQ(inked, 0) << "the self-redraw of a hidden static paints its background only";

    hiddenSlider->Show(FALSE, FALSE);
    hiddenSlider->Draw(nullptr, nullptr);
    // This is the track outline's corner, at x + 2 and y + 6 of a slider placed at (0, 40). It
    // survives from the first PaintNow because, unlike the static, the hidden slider does not
    // paint over its old picture.
    EXPECT_EQ(host.ScreenPixel(2, 46), Gray(160)) << "a hidden slider draws nothing at all";
}
