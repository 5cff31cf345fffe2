/*
 * Shows a short text in a layered popup beside a control, fades it in and hides it again after a
 * time. Popup measures the text, places the window and shows it without activating it;
 * OnShowWindow then starts two timers, and OnTimer raises m_nAlpha and finally hides the window.
 * PaintLayered draws into a memory bitmap and passes it to UpdateLayeredWindow, so there is no
 * WM_PAINT handler. Create has to come first, as Popup does nothing without a window.
 */
#include "KtToolTipWnd.h"

#include "ColorScheme.h"
#include "KtButton.h"

using namespace Gdiplus;

namespace {

constexpr REAL kTipEmSize = 14.0f;
constexpr int kTipPadding = 10;

// Shared by MeasureTip and PaintLayered, which must lay out the text alike or it would not fit the
// measured window.
void CenteredFormat(StringFormat* format) {
    format->SetAlignment(StringAlignmentCenter);
    format->SetLineAlignment(StringAlignmentCenter);
    format->SetFormatFlags(StringFormatFlagsNoWrap);
}

using UpdateLayeredWindowFn = BOOL (*)(HWND, HDC, const POINT*, const SIZE*, HDC, const POINT*, COLORREF,
                                       const BLENDFUNCTION*, DWORD);

UpdateLayeredWindowFn LayeredUpdater() {
    // Looked up on the first call and then kept. The library is not released, so the pointer stays
    // valid; on null PaintLayered skips the update.
    static UpdateLayeredWindowFn fn = [] {
        HMODULE user32 = ::LoadLibraryW(L"User32.dll");
        return user32 ? reinterpret_cast<UpdateLayeredWindowFn>(::GetProcAddress(user32, "UpdateLayeredWindow"))
                      : nullptr;
    }();
    return fn;
}

}  // namespace

BEGIN_MESSAGE_MAP(CKtToolTipWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

BOOL CKtToolTipWnd::Create(HWND owner) {
    // The window starts hidden and without a size; Popup gives it both position and size.
    return CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 0, 0, owner, nullptr);
}

SIZE CKtToolTipWnd::MeasureTip(const CString& text) {
    GraphicsPath path;
    FontFamily family(L"Arial");
    StringFormat format;
    CenteredFormat(&format);
    path.AddString(text.GetString(), -1, &family, FontStyleRegular, kTipEmSize, PointF(0, 0), &format);
    RectF bounds;
    // These are the bounds of the glyph outlines, not of the line, so the height depends on the
    // letters. Bounds of 80.6 by 12.3 give a tip of 90 by 22.
    path.GetBounds(&bounds);
    SIZE size;
    size.cx = static_cast<LONG>(bounds.Width) + kTipPadding;
    size.cy = static_cast<LONG>(bounds.Height) + kTipPadding;
    return size;
}

POINT CKtToolTipWnd::PlaceTip(HWND owner, const RECT& control, SIZE tip) {
    POINT p{control.left, control.bottom + 10};
    ::ClientToScreen(owner, &p);
    int taskbar = 0;
    HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    if (tray && ::IsWindowVisible(tray)) {
        RECT r;
        ::GetWindowRect(tray, &r);
        taskbar = r.bottom - r.top;
    }
    const int screenW = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenH = ::GetSystemMetrics(SM_CYSCREEN);
    if (p.x < 0) p.x = 0;
    if (p.x + tip.cx > screenW - 2) p.x = screenW - tip.cx - 2;
    // Flips the tip above the control with the same gap of 10. For a control from 700 to 720 and a
    // tip 22 high, p.y goes from 730 to 730 - (20 + 22 + 20) = 668, so the tip ends at 690.
    if (p.y + tip.cy > screenH - taskbar) p.y -= (control.bottom - control.top) + tip.cy + 20;
    return p;
}

void CKtToolTipWnd::Popup(const CString& text, HWND owner, const RECT& control) {
    if (!m_hWnd) return;
    m_strText = text;
    SIZE size = MeasureTip(text);
    POINT at = PlaceTip(owner, control, size);
    MoveWindow(at.x, at.y, size.cx, size.cy, TRUE);
    ShowWindow(SW_SHOWNOACTIVATE);
}

