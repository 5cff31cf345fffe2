/*
 * Runs a drag selection on top of a frozen picture of the screen. The constructor takes the
 * picture, a left press fixes the start point, moves during the drag redraw the band and store the
 * rectangle in the caller's variable, and the release closes the dialog. Selecting and cancelling
 * both end with the cancel code, so the rectangle is what tells them apart. Mouse handlers,
 * painting and ReleaseDrag share the two flags for the drag and the visible band, while a timer
 * keeps the magnifier current.
 */
#include "KtFullScreenDlg.h"

#include "mfc/CWinApp.h"

#include <cstdio>
#include <cstdlib>

BEGIN_MESSAGE_MAP(CKtFullScreenDlg, CDialog)
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_TIMER()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CKtFullScreenDlg::CKtFullScreenDlg(RECT* result, CWnd* pParent) : CDialog(IDD, pParent), m_pRect(result) {
    // Taken before the dialog has a window, so the overlay cannot show up in its own picture.
    m_screen = SIZE{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    // The frozen copy: the screen as it is now, without the pointer.
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    m_hFrozen = ::CreateCompatibleBitmap(screen, m_screen.cx, m_screen.cy);
    HGDIOBJ old = ::SelectObject(mem, m_hFrozen);
    ::BitBlt(mem, 0, 0, m_screen.cx, m_screen.cy, screen, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
}

CKtFullScreenDlg::~CKtFullScreenDlg() {
    if (m_hWnd) DestroyWindow();
    // Normally gone with the window; also when the dialog never ran.
    if (m_hFrozen) ::DeleteObject(m_hFrozen);
    if (m_hCursor) ::DestroyCursor(m_hCursor);
}

BOOL CKtFullScreenDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowPos(&wndTopMost, 0, 0, m_screen.cx, m_screen.cy, 0);
    m_scale.Create(L"", WS_CHILD | WS_VISIBLE,
                   RECT{0, 0, CKtFullScreenScaleRegion::kWidth, CKtFullScreenScaleRegion::kHeight}, this,
                   CKtFullScreenScaleRegion::kId);
    m_label.Create(this);
    SetTimer(kTimerZoom, kZoomPeriodMs);
    return TRUE;
}

void CKtFullScreenDlg::OnDestroy() {
    KillTimer(kTimerZoom);
    // Closed by Enter, Esc or the right button during a drag: the pointer
    // must not stay confined, nor grabbed.
    ReleaseDrag();
    if (m_hCursor) {
        ::DestroyCursor(m_hCursor);
        m_hCursor = nullptr;
    }
    if (m_hFrozen) {
        ::DeleteObject(m_hFrozen);
        m_hFrozen = nullptr;
    }
    CDialog::OnDestroy();
}

// OnPaint covers the whole client area with the frozen picture, so erasing first would only add
// flicker.
BOOL CKtFullScreenDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CKtFullScreenDlg::OnPaint() {
    CPaintDC dc(this);
    if (m_hFrozen) {
        HDC mem = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(mem, m_hFrozen);
        ::BitBlt(dc, 0, 0, m_screen.cx, m_screen.cy, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
    }
    // The repainted part lost its share of the band: put it back, so that
    // the next XOR takes the band off exactly and leaves no trail.
    if (m_bBandShown) DrawBand(dc, m_ptLast);
}

BOOL CKtFullScreenDlg::OnSetCursor(CWnd*, UINT, UINT) {
    if (!m_hCursor) m_hCursor = ::LoadCursorW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kCursorCrossHair));
    ::SetCursor(m_hCursor);
    return TRUE;
}

bool CKtFullScreenDlg::MagnifierJump(const RECT& mag, POINT pt, SIZE screen, POINT* to) {
    // On a 1920 x 1080 screen a 210 x 300 panel at the top left gives a zone from -20 to 230
    // across. Its left edge is below the margin, so the panel jumps to (1710, 780). From there the
    // zone starts at 1690 and the next approach sends it back to (0, 0).
    CRect near(mag);
    near.InflateRect(kMagnifierMargin, kMagnifierMargin);
    if (!near.PtInRect(pt)) return false;
    if (near.left >= kMagnifierMargin)
        *to = POINT{0, 0};
    else
        *to = POINT{screen.cx - (mag.right - mag.left), screen.cy - (mag.bottom - mag.top)};
    return true;
}

