/*
 * Implements a small popup window that is either a text label or a coloured area frame, both
 * slightly transparent and shown without taking the focus. The mode flags steer two places that
 * must agree: MakeRegion cuts the window's shape and Draw paints what the shape leaves visible.
 * The shape is made in OnSize, so the flags have to be set before the window gets its size.
 * ShowLabel sizes the window from its text, while PlaceAt takes a given rectangle and leaves
 * showing to ShowNoActivate.
 */
#include "KtToolTipCtrl.h"

#include "ColorScheme.h"
#include "Region.h"

#include <cwchar>

namespace {

// Out of 255, so about 78 percent opaque.
constexpr BYTE kAlpha = 200;           // constant opacity of both configurations
constexpr int kMarkLength = 20;        // corner marks: length along each edge
constexpr int kMarkThickness = 2;      // and thickness, pixels
constexpr int kLabelPadX = 6;          // label size = text extent + padding
constexpr int kLabelPadY = 4;

HFONT CreateLabelFont() {
    LOGFONTW lf;
    lf.lfHeight = 14;
    wcscpy(lf.lfFaceName, L"Arial");
    return ::CreateFontIndirectW(&lf);
}

}  // namespace

BEGIN_MESSAGE_MAP(CKtToolTipCtrl, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CKtToolTipCtrl::CKtToolTipCtrl() : m_hFont(CreateLabelFont()) {}

// The window goes first, while the font that Draw selects still exists and this class's handlers
// can still run.
CKtToolTipCtrl::~CKtToolTipCtrl() {
    if (m_hWnd) DestroyWindow();
    if (m_hFont) ::DeleteObject(m_hFont);
}

BOOL CKtToolTipCtrl::Create(CWnd* owner) {
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0, nullptr, nullptr, nullptr), L"",
                    WS_POPUP, 0, 0, 0, 0, owner ? owner->GetSafeHwnd() : nullptr, nullptr);
}

// Create makes a window of 0 x 0, for which OnSize builds no shape, so the flags set after it are
// in place when PlaceAt gives the window its first real size.
BOOL CKtToolTipCtrl::CreateAreaFrame(COLORREF color) {
    if (!Create(nullptr)) return FALSE;
    m_bFrame = TRUE;
    SetFillMode(TRUE);
    SetFillColor(color);
    m_bCornerMark = TRUE;
    return TRUE;
}

void CKtToolTipCtrl::PlaceAt(const RECT& screen) {
    if (!m_hWnd) return;
    // The rectangle is in screen coordinates with right and bottom excluded. SWP_NOZORDER makes
    // the null first argument meaningless, so the window keeps its place in the stacking order.
    SetWindowPos(nullptr, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(nullptr, FALSE);
}

void CKtToolTipCtrl::ShowNoActivate() {
    if (m_hWnd && !IsWindowVisible()) ShowWindow(SW_SHOWNOACTIVATE);
}

void CKtToolTipCtrl::Hide() {
    if (m_hWnd && IsWindowVisible()) ShowWindow(SW_HIDE);
}

// On a screen 1080 high, a label 18 high asked for at y = 1075 moves up to 1062. The right and
// bottom limits are applied last, so a label larger than the screen gets a negative position and
// loses its left or top part.
POINT CKtToolTipCtrl::ClampLabel(int x, int y, SIZE size, SIZE screen) {
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x + size.cx > screen.cx + 1) x = screen.cx + 1 - size.cx;
    if (y + size.cy > screen.cy) y = screen.cy - size.cy;
    return POINT{x, y};
}

