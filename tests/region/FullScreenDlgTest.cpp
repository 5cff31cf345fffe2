// The region selection overlay and its magnifier on the in-memory backend:
// the frozen picture, the drag with its band (drawn and taken off exactly),
// the size label, the magnifier moving out of the way and what it shows,
// the closing rules, and the pointer grab and confinement released on every
// way out.

#include "KtFullScreenDlg.h"
#include "OrvaloResources.h"

#include "ColorScheme.h"
#include "Screen.h"
#include "backend/MemoryBackend.h"
#include "core/WindowCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

ktwin::MemoryBackend& Mem() {
    static ktwin::MemoryBackend& b = ktwin::UseMemoryBackend();
    return b;
}

constexpr int kScreenW = 1920, kScreenH = 1080;

// The desk: vertical stripes 37 pixels wide in three colours, so a pixel
// that lands in the wrong place shows.
const COLORREF kStripes[3] = {RGB(30, 60, 90), RGB(200, 120, 40), RGB(70, 160, 110)};
COLORREF DeskColor(int x) { return kStripes[(x / 37) % 3]; }
uint32_t Screen(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
// The red band pen (NOTXOR) over `below` (0xRRGGBB).
uint32_t BandOver(uint32_t below) { return ~(below ^ 0xFF0000u) & 0xFFFFFFu; }

LRESULT PlainProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        const LONG_PTR solid = GetWindowLongPtrW(h, GWLP_USERDATA);
        for (int x = 0; x < r.right; x += 37) {
            RECT band{x, 0, std::min<LONG>(x + 37, r.right), r.bottom};
            HBRUSH b = CreateSolidBrush(solid ? static_cast<COLORREF>(solid) : DeskColor(x));
            FillRect(dc, &band, b);
            DeleteObject(b);
        }
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, msg, w, l);
}

HWND PlainWindow(const RECT& r, COLORREF solid) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = L"RegionTestPlain";
        RegisterClassW(&wc);
        registered = true;
    }
    HWND h = CreateWindowExW(0, L"RegionTestPlain", L"plain", WS_POPUP, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(h, GWLP_USERDATA, static_cast<LONG_PTR>(solid));
    ShowWindow(h, SW_SHOW);
    UpdateWindow(h);
    return h;
}

// Runs steps one per 5 ms timer tick inside the overlay's modal loop. If
// the overlay is still open 100 ticks after the last step, Esc closes it
// and the run reports that.
class Script {
public:
    explicit Script(std::vector<std::function<void()>> steps) : m_steps(std::move(steps)) {}
    // Runs the overlay; false when it had to be closed by force.
    bool Run(CKtFullScreenDlg& dlg) {
        s_current = this;
        UINT_PTR id = SetTimer(nullptr, 0, 5, &Script::Tick);
        dlg.DoModal();
        KillTimer(nullptr, id);
        s_current = nullptr;
        return !m_forced;
    }

private:
    static void Tick(HWND, UINT, UINT_PTR, DWORD) {
        Script* s = s_current;
        if (!s) return;
        if (s->m_next < s->m_steps.size()) {
            s->m_steps[s->m_next++]();
        } else if (++s->m_idle == 100) {
            s->m_forced = true;
            Mem().Type(VK_ESCAPE);
        }
    }
    static inline Script* s_current = nullptr;
    std::vector<std::function<void()>> m_steps;
    size_t m_next = 0;
    int m_idle = 0;
    bool m_forced = false;
};

bool NoGrabLeft() {
    RECT r;
    return Mem().grab() == 0 && !Mem().confined(&r) && GetCapture() == nullptr;
}

class RegionOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        COrvaloResources::Register();  // the overlay's template and cursor, as the program registers them
        Mem().SetScreenSize(kScreenW, kScreenH);
        Mem().SetWorkArea(RECT{0, 0, kScreenW, kScreenH});
        ResetColorScheme();
        Mem().MovePointer(960, 700);
        m_desk = PlainWindow(RECT{0, 0, kScreenW, kScreenH}, 0);
        ktwin::PumpPendingMessages();
    }
    void TearDown() override {
        DestroyWindow(m_desk);
        ktwin::PumpPendingMessages();
    }
    HWND m_desk = nullptr;
};

}  // namespace