void CKtFullScreenDlg::DrawBand(HDC dc, POINT end) {
    HPEN pen = ::CreatePen(PS_INSIDEFRAME, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    // With this mode the same outline drawn a second time restores the pixels beneath it, so the
    // band can move without repainting the picture.
    const int oldRop = ::SetROP2(dc, R2_NOTXORPEN);
    const POINT pts[5] = {m_ptStart, {end.x, m_ptStart.y}, end, {m_ptStart.x, end.y}, m_ptStart};
    ::Polyline(dc, pts, 5);
    ::SetROP2(dc, oldRop);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
}

void CKtFullScreenDlg::OnMouseMove(UINT flags, CPoint pt) {
    // This runs with or without a drag, so the panel also gives way while the user is still
    // looking for a start point.
    if (m_scale.GetSafeHwnd()) {
        RECT mag;
        m_scale.GetWindowRect(&mag);
        ScreenToClient(&mag);
        POINT to;
        if (MagnifierJump(mag, pt, m_screen, &to))
            m_scale.MoveWindow(to.x, to.y, mag.right - mag.left, mag.bottom - mag.top);
    }
    // Both tests are needed: the button may have been pressed before the overlay opened, in which
    // case m_ptStart was not set by this drag.
    if (!(flags & MK_LBUTTON) || !m_bDown) return;

    HDC dc = ::GetWindowDC(m_hWnd);
    if (m_bBandShown) DrawBand(dc, m_ptLast);  // takes the previous band off
    // m_ptLast must equal the end point of the band now on screen, because the next move and
    // OnPaint both redraw the band from it.
    m_ptLast = pt;
    m_bBandShown = true;
    // Stored on each move of the drag, so the release has nothing left to write. A press and
    // release without a move leaves the caller's rectangle as it was.
    if (m_pRect) *m_pRect = RECT{m_ptStart.x, m_ptStart.y, pt.x, pt.y};
    DrawBand(dc, pt);
    ::ReleaseDC(m_hWnd, dc);

    wchar_t text[64];
    swprintf(text, 64, L"%d x %d", std::abs(static_cast<int>(pt.x - m_ptStart.x)),
             std::abs(static_cast<int>(pt.y - m_ptStart.y)));
    m_label.ShowLabel(text, pt.x + 10, pt.y + 20);
}

void CKtFullScreenDlg::OnLButtonDown(UINT, CPoint pt) {
    SetCapture();
    RECT clip;
    GetClientRect(&clip);
    ClientToScreen(&clip);
    clip.right += 1;
    clip.bottom += 1;
    ::ClipCursor(&clip);
    m_ptStart = pt;
    m_bDown = true;
}

// Ends the drag state without closing the dialog or taking the band off the screen. It may be
// called when no drag is running, as the closing paths do, and it gives up the mouse capture only
// if this window holds it.
void CKtFullScreenDlg::ReleaseDrag() {
    m_bBandShown = false;
    m_bDown = false;
    ::ClipCursor(nullptr);
    if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CKtFullScreenDlg::OnLButtonUp(UINT, CPoint) {
    // A release without a press on the overlay (a button held down since
    // before it opened) is no selection.
    if (!m_bDown) return;
    ReleaseDrag();
    // A completed selection also closes with IDCANCEL, so callers must judge by the rectangle and
    // not by the return value of DoModal.
    EndDialog(IDCANCEL);
}

void CKtFullScreenDlg::Cancel() {
    if (m_pRect) *m_pRect = RECT{0, 0, 0, 0};
    ReleaseDrag();
    EndDialog(IDCANCEL);
}

void CKtFullScreenDlg::OnRButtonUp(UINT, CPoint) { Cancel(); }

// Esc is caught before the standard dialog handling, which would close the dialog without zeroing
// the caller's rectangle.
BOOL CKtFullScreenDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        Cancel();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

// Enter keeps the last dragged rectangle, unlike Esc.
void CKtFullScreenDlg::OnOK() {
    ReleaseDrag();
    CDialog::OnOK();
}

void CKtFullScreenDlg::OnTimer(UINT_PTR id) {
    if (id != kTimerZoom) {
        CDialog::OnTimer(id);
        return;
    }
    if (!m_scale.GetSafeHwnd()) return;
    HDC dc = ::GetDC(m_scale.GetSafeHwnd());
    m_scale.DrawLiveView(dc);
    ::ReleaseDC(m_scale.GetSafeHwnd(), dc);
}
