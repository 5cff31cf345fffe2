// The image tip window: a translucent tool popup showing a picture squeezed
// into it with an orange frame, or an orange box.

#include "ComboTestHost.h"

#include "ColorScheme.h"
#include "KtImageTipWnd.h"
#include "TempDir.h"

#include <cairo.h>
#include <gtest/gtest.h>

using combotest::Host;

namespace {

// GetValue returns 0xAARRGGBB, so the leading FF makes each comparison with this value demand full
// opacity as well as the colour: EC, 8F and 09 are 236, 143 and 9.
constexpr uint32_t kOrange = 0xFFEC8F09;  // RGB(236, 143, 9)

uint32_t Px(Gdiplus::Bitmap& b, int x, int y) {
    Gdiplus::Color c;
    b.GetPixel(x, y, &c);
    return c.GetValue();
}

// Paints into a new memory bitmap on each call, so no pixel of an earlier state can pass for a
// fresh one. The tip need not be visible for this.
std::unique_ptr<Gdiplus::Bitmap> DrawTip(CKtImageTipWnd& tip, int w, int h) {
    auto bmp = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(bmp.get());
    tip.DrawTip(&g, w, h);
    return bmp;
}

TEST(CombosImageTip, IsATranslucentToolPopupShownWithoutActivation) {
    Host host;
    CKtImageTipWnd tip;
    ASSERT_TRUE(tip.Create(host.hwnd()));
    EXPECT_TRUE(tip.GetExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(tip.GetExStyle() & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(tip.GetSafeHwnd(), &key, &alpha, &flags));
    // 180 of 255 is about 71 percent opaque.
    EXPECT_EQ(alpha, 180);
    EXPECT_TRUE(flags & LWA_ALPHA);
    tip.MoveWindow(300, 300, 40, 40, TRUE);
    tip.ShowWindow(SW_SHOWNOACTIVATE);
    Host::Pump();
    EXPECT_TRUE(tip.IsWindowVisible());
    // The host must still be the active window, which SW_SHOW in place of SW_SHOWNOACTIVATE would
    // change.
    EXPECT_EQ(GetActiveWindow(), host.hwnd());
    tip.DestroyWindow();
}

TEST(CombosImageTip, APictureIsSqueezedIntoTheTipWithAnOrangeFrame) {
    testsupport::TempDir dir;
    // 200 x 100: left half red, right half blue.
    const std::string path = dir / "wide.png";
    {
        CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, 200, 100);
        CairoPtr cr = MakeCairo(s.get());
        cairo_set_source_rgb(cr.get(), 1, 0, 0);
        cairo_rectangle(cr.get(), 0, 0, 100, 100);
        cairo_fill(cr.get());
        cairo_set_source_rgb(cr.get(), 0, 0, 1);
        cairo_rectangle(cr.get(), 100, 0, 100, 100);
        cairo_fill(cr.get());
        // The context is released first, so that it has finished with the surface when the PNG is
        // written.
        cr.reset();
        cairo_surface_write_to_png(s.get(), path.c_str());
    }
    Host host;
    CKtImageTipWnd tip;
    ASSERT_TRUE(tip.Create(host.hwnd()));
    tip.SetImagePath(CString(path.c_str()));
    auto bmp = DrawTip(tip, 40, 40);
    EXPECT_EQ(Px(*bmp, 0, 0), kOrange) << "frame";
    EXPECT_EQ(Px(*bmp, 39, 39), kOrange);
    // 200 x 100 becomes 40 x 40, a factor of 5 across and 2.5 down, so the proportions are not
    // kept. Column 10 shows source column 50 (red) and column 30 shows 150 (blue).
    EXPECT_EQ(Px(*bmp, 10, 20), 0xFFFF0000u) << "the left half fills the left 20 pixels";
    EXPECT_EQ(Px(*bmp, 30, 20), 0xFF0000FFu);

    tip.SetImagePath(CString((dir / "missing.png").c_str()));
    bmp = DrawTip(tip, 40, 40);
    // A COLORREF holds red in its lowest byte while ARGB holds blue there, so the channels are
    // taken apart and put back in the other order.
    EXPECT_EQ(Px(*bmp, 20, 20), 0xFF000000u | (GetRValue(clrCtrlBK) << 16) | (GetGValue(clrCtrlBK) << 8) |
                                    GetBValue(clrCtrlBK))
        << "an unreadable picture leaves an empty framed box";
    EXPECT_EQ(Px(*bmp, 0, 20), kOrange);
    tip.DestroyWindow();
}

TEST(CombosImageTip, WithoutPictureItIsAnOrangeBoxFramedOnlyWithACaption) {
    Host host;
    CKtImageTipWnd tip;
    ASSERT_TRUE(tip.Create(host.hwnd()));
    auto bmp = DrawTip(tip, 40, 40);
    EXPECT_EQ(Px(*bmp, 0, 0), kOrange);
    EXPECT_EQ(Px(*bmp, 20, 20), kOrange);
    tip.SetWindowText(L"Hi");
    bmp = DrawTip(tip, 40, 40);
    const uint32_t text = 0xFF000000u | (GetRValue(clrText) << 16) | (GetGValue(clrText) << 8) | GetBValue(clrText);
    EXPECT_EQ(Px(*bmp, 0, 0), text) << "a clrText frame around a caption";
    // The middle of the right edge shows that the frame runs along the side and is not just a
    // corner pixel.
    EXPECT_EQ(Px(*bmp, 39, 20), text);
    tip.DestroyWindow();
}

}  // namespace
