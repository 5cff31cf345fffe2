// The floating area window on the in-memory backend: the size label's
// placement, size, look and showing without activation; the area frame's
// corner-mark shape, colour and click-through.

#include "KtToolTipCtrl.h"

#include "ColorScheme.h"
#include "backend/MemoryBackend.h"
#include "core/WindowCore.h"
#include "core/WindowObject.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The first call installs the in-memory backend and later calls return the same one, so windows
// and screen settings outlive a single test. That is why the fixture sets the sizes again and
// removes its desk each time.
ktwin::MemoryBackend& Mem() {
    static ktwin::MemoryBackend& b = ktwin::UseMemoryBackend();
    return b;
}

// Drops the top byte, so pixels compare by colour alone.
uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFF; }

// `top` at constant alpha 200 over `below`, per channel.
uint32_t Blend200(COLORREF top, uint32_t below) {
    // The weights 200 and 55 add up to 255, and the 127 rounds to the nearest value. A channel of
    // 255 over 0 gives 51127 / 255 = 200; a channel of 0 over 255 gives 14152 / 255 = 55.
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        // COLORREF is 0x00BBGGRR, screen pixels 0xRRGGBB.
        int c = shift == 16 ? GetRValue(top) : shift == 8 ? GetGValue(top) : GetBValue(top);
        int b = static_cast<int>((below >> shift) & 0xFF);
        out |= static_cast<uint32_t>((c * 200 + b * 55 + 127) / 255) << shift;
    }
    return out;
}

// Compares channel by channel, because a difference of one in red would be 65536 if the packed
// values were subtracted. The tolerance leaves room for a blend that rounds differently from
// Blend200. The top byte is not looked at.
bool Near(uint32_t a, uint32_t b, int tol = 3) {
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tol)
            return false;
    return true;
}

class RegionToolTip : public ::testing::Test {
protected:
    void SetUp() override {
        Mem().SetScreenSize(1920, 1080);
        Mem().SetWorkArea(RECT{0, 0, 1920, 1080});
        ResetColorScheme();
        // A window of another program below everything, so pixels and
        // clicks that pass through land somewhere known.
        m_desk = Mem().AddForeignWindow(L"desk", RECT{0, 0, 1920, 1080});
        // Sampled while no test window covers the desk. The tests use this one colour as the lower
        // layer wherever they look, so it has to be read before they create anything.
        m_deskColor = Rgb(Mem().Pixel(500, 500));
    }
    void TearDown() override {
        // Messages still queued by the test's windows are handled here, while the desk exists, and
        // do not run into the next test.
        ktwin::PumpPendingMessages();
        Mem().RemoveForeignWindow(m_desk);
    }
    // Returns a snapshot, so call it again after every change. The handle is looked up among the
    // live top-level windows before its record is used; one that is not found gives a
    // default-constructed state.
    static ktwin::MemoryBackend::SurfaceState State(HWND h) {
        ktwin::MemoryBackend::SurfaceState st;
        for (HWND t : ktwin::WindowCore::Get().TopLevels())
            if (t == h) Mem().State(ktwin::Rec(t)->native, &st);
        return st;
    }
    ktwin::NativeId m_desk = 0;
    uint32_t m_deskColor = 0;
};

}  // namespace

TEST_F(RegionToolTip, LabelPlacementKeepsItOnScreen) {
    const SIZE screen{1920, 1080};
    struct Case {
        int x, y;
        SIZE size;
        POINT expected;
    };
    // The two axes have different limits. Horizontally the largest left is 1920 - 66 + 1 = 1855,
    // so the right edge may reach 1921; vertically the largest top is 1080 - 20 = 1060, with no
    // extra pixel.
    const Case cases[] = {
        {1900, 300, {66, 20}, {1855, 300}},   // text 60 wide + 6: right edge one past the screen
        {1855, 300, {66, 20}, {1855, 300}},   // exactly at the limit: left alone
        {-40, -7, {66, 20}, {0, 0}},          // negative: 0
        {100, 1070, {66, 20}, {100, 1060}},   // bottom edge on the screen's bottom
        {100, 1060, {66, 20}, {100, 1060}},
    };
    for (const Case& c : cases) {
        POINT p = CKtToolTipCtrl::ClampLabel(c.x, c.y, c.size, screen);
        EXPECT_EQ(p.x, c.expected.x) << "asked for " << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.expected.y) << "asked for " << c.x << "," << c.y;
    }
}

