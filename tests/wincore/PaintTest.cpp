// Painting and composition on the virtual screen: update areas, erasing,
// window DCs outside WM_PAINT, WS_CLIPCHILDREN, regions, layered windows.
#include "WinCoreFixture.h"

#include "gdi/DeviceContext.h"
#include "gdi/Gdi.h"

using namespace wintest;
using V = std::vector<std::string>;

namespace {

// Puts windows on the virtual screen, paints them with cairo or through their window procedure,
// and checks the result in two ways: Px reads a composed screen pixel as 0xRRGGBB, and Take
// returns the recorded messages and empties the log. Px takes screen coordinates, while drawing
// into a window uses that window's own. Tests usually call Pump after creating windows, so that
// the first paints are over, and Clear the log where those messages would disturb a later check.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kBlack = 0;

// Channels within one step of rounding.
::testing::AssertionResult Near(uint32_t got, uint32_t want) {
    // Compares channel by channel, because one step in green or red is a large step in the whole
    // number: 0x007F00 against 0x008000 differs by 1 in green and passes.
    for (int shift : {0, 8, 16}) {
        int a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
        if (std::abs(a - b) > 1)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

// Handler for On: paints the window red on WM_PAINT and leaves other messages to the default
// processing.
std::optional<LRESULT> PaintRed(HWND h, UINT m, WPARAM, LPARAM) {
    if (m != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    {
        // The inner block destroys the cairo context before EndPaint gives up the DC it draws on.
        CairoPtr cr = dc->NewCairo();
        cairo_set_source_rgb(cr.get(), 1, 0, 0);
        cairo_paint(cr.get());
    }
    EndPaint(h, &ps);
    return 0;
}

}  // namespace

TEST_F(WinCoreTest, PaintComesAfterPostedMessagesAndCoversTheUpdateArea) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    Pump();
    Clear();
    RECT paint{};
    On(w, [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT) return std::nullopt;
        PAINTSTRUCT ps;
        // BeginPaint also takes the update area away. Without it the window would stay invalid and
        // WM_PAINT would keep coming, although nothing is drawn here.
        BeginPaint(h, &ps);
        paint = ps.rcPaint;
        EndPaint(h, &ps);
        return 0;
    });
    // The two areas don't touch, and rcPaint is the box around both: from the smaller left and
    // top, (10, 10), to the larger right and bottom, (60, 40).
    RECT a{10, 10, 20, 20}, b{50, 30, 60, 40};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    // Posted after both invalidations and still handled before the paint. MsgName has no entry for
    // WM_APP, so it shows up in the log as 0x8000.
    PostMessageW(w, WM_APP, 0, 0);
    Pump();
    // No erase was asked for, and the posted message came first.
    EXPECT_EQ(Take({WM_APP, WM_PAINT, WM_ERASEBKGND}), (V{"w:0x8000", "w:WM_PAINT"}));
    EXPECT_EQ(paint, (RECT{10, 10, 60, 40}));

    InvalidateRect(w, nullptr, TRUE);
    // Takes back the whole pending update area, so the invalidation before it leads to no
    // WM_PAINT.
    ValidateRect(w, nullptr);
    Pump();
    EXPECT_EQ(Take({WM_PAINT}), V{});
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);  // paints now, synchronously
    EXPECT_EQ(Take({WM_PAINT}), (V{"w:WM_PAINT"}));
}

TEST_F(WinCoreTest, MovedChildIsErasedAgainAndHidingItRepaintsTheParent) {
    HWND p = Make("p", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300);
    HWND mag = Make("mag", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, p);
    Pump();
    Clear();
    // Uncovers the child's old place in the parent and exposes the child at a new one, so both are
    // erased, the parent first.
    MoveWindow(mag, 300, 200, 100, 100, TRUE);
    Pump();
    EXPECT_EQ(Take({WM_ERASEBKGND}), (V{"p:WM_ERASEBKGND", "mag:WM_ERASEBKGND"}));
    ShowWindow(mag, SW_HIDE);
    Pump();
    EXPECT_EQ(Take({WM_PAINT}), (V{"p:WM_PAINT"}));
    // A top-level moved with repaint is erased too; without repaint it is not.
    MoveWindow(p, 10, 10, 400, 300, TRUE);
    Pump();
    EXPECT_EQ(Take({WM_ERASEBKGND}), (V{"p:WM_ERASEBKGND"}));
    MoveWindow(p, 20, 20, 400, 300, FALSE);
    Pump();
    EXPECT_EQ(Take({WM_ERASEBKGND}), V{});
}

