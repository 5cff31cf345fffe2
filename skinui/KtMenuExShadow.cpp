/*
 * Paints a menu's shadow into a layered window, whose look comes from a bitmap handed to the
 * system and not from WM_PAINT. Creation adds the layered style, and each non-empty resize runs
 * PaintShadow, which draws fading frames off screen, uploads them with their alpha and cuts the
 * window down to a ring. Bitmap and region both depend on the size, so both are rebuilt together;
 * a plain move needs neither.
 */
#include "KtMenuExShadow.h"

#include "ColorScheme.h"

#include "Windows.h"
#include "gdi/Gdi.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CKtMenuExShadow, CWnd)

BEGIN_MESSAGE_MAP(CKtMenuExShadow, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

int CKtMenuExShadow::OnCreate(CREATESTRUCTW* cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    // UpdateLayeredWindow fails on a window without this style, so it has to be on before the
    // first PaintShadow.
    ModifyStyleEx(0, WS_EX_LAYERED);
    return 0;
}

void CKtMenuExShadow::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // A zero width or height leaves nothing to draw, so the previous picture and region stay.
    if (cx > 0 && cy > 0) PaintShadow(cx, cy);
}

void CKtMenuExShadow::PaintShadow(int cx, int cy) {
    using UpdateLayeredFn = BOOL (*)(HWND, HDC, const POINT*, const SIZE*, HDC, const POINT*, COLORREF,
                                     const BLENDFUNCTION*, DWORD);
    HDC wdc = ::GetDC(m_hWnd);
    HDC mem = ::CreateCompatibleDC(wdc);
    HBITMAP bmp = ::CreateCompatibleBitmap(wdc, cx, cy);
    HGDIOBJ oldBmp = ::SelectObject(mem, bmp);
    {
        // The block ends the Graphics object before its DC is read by the upload and then deleted.
        Gdiplus::Graphics g(mem);
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        // Outermost to innermost; the first lies just outside the bitmap.
        static const BYTE kAlphas[5] = {5, 10, 20, 40, 80};
        for (int i = 0; i < 5; ++i) {
            Gdiplus::Pen pen(Gdiplus::Color(kAlphas[i], GetRValue(clrDlgEdge), GetGValue(clrDlgEdge),
                                            GetBValue(clrDlgEdge)),
                             1.0f);
            // Each pass moves the frame one pixel inwards: i = 1 runs along the bitmap's edge
            // pixels with alpha 10, i = 4 lies 3 pixels further in with alpha 80.
            g.DrawRectangle(&pen, i - 1, i - 1, cx - 2 * i + 1, cy - 2 * i + 1);
        }
    }
    if (HMODULE user = ::LoadLibraryW(L"User32.dll")) {
        // Looked up at run time; when the export is absent the upload is skipped, but the window
        // region below is still set.
        auto update = reinterpret_cast<UpdateLayeredFn>(::GetProcAddress(user, "UpdateLayeredWindow"));
        if (update) {
            RECT wr;
            ::GetWindowRect(m_hWnd, &wr);
            POINT dst;
            dst.x = wr.left;
            dst.y = wr.top;
            SIZE size{cx, cy};
            POINT src;
            BLENDFUNCTION blend;
            blend.BlendOp = AC_SRC_OVER;
            // 255 adds no overall fading, so the alpha of the pixels alone decides.
            blend.SourceConstantAlpha = 255;
            blend.AlphaFormat = AC_SRC_ALPHA;
            update(m_hWnd, wdc, &dst, &size, mem, &src, 0, &blend, ULW_ALPHA);
        }
        ::FreeLibrary(user);
    }
    ::SelectObject(mem, oldBmp);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    ::ReleaseDC(m_hWnd, wdc);

    // A ring: the rounded outline minus the inside, 6 pixels in.
    HRGN ring = ::CreateRoundRectRgn(0, 0, cx, cy, 11, 11);
    // The inside lies within the outline, so XOR removes it. The ring is not deleted here because
    // the system owns a region once SetWindowRgn has accepted it.
    HRGN inside = ::CreateRectRgn(6, 6, cx - 6, cy - 6);
    ::CombineRgn(ring, ring, inside, RGN_XOR);
    ::DeleteObject(inside);
    ::SetWindowRgn(m_hWnd, ring, TRUE);
}