TEST_F(RegionToolTip, LabelIsSizedToItsTextAndShownWithoutActivation) {
    HWND owner = CreateWindowExW(0, L"#32770", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    // The owner must be the active window before the label appears, or the later check that the
    // activation stayed put would prove nothing.
    SetActiveWindow(owner);
    {
        // The label lives in an inner scope so that it is gone before its owner is destroyed at
        // the end of the test.
        CKtToolTipCtrl label;
        ASSERT_TRUE(label.Create(CWnd::FromHandle(owner)));
        EXPECT_FALSE(label.IsWindowVisible()) << "hidden until the first label";
        EXPECT_TRUE(label.GetExStyle() & WS_EX_TOPMOST);
        EXPECT_TRUE(label.GetExStyle() & WS_EX_TOOLWINDOW);

        label.ShowLabel(nullptr, 10, 10);
        EXPECT_FALSE(label.IsWindowVisible()) << "no text: nothing happens";

        label.ShowLabel(L"200 x 150", 510, 420);
        ktwin::PumpPendingMessages();
        ASSERT_TRUE(label.IsWindowVisible());
        EXPECT_EQ(label.GetText(), CString(L"200 x 150"));
        EXPECT_EQ(GetActiveWindow(), owner) << "the label never takes the activation";

        // The label font's extent plus 6 x 4.
        HDC dc = GetDC(label);
        // Measuring the same nine characters on the label's own DC makes the expected size follow
        // the font actually found, instead of fixed numbers.
        LOGFONTW lf;
        lf.lfHeight = 14;
        wcscpy(lf.lfFaceName, L"Arial");
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE ext{};
        GetTextExtentPoint32W(dc, L"200 x 150", 9, &ext);
        // The old font goes back first, because a font must not be deleted while it is selected
        // into a DC.
        SelectObject(dc, old);
        DeleteObject(font);
        ReleaseDC(label, dc);
        RECT r;
        label.GetWindowRect(&r);
        EXPECT_EQ(r.left, 510);
        EXPECT_EQ(r.top, 420);
        EXPECT_EQ(r.right - r.left, ext.cx + 6);
        EXPECT_EQ(r.bottom - r.top, ext.cy + 4);

        auto st = State(label);
        EXPECT_TRUE(st.mapped);
        EXPECT_TRUE(st.topmost);
        EXPECT_EQ(st.opacity, 200);
        EXPECT_NE(st.owner, 0u) << "owned by the overlay";
        EXPECT_TRUE(st.shaped) << "rounded-rectangle region";

        // Look: clrDlgBK inside, clrDlgEdge lines at the top row and at the
        // column W - 2 (not W - 1), text in clrText somewhere in the box.
        const int w = r.right - r.left, h = r.bottom - r.top;
        // The bottom edge line runs at row h - 2, so the last row below it shows the background.
        // The edge samples that follow are taken at mid-side, away from the rounded corners.
        EXPECT_TRUE(Near(Rgb(Mem().Pixel(r.left + 1, r.top + h - 1)), Blend200(clrDlgBK, m_deskColor)));
        EXPECT_TRUE(Near(Rgb(Mem().Pixel(r.left + w / 2, r.top)), Blend200(clrDlgEdge, m_deskColor)));
        EXPECT_TRUE(Near(Rgb(Mem().Pixel(r.left + w - 2, r.top + h / 2)), Blend200(clrDlgEdge, m_deskColor)));
        EXPECT_TRUE(Near(Rgb(Mem().Pixel(r.left + w - 1, r.top + h / 2)), Blend200(clrDlgBK, m_deskColor)));
        EXPECT_TRUE(Near(Rgb(Mem().Pixel(r.left + w / 2, r.top + h - 2)), Blend200(clrDlgEdge, m_deskColor)));
        EXPECT_TRUE(Near(Rgb(Mem().Pixel(r.left, r.top + h / 2)), Blend200(clrDlgEdge, m_deskColor)));
        bool textSeen = false;
        // The exclusive bounds leave out the edge lines at row h - 2 and column w - 2, and the
        // scan starts past the top and left ones. Otherwise an edge pixel would pass for text.
        for (int y = r.top + 1; y < r.bottom - 2 && !textSeen; ++y)
            for (int x = r.left + 1; x < r.right - 2 && !textSeen; ++x)
                textSeen = Rgb(Mem().Pixel(x, y)) != Rgb(Mem().Pixel(r.left + 1, r.top + h - 1));
        EXPECT_TRUE(textSeen);

        // Again while visible: moved and resized, never hidden in between.
        const int presentsBefore = st.presents;
        // Both coordinates are past their limits and the text is shorter, so the clamp has to work
        // with the new size, not with that of the first label.
        label.ShowLabel(L"1 x 1", 1919, 2000);
        ktwin::PumpPendingMessages();
        EXPECT_TRUE(label.IsWindowVisible());
        label.GetWindowRect(&r);
        EXPECT_EQ(r.right, 1921) << "right edge one past the screen";
        EXPECT_EQ(r.bottom, 1080);
        EXPECT_GT(State(label).presents, presentsBefore) << "redrawn";
        EXPECT_TRUE(State(label).mapped);
    }
    DestroyWindow(owner);
}

TEST_F(RegionToolTip, AreaFrameIsFourCornerMarksThatLetClicksThrough) {
    CKtToolTipCtrl frame;
    ASSERT_TRUE(frame.CreateAreaFrame(RGB(255, 0, 0)));
    EXPECT_FALSE(frame.IsWindowVisible());
    // The window is 404 x 304 with its origin at (98, 198); the probes below add that origin to
    // turn local points into screen points.
    frame.PlaceAt(RECT{98, 198, 98 + 404, 198 + 304});
    EXPECT_FALSE(frame.IsWindowVisible()) << "placing does not show";
    frame.ShowNoActivate();
    ktwin::PumpPendingMessages();
    ASSERT_TRUE(frame.IsWindowVisible());
    auto st = State(frame);
    ASSERT_TRUE(st.mapped);
    EXPECT_EQ(st.opacity, 200);
    EXPECT_TRUE(st.topmost);
    // The corner pixel belongs to a mark, so this is the frame's surface. Were it the desk's, the
    // probes expected outside would fail, since the desk lies under them too.
    const ktwin::NativeId id = Mem().SurfaceAt(98, 198);
    ASSERT_NE(id, 0u);

    // Window-local points and whether they belong to the window.
    const int W = 404, H = 304;
    struct Probe {
        int x, y;
        bool inside;
    };
    // Each mark is an L with arms 20 long and 2 thick. On the right, W - 20 = 384 is the first
    // column inside and 383 is outside; (2, 2) is already past both arms.
    const Probe probes[] = {
        {0, 0, true},        {19, 0, true},       {20, 0, false},      {0, 19, true},      {0, 20, false},
        {1, 1, true},        {2, 2, false},       {1, 19, true},       {19, 1, true},      {2, 19, false},
        {W - 1, 0, true},    {W - 20, 1, true},   {W - 21, 1, false},  {W - 2, 19, true},  {W - 3, 19, false},
        {0, H - 1, true},    {19, H - 2, true},   {1, H - 20, true},   {1, H - 21, false},
        {W - 1, H - 1, true}, {W - 20, H - 1, true}, {W - 1, H - 20, true}, {W - 21, H - 1, false},
        {W / 2, 0, false},   {W / 2, H - 1, false}, {0, H / 2, false}, {W - 1, H / 2, false},
        {W / 2, H / 2, false},
    };
    // Each point is checked twice: which surface a click would reach, and what colour is on the
    // screen. A frame that only looked empty in the middle would fail the first check.
    for (const Probe& p : probes) {
        const int sx = 98 + p.x, sy = 198 + p.y;
        EXPECT_EQ(Mem().SurfaceAt(sx, sy) == id, p.inside) << "local " << p.x << "," << p.y;
        const uint32_t expected = p.inside ? Blend200(RGB(255, 0, 0), m_deskColor) : m_deskColor;
        EXPECT_TRUE(Near(Rgb(Mem().Pixel(sx, sy)), expected)) << "local " << p.x << "," << p.y;
    }
    // Exactly four marks of 2 x 20 + 18 x 2 pixels each.
    int area = 0;
    // One mark is a 2 x 20 arm plus the remaining 18 x 2 of the other, 76 pixels, so four make
    // 304. The shared corner counts once, and overlapping rectangles would make the sum too large.
    for (const RECT& r : st.shape) area += (r.right - r.left) * (r.bottom - r.top);
    EXPECT_EQ(area, 4 * (2 * 20 + 18 * 2));

    frame.Hide();
    ktwin::PumpPendingMessages();
    EXPECT_FALSE(State(frame).mapped);
    EXPECT_NE(Mem().SurfaceAt(98, 198), id);
}

// The frame blinks around a recorded area every 500 ms, here one as large
// as the screen. Each showing must send the window system only the marks,
// not the whole picture.
TEST_F(RegionToolTip, AreaFrameBlinkPresentsOnlyItsMarks) {
    CKtToolTipCtrl frame;
    ASSERT_TRUE(frame.CreateAreaFrame(RGB(255, 0, 0)));
    const int W = 1920, H = 1080;
    const long long marks = 4 * (2 * 20 + 18 * 2);
    for (int blink = 0; blink < 3; ++blink) {
        // The pixel count is a running total, so each round takes its own difference.
        const long long before = State(frame).presentedPixels;
        frame.PlaceAt(RECT{0, 0, W, H});
        frame.ShowNoActivate();
        ktwin::PumpPendingMessages();
        ASSERT_TRUE(State(frame).mapped);
        const long long sent = State(frame).presentedPixels - before;
        EXPECT_GT(sent, 0) << "blink " << blink << ": nothing presented";
        // The limit is 2 x 304 = 608 pixels, room for sending the marks twice, against 2073600 for
        // the whole picture.
        EXPECT_LE(sent, 2 * marks) << "blink " << blink << ": more than the marks presented";
        // The mark at the bottom-right corner, on the screen, is drawn.
        EXPECT_TRUE(Near(Rgb(Mem().Pixel(1919, 1079)), Blend200(RGB(255, 0, 0), m_deskColor)));
        EXPECT_TRUE(Near(Rgb(Mem().Pixel(960, 540)), m_deskColor)) << "the middle stays clear";
        // Hiding ends the round, so that the next one tests a new showing and not a window already
        // on the screen.
        frame.Hide();
        ktwin::PumpPendingMessages();
        EXPECT_FALSE(State(frame).mapped);
    }
}