TEST_F(WinCoreTest, WindowDcDrawingReachesTheScreenAtReleaseWithoutTheLoop) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, 100, 100, 50, 50);
    Pump();
    // The window covers 100 to 149 on both axes of the screen, so (120, 120) lies inside and (99,
    // 120) just left of it.
    Fill(w, 0, 1, 0);
    EXPECT_EQ(Px(120, 120), kGreen);  // no message was pumped
    EXPECT_EQ(Px(99, 120), kBlack);
    // Hidden and zero-sized windows show nothing.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Px(100, 100), kBlack);
    // No message is pumped between shrinking and growing, so the green seen next is the earlier
    // drawing, not a new paint.
    SetWindowPos(w, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Px(120, 120), kGreen);
    ShowWindow(w, SW_HIDE);
    EXPECT_EQ(Px(120, 120), kBlack);
}

TEST_F(WinCoreTest, ClipChildrenDecidesWhetherTheParentCoversItsChildren) {
    for (bool clip : {true, false}) {
        SCOPED_TRACE(clip ? "WS_CLIPCHILDREN" : "without WS_CLIPCHILDREN");
        HWND p = Make("p", WS_POPUP | WS_VISIBLE | (clip ? static_cast<DWORD>(WS_CLIPCHILDREN) : 0u), 0, 0, 200, 100);
        HWND c = Make("c", WS_CHILD | WS_VISIBLE, 20, 20, 50, 50, p);
        // c spans x 20 to 69 and over spans 60 to 109. The shared strip holds the probe at 65; the
        // one at 100 belongs to over alone.
        HWND over = Make("over", WS_CHILD | WS_VISIBLE, 60, 20, 50, 50, p);  // created later: below c
        // Set before Pump, so that the first WM_PAINT already fills c with red.
        On(c, PaintRed);
        Pump();
        Fill(over, 0, 1, 0);
        EXPECT_EQ(Px(30, 30), kRed);
        EXPECT_EQ(Px(65, 30), kRed);   // c lies above its later sibling
        EXPECT_EQ(Px(100, 30), kGreen);
        // Drawing into the parent spares the children only with WS_CLIPCHILDREN; otherwise blue
        // replaces their red and green.
        Fill(p, 0, 0, 1);
        EXPECT_EQ(Px(5, 5), kBlue);
        EXPECT_EQ(Px(30, 30), clip ? kRed : kBlue);
        EXPECT_EQ(Px(100, 30), clip ? kGreen : kBlue);
        // Takes both children with it, so the second round starts on an empty screen.
        DestroyWindow(p);
    }
}

TEST_F(WinCoreTest, RegionHoleLetsClicksAndPixelsThrough) {
    HWND below = Make("below", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300);
    HWND frame = Make("frame", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, WS_EX_TOPMOST | WS_EX_TOOLWINDOW);
    // The rectangle minus its inside, as an XOR with a polygon.
    HRGN outer = CreateRectRgn(0, 0, 400, 300);
    POINT inner[] = {{10, 10}, {390, 10}, {390, 290}, {10, 290}};
    HRGN hole = CreatePolygonRgn(inner, 4, ALTERNATE);
    ASSERT_EQ(CombineRgn(outer, outer, hole, RGN_XOR), COMPLEXREGION);
    // Only hole is deleted here. SetWindowRgn takes over outer, which must not be used or deleted
    // afterwards.
    delete hole;
    SetWindowRgn(frame, outer, TRUE);
    Pump();
    Fill(below, 0, 0, 1);
    Fill(frame, 1, 0, 0);
    // Region coordinates count from the window's corner at (100, 100). Screen (300, 250) is (200,
    // 150), inside the hole; (105, 250) is (5, 150), on the band 10 pixels wide.
    EXPECT_EQ(Px(300, 250), kBlue);  // through the hole
    EXPECT_EQ(Px(105, 250), kRed);   // on the frame
    Clear();
    mem->Click(300, 250);
    mem->Click(105, 250);
    Pump();
    EXPECT_EQ(Take({WM_LBUTTONDOWN}), (V{"below:WM_LBUTTONDOWN", "frame:WM_LBUTTONDOWN"}));
}