TEST_F(RegionOverlay, MagnifierJumpsBetweenTheCorners) {
    const SIZE screen{kScreenW, kScreenH};
    const RECT topLeft{0, 0, 210, 300};
    const RECT bottomRight{1710, 780, 1920, 1080};
    struct Case {
        RECT mag;
        POINT pt;
        bool jumps;
        POINT to;
    };
    const Case cases[] = {
        {topLeft, {229, 100}, true, {1710, 780}},    // 19 pixels right of it
        {topLeft, {230, 100}, false, {}},            // 20: far enough
        {topLeft, {100, 319}, true, {1710, 780}},    // below it
        {topLeft, {100, 320}, false, {}},
        {topLeft, {0, 0}, true, {1710, 780}},
        {bottomRight, {1690, 1000}, true, {0, 0}},   // and back (rectangles are half-open)
        {bottomRight, {1689, 1000}, false, {}},
        {bottomRight, {1800, 761}, true, {0, 0}},
        {bottomRight, {1919, 1079}, true, {0, 0}},
    };
    for (const Case& c : cases) {
        POINT to{-1, -1};
        EXPECT_EQ(CKtFullScreenDlg::MagnifierJump(c.mag, c.pt, screen, &to), c.jumps) << c.pt.x << "," << c.pt.y;
        if (c.jumps) {
            EXPECT_EQ(to.x, c.to.x) << c.pt.x << "," << c.pt.y;
            EXPECT_EQ(to.y, c.to.y) << c.pt.x << "," << c.pt.y;
        }
    }
}

TEST_F(RegionOverlay, DragShowsBandAndLabelAndReturnsTheRectangle) {
    // The caller's window, shrunk to nothing before the copy is taken: its
    // place shows the desk.
    HWND main = PlainWindow(RECT{400, 300, 1000, 800}, RGB(255, 255, 255));
    ktwin::PumpPendingMessages();
    ASSERT_EQ(Mem().Pixel(600, 500) & 0xFFFFFF, 0xFFFFFFu);
    MoveWindow(main, 0, 0, 0, 0, TRUE);
    ktwin::PumpPendingMessages();

    CairoSurfacePtr beforeShot(CaptureScreenRect(RECT{0, 0, kScreenW, kScreenH}));
    cairo_surface_t* before = beforeShot.get();
    auto beforePx = [&](int x, int y) {
        cairo_surface_flush(before);
        const unsigned char* row = cairo_image_surface_get_data(before) + y * cairo_image_surface_get_stride(before);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu;
    };
    EXPECT_EQ(beforePx(600, 500), Screen(DeskColor(600)));

    RECT result{1, 2, 3, 4};
    CKtFullScreenDlg dlg(&result);
    EXPECT_EQ(result.left, 1) << "construction leaves the result alone";

    auto onBand = [](int x, int y, POINT a, POINT b) {
        const int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        return ((x == x0 || x == x1) && y >= y0 && y <= y1) || ((y == y0 || y == y1) && x >= x0 && x <= x1);
    };
    // Every pixel of `area` equals the screen before the overlay, except
    // on the band from a to b (and in `skip`).
    auto checkArea = [&](const RECT& area, POINT a, POINT b, const RECT& skip) {
        CairoSurfacePtr nowShot(CaptureScreenRect(area));
        cairo_surface_t* now = nowShot.get();
        cairo_surface_flush(now);
        int wrong = 0, bandWrong = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                if (x >= skip.left && x < skip.right && y >= skip.top && y < skip.bottom) continue;
                const unsigned char* row =
                    cairo_image_surface_get_data(now) + (y - area.top) * cairo_image_surface_get_stride(now);
                uint32_t p = reinterpret_cast<const uint32_t*>(row)[x - area.left] & 0xFFFFFFu;
                if (onBand(x, y, a, b)) {
                    if (p != BandOver(beforePx(x, y))) ++bandWrong;
                } else if (p != beforePx(x, y)) {
                    ++wrong;
                }
            }
        EXPECT_EQ(wrong, 0) << "pixels off the band that differ from the frozen screen";
        EXPECT_EQ(bandWrong, 0) << "band pixels that are not the XOR of the frozen screen";
    };

    HWND overlay = nullptr;
    RECT labelRect{};
    CString labelText;
    bool cursorSet = false;
    Script script({
        [&] {
            overlay = dlg.GetSafeHwnd();
            // Open: the whole screen is the frozen picture, the main
            // window's place included (outside the magnifier).
            checkArea(RECT{210, 0, 1920, 1080}, POINT{-5, -5}, POINT{-5, -5}, RECT{});
            Mem().MovePointer(500, 400);
        },
        [&] {
            cursorSet = Mem().cursorShape() == ktwin::CursorShape::Custom;
            Mem().Press();
        },
        [&] { Mem().MovePointer(450, 350); },
        [&] { Mem().MovePointer(420, 300); },
        [&] {
            Mem().MovePointer(300, 250);
        },
        [&] {
            RECT lr;
            GetWindowRect(dlg.SizeLabel(), &lr);
            labelRect = lr;
            labelText = dlg.SizeLabel().GetText();
            checkArea(RECT{250, 200, 600, 480}, POINT{500, 400}, POINT{300, 250}, lr);
            EXPECT_FALSE(NoGrabLeft()) << "the pointer is held during the drag";
            RECT clip;
            ASSERT_TRUE(Mem().confined(&clip));
            EXPECT_EQ(clip.left, 0);
            EXPECT_EQ(clip.top, 0);
            EXPECT_EQ(clip.right, kScreenW + 1);
            EXPECT_EQ(clip.bottom, kScreenH + 1);
        },
        [&] { Mem().Release(); },
    });
    ASSERT_TRUE(script.Run(dlg)) << "left release closes the overlay";
    EXPECT_TRUE(cursorSet) << "cross-hair cursor";
    EXPECT_EQ(labelText, CString(L"200 x 150"));
    EXPECT_EQ(labelRect.left, 310);
    EXPECT_EQ(labelRect.top, 270);
    EXPECT_EQ(result.left, 500);
    EXPECT_EQ(result.top, 400);
    EXPECT_EQ(result.right, 300);
    EXPECT_EQ(result.bottom, 250);
    EXPECT_FALSE(IsWindow(overlay));
    EXPECT_TRUE(NoGrabLeft());
    EXPECT_EQ(dlg.FrozenImage(), nullptr) << "freed with the window";
    DestroyWindow(main);
}

