// The magnifier's chain on the in-memory screen: a window's pixels copied
// from the display DC, a NOT-XOR cross-hair on the copy, then enlarged five
// times.
#include "DrawingTestUtil.h"
#include "Windows.h"
#include "backend/MemoryBackend.h"

#include <memory>

namespace {

constexpr COLORREF kLeft = RGB(200, 40, 40), kRight = RGB(40, 40, 200);

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

struct MemDc {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp;
    HGDIOBJ old;
    MemDc(int w, int h) : bmp(CreateCompatibleBitmap(dc, w, h)) { old = SelectObject(dc, bmp); }
    ~MemDc() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

}  // namespace

TEST(ScreenCopy, MagnifierChain) {
    ktwin::UseMemoryBackend();
    WNDCLASSW wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = L"DrawingScreenCopy";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, L"DrawingScreenCopy", L"", WS_POPUP | WS_VISIBLE, 100, 100, 80, 80, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Left half one colour, right half another; drawn with a window DC
    // outside any paint message.
    HDC wdc = GetDC(hwnd);
    HBRUSH left = CreateSolidBrush(kLeft), right = CreateSolidBrush(kRight);
    RECT l{0, 0, 40, 80}, r{40, 0, 80, 80};
    FillRect(wdc, &l, left);
    FillRect(wdc, &r, right);
    ReleaseDC(hwnd, wdc);
    DeleteObject(left);
    DeleteObject(right);

    // The cursor at screen (140, 140): the 40 x 40 area around it.
    HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(screen, nullptr);
    MemDc copy(40, 40);
    ASSERT_TRUE(BitBlt(copy.dc, 0, 0, 40, 40, screen, 140 - 20, 140 - 20, SRCCOPY));
    EXPECT_EQ(copy.at(0, 0), kLeft);
    EXPECT_EQ(copy.at(19, 39), kLeft);
    EXPECT_EQ(copy.at(20, 0), kRight);

    HPEN pen = CreatePen(PS_INSIDEFRAME, 1, RGB(100, 0, 0));
    HGDIOBJ oldPen = SelectObject(copy.dc, pen);
    SetROP2(copy.dc, R2_NOTXORPEN);
    MoveToEx(copy.dc, 0, 20, nullptr);
    LineTo(copy.dc, 40, 20);
    MoveToEx(copy.dc, 20, 0, nullptr);
    LineTo(copy.dc, 20, 40);
    SelectObject(copy.dc, oldPen);
    DeleteObject(pen);
    auto notXor = [](COLORREF pen, COLORREF dst) { return ~(pen ^ dst) & 0xFFFFFF; };
    EXPECT_EQ(copy.at(5, 20), notXor(RGB(100, 0, 0), kLeft));
    EXPECT_EQ(copy.at(20, 5), notXor(RGB(100, 0, 0), kRight));
    // Each line mixes the crossing pixel once, so two lines leave it as it was.
    EXPECT_EQ(copy.at(20, 20), kRight);

    MemDc zoom(210, 210);
    SetStretchBltMode(zoom.dc, COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(zoom.dc, 5, 5, 200, 200, copy.dc, 0, 0, 40, 40, SRCCOPY));
    // The cross-hair is five pixels wide in the zoom and marks the cursor's
    // pixel at the centre.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(zoom.at(5 + 100 + k, 5 + 30), copy.at(20, 6));
        EXPECT_EQ(zoom.at(5 + 30, 5 + 100 + k), copy.at(6, 20));
    }
    EXPECT_EQ(zoom.at(5 + 99, 5 + 30), kLeft);
    EXPECT_EQ(zoom.at(5 + 105, 5 + 30), kRight);
    DeleteDC(screen);
    DestroyWindow(hwnd);
}