TEST_F(WinCoreTest, LayeredWindowsBlendAndFadeWithoutTheLoop) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    SetWindowLongPtrW(w, GWL_EXSTYLE, GetWindowLongPtrW(w, GWL_EXSTYLE) | WS_EX_LAYERED);
    // Looked up at run time, as the callers do.
    using SetAttrs = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
    auto setAttrs = reinterpret_cast<SetAttrs>(GetProcAddress(LoadLibraryW(L"user32.dll"), "SetLayeredWindowAttributes"));
    ASSERT_TRUE(setAttrs);
    Pump();
    Fill(w, 1, 1, 1);
    // A Sleep-driven fade-out: each step reaches the screen at once.
    std::vector<uint32_t> seen;
    // The steps are 255, 170, 85 and 0. The counter is an int because it has to fall below zero to
    // end the loop. White over black makes the blue channel equal to the alpha.
    for (int a = 255; a >= 0; a -= 85) {
        setAttrs(w, 0, static_cast<BYTE>(a), LWA_ALPHA);
        seen.push_back(Px(50, 50) & 0xFF);
        Sleep(50);
    }
    ASSERT_EQ(seen.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(seen[i], 255 - 85 * i)) << i;

    // Per-pixel alpha from a source picture: a half-transparent left half.
    CairoSurfacePtr src = MakeImageSurface(CAIRO_FORMAT_ARGB32, 100, 100);
    CairoPtr cr = MakeCairo(src.get());
    cairo_rectangle(cr.get(), 0, 0, 50, 100);
    cairo_set_source_rgba(cr.get(), 0, 1, 0, 0.5);
    cairo_fill(cr.get());
    cairo_rectangle(cr.get(), 50, 0, 50, 100);
    cairo_set_source_rgba(cr.get(), 0, 1, 0, 1);
    cairo_fill(cr.get());
    // Ends drawing on the picture before mdc uses it as a source.
    cr.reset();
    DeviceContext mdc(src.get());
    POINT dst{200, 0}, zero{0, 0};
    SIZE size{100, 100};
    BLENDFUNCTION blend;
    // A constant alpha of 255 leaves the picture's own alpha as the only factor.
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    ASSERT_TRUE(UpdateLayeredWindow(w, nullptr, &dst, &size, &mdc, &zero, 0, &blend, ULW_ALPHA));
    // The window now starts at x = 200, so 225 is picture column 25, in the half-transparent part,
    // and 275 is column 75, in the opaque one. Half of 255 isn't a whole number, hence Near.
    EXPECT_TRUE(Near(Px(225, 50), 0x008000u));  // half of green over black
    EXPECT_EQ(Px(275, 50), kGreen);
    // Such a window is not asked to paint over its picture.
    Clear();
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Take({WM_PAINT}), V{});
    EXPECT_EQ(Px(275, 50), kGreen);
}

TEST_F(WinCoreTest, ClassBackgroundBrushIsPaintedOnErase) {
    WNDCLASSW wc;
    wc.lpszClassName = L"Painted";
    wc.lpfnWndProc = DefWindowProcW;
    // RGB() keeps blue in the high byte of a COLORREF, whereas the screen pixel read back has it
    // in the low byte, as in kBlue.
    wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, L"Painted", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr,
                             nullptr);
    Pump();
    EXPECT_EQ(Px(20, 20), kBlue);
    // The window has to go first, since a class can't be unregistered while a window of it exists.
    DestroyWindow(w);
    UnregisterClassW(L"Painted", nullptr);
    DeleteObject(wc.hbrBackground);
}