void CKtToolTipCtrl::ShowLabel(LPCWSTR text, int x, int y) {
    if (!text || !m_hWnd) return;
    m_strText = text;
    SIZE extent{0, 0};
    HDC dc = ::GetDC(m_hWnd);
    // Measured with the font Draw uses, since another one would give a window that does not fit
    // the text. The old font is put back before the device context is released.
    HGDIOBJ oldFont = ::SelectObject(dc, m_hFont);
    ::GetTextExtentPoint32W(dc, m_strText, m_strText.GetLength(), &extent);
    ::SelectObject(dc, oldFont);
    ::ReleaseDC(m_hWnd, dc);

    // A text of 90 x 14 pixels gets a window of 96 x 18.
    const SIZE size{extent.cx + kLabelPadX, extent.cy + kLabelPadY};
    const SIZE screen{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    const POINT at = ClampLabel(x, y, size, screen);
    SetWindowPos(nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!IsWindowVisible()) ShowWindow(SW_SHOWNOACTIVATE);
    // Needed even when position and size stay the same: moving the window would then cause no
    // repaint and the old text would remain.
    InvalidateRect(nullptr, FALSE);
}

int CKtToolTipCtrl::OnCreate(CREATESTRUCTW* cs) {
    int result = CWnd::OnCreate(cs);
    // The layered style must be set before the opacity call, which works only on a layered window.
    ModifyStyleEx(0, WS_EX_LAYERED);
    ::SetLayeredWindowAttributes(m_hWnd, 0, kAlpha, LWA_ALPHA);
    return result;
}

// Returns a new region that the caller takes over, or null for a plain rectangle. Labels get
// slightly rounded corners, a frame without corner marks is a full rectangle, and a frame with
// them keeps only the marks.
HRGN CKtToolTipCtrl::MakeRegion(int w, int h) const {
    if (!m_bFillMode) return ::CreateRoundRectRgn(0, 0, w, h, 2, 2);
    if (!m_bFrame) return nullptr;
    HRGN rgn = ::CreateRectRgn(0, 0, w, h);
    if (!m_bCornerMark) return rgn;
    // Everything but the four corners: the inside plus the middle of each
    // edge. The client XOR this leaves one L-shaped mark per corner.
    const int l = kMarkLength, t = kMarkThickness;
    // Runs once around the outline, stepping inward at each corner. In a window of 100 x 80 the
    // first five points leave out the strips 20 x 2 and 2 x 20 that form the top left mark.
    const POINT pts[20] = {
        {0, l},         {t, l},         {t, t},         {l, t},         {l, 0},
        {w - l, 0},     {w - l, t},     {w - t, t},     {w - t, l},     {w, l},
        {w, h - l},     {w - t, h - l}, {w - t, h - t}, {w - l, h - t}, {w - l, h},
        {l, h},         {l, h - t},     {t, h - t},     {t, h - l},     {0, h - l},
    };
    HRGN inner = ::CreatePolygonRgn(pts, 20, ALTERNATE);
    ::CombineRgn(rgn, rgn, inner, RGN_XOR);
    ::DeleteObject(inner);
    return rgn;
}

// The shape depends on the size, so it is built again at each size change.
void CKtToolTipCtrl::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0) return;
    HRGN rgn = MakeRegion(cx, cy);
    if (rgn) ::SetWindowRgn(m_hWnd, rgn, TRUE);  // the window owns it now
}

// Reports the background as erased without painting it, because Draw covers it; erasing first
// would flicker.
BOOL CKtToolTipCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CKtToolTipCtrl::Draw(HDC dc, int w, int h) {
    RECT client{0, 0, w, h};
    if (m_bFillMode) {
        HBRUSH fill = ::CreateSolidBrush(m_clrFill);
        if (m_bFrame && m_bCornerMark) {
            // The marks lie in the outermost kMarkThickness pixels and the
            // shape hides the rest: fill only those four strips, which keeps
            // a frame around the whole screen cheap to show every blink.
            const int t = kMarkThickness;
            // The side strips start below the top one and end above the bottom one, so no pixel is
            // filled twice.
            const RECT strips[4] = {{0, 0, w, t}, {0, h - t, w, h}, {0, t, t, h - t}, {w - t, t, w, h - t}};
            for (const RECT& strip : strips) ::FillRect(dc, &strip, fill);
        } else {
            ::FillRect(dc, &client, fill);
        }
        ::DeleteObject(fill);
        return;
    }
    HBRUSH back = ::CreateSolidBrush(clrDlgBK);
    ::FillRect(dc, &client, back);
    ::DeleteObject(back);

    HGDIOBJ oldFont = ::SelectObject(dc, m_hFont);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, clrText);
    RECT textRect = client;
    ::DrawTextW(dc, m_strText, m_strText.GetLength(), &textRect, DT_CENTER | DT_TOP | DT_SINGLELINE);
    ::SelectObject(dc, oldFont);

    // Edge lines, end points excluded; the right and bottom ones one pixel in.
    HPEN pen = ::CreatePen(PS_SOLID, 1, clrDlgEdge);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    ::MoveToEx(dc, 1, 0, nullptr);
    ::LineTo(dc, w - 1, 0);
    ::MoveToEx(dc, w - 2, 1, nullptr);
    ::LineTo(dc, w - 2, h - 1);
    ::MoveToEx(dc, 1, h - 2, nullptr);
    ::LineTo(dc, w - 1, h - 2);
    ::MoveToEx(dc, 0, 1, nullptr);
    ::LineTo(dc, 0, h - 1);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
}

void CKtToolTipCtrl::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    if (w > 0 && h > 0 && m_bFillMode) {
        // Plain fills: drawn in place, nothing to flicker.
        Draw(dc, w, h);
    } else if (w > 0 && h > 0) {
        // Composed off screen, copied in one go.
        HDC mem = ::CreateCompatibleDC(dc);
        HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w, h);
        // The former bitmap is kept and selected back before the new one is deleted, since a
        // bitmap still selected into a device context cannot be deleted.
        HGDIOBJ old = ::SelectObject(mem, bitmap);
        Draw(mem, w, h);
        ::BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(mem);
    }
    ::EndPaint(m_hWnd, &ps);
}
