/*
 * Paints the magnifier panel in two independent parts and hands its pointer messages to the parent
 * window. Erasing draws the gradient and the instructions through an off-screen bitmap. Painting
 * and the overlay's timer both end in DrawLiveViewAt, which copies the screen around a position,
 * enlarges it and writes the coordinates. The live part touches only its square and its strip, so
 * the rest of the background stays as erasing left it.
 */
#include "KtFullScreenScaleRegion.h"

#include "ColorScheme.h"
#include "KtDefaultFont.h"

#include <cstdio>
#include <cwchar>

namespace {

// A memory DC with its own w x h bitmap selected, freed in reverse order.
class MemoryCanvas {
public:
    // The bitmap is made to match the given DC and not the new memory DC, which starts out with a
    // monochrome bitmap and would yield another one.
    MemoryCanvas(HDC like, int w, int h)
        : m_dc(::CreateCompatibleDC(like)), m_bitmap(::CreateCompatibleBitmap(like, w, h)),
          m_old(::SelectObject(m_dc, m_bitmap)) {}
    ~MemoryCanvas() {
        ::SelectObject(m_dc, m_old);
        ::DeleteObject(m_bitmap);
        ::DeleteDC(m_dc);
    }
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;
    HDC dc() const { return m_dc; }

private:
    // The order of these members matters: they are initialised in this order, and m_old needs both
    // handles above it.
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

// GradientFill takes 16-bit colour channels, so the 8-bit value moves to the high byte: 100
// becomes 25600.
TRIVERTEX Vertex(int x, int y, COLORREF c) {
    TRIVERTEX v;
    v.x = x;
    v.y = y;
    v.Red = static_cast<COLOR16>(GetRValue(c) << 8);
    v.Green = static_cast<COLOR16>(GetGValue(c) << 8);
    v.Blue = static_cast<COLOR16>(GetBValue(c) << 8);
    v.Alpha = 0;
    return v;
}

const wchar_t* const kHelp[4] = {L"*Select a region with dragging the", L" left mouse button down.",
                                 L"*Press Esc key or click the right", L" mouse button to cancel."};

}  // namespace

BEGIN_MESSAGE_MAP(CKtFullScreenScaleRegion, CStatic)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

LRESULT CKtFullScreenScaleRegion::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The range takes in moves and the left, right and middle button messages up to the middle
    // release. The wheel lies beyond it and stays with the static control.
    const bool pointer = message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (pointer && parent) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::MapWindowPoints(m_hWnd, parent, &p, 1);
        // The position must be in the parent's client coordinates: with the panel at (1710, 780),
        // its point (5, 10) arrives as (1715, 790). Sending, not posting, lets the parent's result
        // be returned.
        return ::SendMessageW(parent, message, wParam, MAKELPARAM(p.x, p.y));
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

void CKtFullScreenScaleRegion::DrawBackground(HDC dc, int w, int h) {
    FillSolid(dc, RECT{0, 0, w, h}, clrDlgBK);
    // The gradient ends 25 pixels above the bottom, at the row where the coordinates strip begins.
    TRIVERTEX v[2] = {Vertex(0, 0, clrDlgEdge), Vertex(w, h - 25, clrDlgBK)};
    GRADIENT_RECT gr{0, 1};
    ::GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_V);

    HGDIOBJ oldFont = ::SelectObject(dc, GetKtDefaultFont());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, clrText);
    // For the 300 pixel panel these are 205, 220, 240 and 255, which leaves a wider gap between
    // the two instructions and keeps them below the zoom square.
    const int tops[4] = {h - 95, h - 80, h - 60, h - 45};
    for (int i = 0; i < 4; ++i)
        ::TextOutW(dc, 10, tops[i], kHelp[i], static_cast<int>(wcslen(kHelp[i])));
    ::SelectObject(dc, oldFont);
}

BOOL CKtFullScreenScaleRegion::OnEraseBkgnd(CDC* dc) {
    RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0 || !dc) return TRUE;
    MemoryCanvas canvas(*dc, w, h);
    DrawBackground(canvas.dc(), w, h);
    ::BitBlt(*dc, 0, 0, w, h, canvas.dc(), 0, 0, SRCCOPY);
    // TRUE tells Windows that the background is done, so it is not erased again.
    return TRUE;
}

void CKtFullScreenScaleRegion::OnPaint() {
    CPaintDC dc(this);
    DrawLiveView(dc);
}

void CKtFullScreenScaleRegion::DrawLiveView(HDC dc) {
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    DrawLiveViewAt(dc, cursor);
}

void CKtFullScreenScaleRegion::DrawLiveViewAt(HDC dc, POINT cursor) {
    RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;

    // The screen around the pointer (the overlay itself, band and label
    // included; never the pointer), the cross-hair drawn in before
    // enlarging so its lines come out kZoom pixels wide.
    HDC display = ::CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    {
        // With the pointer at x = 100 the copy spans columns 80 to 119, so column 20, where the
        // vertical line goes, is the pointer's own. Near a screen edge part of this square lies
        // outside the screen.
        MemoryCanvas source(dc, kSource, kSource);
        ::BitBlt(source.dc(), 0, 0, kSource, kSource, display, cursor.x - kSource / 2, cursor.y - kSource / 2,
                 SRCCOPY);
        HPEN pen = ::CreatePen(PS_INSIDEFRAME, 1, RGB(100, 0, 0));
        HGDIOBJ oldPen = ::SelectObject(source.dc(), pen);
        const int oldRop = ::SetROP2(source.dc(), R2_NOTXORPEN);
        ::MoveToEx(source.dc(), 0, kSource / 2, nullptr);
        ::LineTo(source.dc(), kSource, kSource / 2);
        ::MoveToEx(source.dc(), kSource / 2, 0, nullptr);
        ::LineTo(source.dc(), kSource / 2, kSource);
        ::SetROP2(source.dc(), oldRop);
        ::SelectObject(source.dc(), oldPen);
        ::DeleteObject(pen);
        ::StretchBlt(dc, 5, 5, w - 10, w - 10, source.dc(), 0, 0, kSource, kSource, SRCCOPY);
    }
    ::DeleteDC(display);

    // Coordinates strip.
    constexpr int kStripW = 150, kStripH = 20;
    // Text is composed off-screen and copied as one full strip, so a shorter text leaves nothing
    // of a longer one behind and the refresh does not flicker.
    MemoryCanvas strip(dc, kStripW, kStripH);
    FillSolid(strip.dc(), RECT{0, 0, kStripW, kStripH}, clrDlgBK);
    wchar_t text[64];
    // A negative count means the text could not be formatted; zero characters are then drawn.
    const int n = swprintf(text, 64, L"* X = %d, Y = %d", static_cast<int>(cursor.x), static_cast<int>(cursor.y));
    HGDIOBJ oldFont = ::SelectObject(strip.dc(), GetKtDefaultFont());
    ::SetBkMode(strip.dc(), OPAQUE);
    ::SetBkColor(strip.dc(), clrDlgBK);
    ::SetTextColor(strip.dc(), clrText);
    ::TextOutW(strip.dc(), 0, 0, text, n > 0 ? n : 0);
    ::SelectObject(strip.dc(), oldFont);
    ::BitBlt(dc, 10, h - 25, kStripW, kStripH, strip.dc(), 0, 0, SRCCOPY);
}