TEST_F(RegionOverlay, MagnifierMovesAwayWithoutLeavingBandTrails) {
    CairoSurfacePtr beforeShot(CaptureScreenRect(RECT{0, 0, kScreenW, kScreenH}));
    cairo_surface_t* before = beforeShot.get();
    cairo_surface_flush(before);
    auto beforePx = [&](int x, int y) {
        const unsigned char* row = cairo_image_surface_get_data(before) + y * cairo_image_surface_get_stride(before);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu;
    };
    RECT result{};
    CKtFullScreenDlg dlg(&result);
    RECT magAfter{}, magBack{};
    int trail = 0;
    Script script({
        [&] { Mem().MovePointer(400, 500); },
        [&] { Mem().Press(); },
        // The band crosses the magnifier's corner before it jumps away.
        [&] { Mem().MovePointer(250, 200); },
        [&] { Mem().MovePointer(100, 150); },  // near it: it jumps to the bottom right
        [&] {
            GetWindowRect(dlg.Magnifier(), &magAfter);
            Mem().MovePointer(300, 350);  // away again
        },
        [&] {
            // Where the magnifier was, only the frozen picture (and the
            // current band) remain.
            CairoSurfacePtr nowShot(CaptureScreenRect(RECT{0, 0, 210, 300}));
            cairo_surface_t* now = nowShot.get();
            cairo_surface_flush(now);
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 210; ++x) {
                    const unsigned char* row = cairo_image_surface_get_data(now) + y * cairo_image_surface_get_stride(now);
                    if ((reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu) != beforePx(x, y)) ++trail;
                }
            Mem().MovePointer(1750, 900);  // near it at the bottom right: back to the top left
        },
        [&] {
            GetWindowRect(dlg.Magnifier(), &magBack);
            Mem().Release();
        },
    });
    ASSERT_TRUE(script.Run(dlg));
    EXPECT_EQ(magAfter.left, 1710);
    EXPECT_EQ(magAfter.top, 780);
    EXPECT_EQ(magAfter.right, 1920);
    EXPECT_EQ(magBack.left, 0);
    EXPECT_EQ(magBack.top, 0);
    EXPECT_EQ(trail, 0) << "band pixels left where the magnifier was";
    EXPECT_EQ(result.left, 400);
    EXPECT_EQ(result.right, 1750);
}