int CKtToolTipWnd::OnCreate(CREATESTRUCTW* cs) {
    int result = CWnd::OnCreate(cs);
    // UpdateLayeredWindow works only on a window with this style.
    ModifyStyleEx(0, WS_EX_LAYERED);
    return result;
}

void CKtToolTipWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (cx > 0 && cy > 0) PaintLayered(0);
}

void CKtToolTipWnd::OnShowWindow(BOOL show, UINT status) {
    m_nAlpha = 0;
    // WM_SHOWWINDOW arrives before the window becomes visible, so painting at alpha 0 here keeps
    // the previous tip from flashing up.
    if (show && !IsWindowVisible()) {
        PaintLayered(0);
        SetTimer(TimerAutoHide, AutoHideMs);
        SetTimer(TimerFadeIn, FadeStepMs);
    } else if (!show) {
        KillTimer(TimerAutoHide);
        KillTimer(TimerFadeIn);
    }
    CWnd::OnShowWindow(show, status);
}

void CKtToolTipWnd::OnTimer(UINT_PTR id) {
    if (id == TimerFadeIn) {
        m_nAlpha += 50;
        // From 0 the ticks give 50, 100, 150, 200 and 250; the sixth reaches 300, is cut to 255
        // and ends the fade.
        if (m_nAlpha >= 256) {
            KillTimer(TimerFadeIn);
            m_nAlpha = 255;
        }
        PaintLayered(m_nAlpha);
    } else if (id == TimerAutoHide) {
        KillTimer(TimerAutoHide);
        m_nAlpha = 0;
        PaintLayered(0);
        // Hiding leads to OnShowWindow, which also stops a fade still running.
        ShowWindow(SW_HIDE);
    }
    CWnd::OnTimer(id);
}

void CKtToolTipWnd::PaintLayered(int alpha) {
    if (!m_hWnd) return;
    RECT client;
    GetClientRect(&client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return;
    HDC windowDC = ::GetDC(m_hWnd);
    HDC memDC = ::CreateCompatibleDC(windowDC);
    HBITMAP bitmap = ::CreateCompatibleBitmap(windowDC, w, h);
    HGDIOBJ old = ::SelectObject(memDC, bitmap);
    {
        // The inner block destroys the Graphics, and so completes its drawing, before the bitmap
        // is handed on and freed.
        Graphics graphics(memDC);
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        graphics.SetInterpolationMode(InterpolationModeHighQualityBicubic);
        SolidBrush back(KtColor(clrDlgBK, 220));
        graphics.FillRectangle(&back, 0, 0, w, h);
        Pen frame(KtColor(clrDlgEdge), 1.0f);
        graphics.DrawRectangle(&frame, 0, 0, w - 1, h - 1);
        if (!m_strText.IsEmpty()) {
            graphics.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
            GraphicsPath path;
            FontFamily family(L"Arial");
            StringFormat format;
            CenteredFormat(&format);
            path.AddString(m_strText.GetString(), -1, &family, FontStyleRegular, kTipEmSize,
                           RectF(0, 0, static_cast<REAL>(w), static_cast<REAL>(h)), &format);
            SolidBrush text(KtColor(AdjustColor(clrText, -10)));
            graphics.FillPath(&text, &path);
        }
    }
    if (UpdateLayeredWindowFn update = LayeredUpdater()) {
        RECT wr;
        GetWindowRect(&wr);
        // The call also sets the position, so the current one is passed to leave the window where
        // Popup put it.
        POINT dst{wr.left, wr.top};
        SIZE size{w, h};
        POINT src{0, 0};
        BLENDFUNCTION blend;
        blend.BlendOp = AC_SRC_OVER;
        blend.BlendFlags = 0;
        // Fades the whole picture on top of its own alpha. The clamp comes before the cast because
        // a BYTE would wrap 300 to 44.
        blend.SourceConstantAlpha = static_cast<BYTE>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
        blend.AlphaFormat = AC_SRC_ALPHA;
        update(m_hWnd, windowDC, &dst, &size, memDC, &src, 0, &blend, ULW_ALPHA);
    }
    ::SelectObject(memDC, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memDC);
    ::ReleaseDC(m_hWnd, windowDC);
}
