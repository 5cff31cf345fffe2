/*
 * Runs a layered popup whose whole content is painted in answer to WM_ERASEBKGND. OnCreate sets
 * the opacity, OnEraseBkgnd prepares an off-screen bitmap, and DrawTip fills it from the image
 * path, the window title and the accent colour.
 */
#include "KtImageTipWnd.h"

#include "ColorScheme.h"
#include "KtButton.h"

using namespace Gdiplus;

BEGIN_MESSAGE_MAP(CKtImageTipWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CKtImageTipWnd::CKtImageTipWnd() : m_clrAccent(255, 236, 143, 9) {}

BOOL CKtImageTipWnd::Create(HWND owner) {
    return CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 0, 0, owner, nullptr);
}

int CKtImageTipWnd::OnCreate(CREATESTRUCTW* cs) {
    const int result = CWnd::OnCreate(cs);
    // The layered style has to be set before SetLayeredWindowAttributes, which fails on a window
    // without it.
    ModifyStyleEx(0, WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, 0, Opacity, LWA_ALPHA);
    return result;
}

void CKtImageTipWnd::DrawTip(Graphics* g, int w, int h) {
    CString caption;
    GetWindowText(caption);
    const RectF textBox(2, 2, static_cast<REAL>(w - 4), static_cast<REAL>(h - 4));
    if (!m_strImagePath.IsEmpty()) {
        SolidBrush back(KtColor(clrCtrlBK));
        g->FillRectangle(&back, 0, 0, w, h);
        Bitmap picture(m_strImagePath.GetString());
        // A file that cannot be loaded leaves the background, frame and caption without a picture.
        if (picture.GetLastStatus() == Ok && picture.GetWidth() > 0 && picture.GetHeight() > 0)
            g->DrawImage(&picture, Rect(0, 0, w, h), 0, 0, static_cast<INT>(picture.GetWidth()),
                         static_cast<INT>(picture.GetHeight()), UnitPixel);
        Pen frame(m_clrAccent, 1.0f);
        g->DrawRectangle(&frame, 0, 0, w - 1, h - 1);
        if (!caption.IsEmpty()) {
            Font font(L"Arial", 11.0f, FontStyleRegular, UnitPixel);
            StringFormat format;
            format.SetAlignment(StringAlignmentCenter);
            SolidBrush text(m_clrAccent);
            g->DrawString(caption.GetString(), -1, &font, textBox, &format, &text);
        }
        return;
    }
    SolidBrush box(Color(255, m_clrAccent.GetR(), m_clrAccent.GetG(), m_clrAccent.GetB()));
    g->FillRectangle(&box, 0, 0, w, h);
    // Without a title the box stays plain, so the frame is skipped too.
    if (caption.IsEmpty()) return;
    Pen frame(KtColor(clrText), 1.0f);
    g->DrawRectangle(&frame, 0, 0, w - 1, h - 1);
    g->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    Font font(L"Arial", 11.0f, FontStyleRegular, UnitPixel);
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    SolidBrush text(KtColor(clrText));
    g->DrawString(caption.GetString(), -1, &font, textBox, &format, &text);
}

// Drawing into a memory bitmap and copying it in one step keeps the separate fills and the picture
// from flickering.
BOOL CKtImageTipWnd::OnEraseBkgnd(CDC* pDC) {
    RECT client;
    GetClientRect(&client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    // TRUE tells Windows that the background is done, so there is no default erase even when
    // nothing was drawn.
    if (w <= 0 || h <= 0 || !pDC) return TRUE;
    HDC target = pDC->GetSafeHdc();
    HDC memDC = ::CreateCompatibleDC(target);
    HBITMAP bitmap = ::CreateCompatibleBitmap(target, w, h);
    HGDIOBJ old = ::SelectObject(memDC, bitmap);
    {
        // The inner block destroys the Graphics object before the copy, so its drawing is finished
        // and it has let go of memDC before that is deleted.
        Graphics graphics(memDC);
        DrawTip(&graphics, w, h);
    }
    ::BitBlt(target, 0, 0, w, h, memDC, 0, 0, SRCCOPY);
    ::SelectObject(memDC, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memDC);
    return TRUE;
}