TEST_F(RegionOverlay, ClosingRulesAndThePointerIsAlwaysReleased) {
    struct Case {
        const char* name;
        std::vector<std::function<void()>> steps;
        RECT expected;
    };
    auto move = [](int x, int y) { return [x, y] { Mem().MovePointer(x, y); }; };
    auto press = [] { Mem().Press(); };
    const Case cases[] = {
        {"left release keeps", {move(500, 400), press, move(300, 250), [] { Mem().Release(); }}, {500, 400, 300, 250}},
        {"Esc during a drag", {move(500, 400), press, move(300, 250), [] { Mem().Type(VK_ESCAPE); }}, {0, 0, 0, 0}},
        {"Esc before a drag", {move(500, 400), [] { Mem().Type(VK_ESCAPE); }}, {0, 0, 0, 0}},
        {"right release during a drag",
         {move(500, 400), press, move(300, 250), [] { Mem().Press(ktwin::MouseButton::Right, MK_LBUTTON); },
          [] { Mem().Release(ktwin::MouseButton::Right, MK_LBUTTON); }},
         {0, 0, 0, 0}},
        {"click without movement", {move(500, 400), press, [] { Mem().Release(); }}, {0, 0, 0, 0}},
        {"drag back to the start", {move(500, 400), press, move(520, 410), move(500, 400), [] { Mem().Release(); }},
         {500, 400, 500, 400}},
        {"Enter during a drag keeps", {move(500, 400), press, move(600, 450), [] { Mem().Type(VK_RETURN); }},
         {500, 400, 600, 450}},
    };
    for (const Case& c : cases) {
        RECT result{};
        {
            CKtFullScreenDlg dlg(&result);
            Script script(c.steps);
            EXPECT_TRUE(script.Run(dlg)) << c.name << ": not closed";
        }
        EXPECT_EQ(result.left, c.expected.left) << c.name;
        EXPECT_EQ(result.top, c.expected.top) << c.name;
        EXPECT_EQ(result.right, c.expected.right) << c.name;
        EXPECT_EQ(result.bottom, c.expected.bottom) << c.name;
        EXPECT_TRUE(NoGrabLeft()) << c.name << ": pointer still held";
        // The left button may still be down in the Esc/Enter/right cases.
        Mem().Release();
        ktwin::PumpPendingMessages();
    }
}

TEST_F(RegionOverlay, MagnifierShowsTheZoomedPointerAreaAndItsBackground) {
    RECT result{};
    CKtFullScreenDlg dlg(&result);
    std::vector<uint32_t> column;  // zoom view column x = 7, rows 0..209
    uint32_t top = 0, bottom = 0, stripEnd = 0;
    bool stripText = false;
    uint32_t cornerZoom = 0;
    Script script({
        [&] { Mem().MovePointer(600, 500); },
        [] {},  // a timer tick or two of the magnifier
        [] {},
        [&] {
            for (int y = 0; y < 210; ++y) column.push_back(Mem().Pixel(7, y) & 0xFFFFFF);
            top = Mem().Pixel(100, 0) & 0xFFFFFF;
            bottom = Mem().Pixel(205, 297) & 0xFFFFFF;
            stripEnd = Mem().Pixel(10 + 149, 300 - 25 + 10) & 0xFFFFFF;
            for (int x = 10; x < 160 && !stripText; ++x)
                for (int y = 275; y < 295 && !stripText; ++y)
                    stripText = (Mem().Pixel(x, y) & 0xFFFFFF) == Screen(clrText);
            // The pointer at the screen's corner: it jumps away, and the
            // view's top-left quarter is outside the screen (black).
            Mem().MovePointer(0, 0);
        },
        [] {},
        [] {},
        [&] {
            cornerZoom = Mem().Pixel(1710 + 5 + 50, 780 + 5 + 50) & 0xFFFFFF;
            Mem().Type(VK_ESCAPE);
        },
    });
    ASSERT_TRUE(script.Run(dlg));
    ASSERT_EQ(column.size(), 210u);
    // Zoom column x = 7 is source column 0 (screen x 580); rows 5..204 are
    // source rows 0..39 (screen y 480..519), five pixels each; source row 20
    // carries the cross-hair (NOTXOR with RGB(100, 0, 0)).
    const uint32_t desk = Screen(DeskColor(580));
    const uint32_t hair = ~(desk ^ 0x640000u) & 0xFFFFFFu;
    for (int y = 5; y < 205; ++y) {
        const bool onHair = y >= 5 + 20 * 5 && y < 5 + 21 * 5;
        EXPECT_EQ(column[y], onHair ? hair : desk) << "zoom row " << y;
    }
    EXPECT_EQ(top, Screen(clrDlgEdge)) << "gradient starts in clrDlgEdge";
    EXPECT_EQ(bottom, Screen(clrDlgBK)) << "below the gradient: clrDlgBK";
    EXPECT_EQ(stripEnd, Screen(clrDlgBK)) << "coordinates strip background";
    EXPECT_TRUE(stripText) << "coordinates text in clrText";
    EXPECT_EQ(cornerZoom, 0u) << "outside the screen is black";
}
