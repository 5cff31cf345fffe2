/*
 * Measures, draws and hit-tests one menu level. The constructor lays the items out once into
 * m_rects, and drawing, hit testing and selection work from those rectangles, while item data is
 * looked up again in MenuTable by handle because the menu can change or vanish in between. Create
 * must come before ShowAt, and window messages reach the object through the pointer that WndProc
 * stores in window word 0. Messages sent from here can run owner code that destroys the window,
 * which is why IsWindow is asked again after them.
 */
#include "menu/MenuWindow.h"

#include "Input.h"
#include "Message.h"
#include "Paint.h"
#include "Window.h"
#include "gdi/Gdi.h"
#include "menu/Menu.h"
#include "menu/MenuTable.h"

#include <algorithm>
#include <string>

namespace ktwin {

namespace {

// The layer's own look for items that are not owner-drawn.
constexpr COLORREF kBack = RGB(242, 242, 242);
constexpr COLORREF kEdge = RGB(151, 151, 151);
constexpr COLORREF kHilite = RGB(145, 201, 247);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kGrayText = RGB(109, 109, 109);
constexpr COLORREF kSeparator = RGB(215, 215, 215);
constexpr int kGutter = 28;      // check mark column
constexpr int kArrowSpace = 24;  // right end: submenu arrow
constexpr int kTabGap = 30;      // between the text and the accelerator text
constexpr int kSeparatorHeight = 9;

// Position of the window while it is created and drawn, before it is placed.
constexpr int kOffScreen = -32000;

RECT Rect(int l, int t, int r, int b) {
    RECT x;
    x.left = l;
    x.top = t;
    x.right = r;
    x.bottom = b;
    return x;
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
    HBRUSH br = CreateSolidBrush(c);
    FillRect(dc, &r, br);
    DeleteObject(br);
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// The text before the first tab and the text after it.
void SplitAtTab(const std::wstring& s, std::wstring* main, std::wstring* accel) {
    // Without a tab, find gives npos and substr(0, npos) is the whole string, so accel stays
    // empty.
    size_t tab = s.find(L'\t');
    *main = s.substr(0, tab);
    *accel = tab == std::wstring::npos ? std::wstring() : s.substr(tab + 1);
}

int TextWidth(HDC dc, const std::wstring& s) {
    if (s.empty()) return 0;
    RECT r;
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    return r.right - r.left;
}

}  // namespace

const wchar_t* const MenuWindow::kClassName = L"#32768";

void MenuWindow::RegisterClassOnce() {
    static bool done = false;
    if (done) return;
    WNDCLASSEXW wc;
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = &MenuWindow::WndProc;
    // Room for one pointer at offset 0, where WndProc keeps the MenuWindow.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    // A failed registration leaves done false, so the next Create tries again.
    done = RegisterClassExW(&wc) != 0;
}

MenuWindow::MenuWindow(HMENU menu, HWND owner) : m_menu(menu), m_owner(owner) { Measure(); }

MenuWindow::~MenuWindow() {
    // DestroyWindow sends WM_NCDESTROY, where WndProc clears the window word, so the window no
    // longer points at the dying object.
    if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
}

void MenuWindow::Measure() {
    m_rects.clear();
    Menu* m = MenuTable::Get().Find(m_menu);
    if (!m) {
        // An unknown menu leaves just the frame: 6 x 6 pixels and no items.
        m_size = SIZE{2 * kFrame, 2 * kFrame};
        return;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    std::vector<SIZE> sizes;
    int width = 0;
    for (const MenuItem& it : m->items) {
        SIZE s;
        if (it.type & MFT_OWNERDRAW) {
            MEASUREITEMSTRUCT mis;
            mis.CtlType = ODT_MENU;
            mis.itemID = it.id;
            mis.itemData = it.data;
            // Sent, not posted, because the owner's answer in mis is read right after this.
            if (IsWindow(m_owner)) SendMessageW(m_owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            s.cx = static_cast<LONG>(mis.itemWidth);
            s.cy = static_cast<LONG>(mis.itemHeight);
        } else if (it.separator()) {
            s.cy = kSeparatorHeight;
        } else {
            std::wstring main, accel;
            SplitAtTab(it.text, &main, &accel);
            // A text 60 wide with an accelerator 40 wide needs 28 + 60 + 30 + 40 + 24 = 182
            // pixels; without the accelerator it needs 112.
            s.cx = kGutter + TextWidth(dc, main) + (accel.empty() ? 0 : kTabGap + TextWidth(dc, accel)) + kArrowSpace;
            // A font 13 pixels high gives 21, raised to 22; one of 16 pixels gives 24.
            s.cy = std::max<LONG>(22, tm.tmHeight + 8);
        }
        sizes.push_back(s);
        width = std::max<int>(width, s.cx);
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    // The menu could have been changed by the owner while it measured.
    m = MenuTable::Get().Find(m_menu);
    // Only items that exist now and were measured get a rectangle. count() is the number of
    // rectangles, so this also sets the range of valid indices.
    size_t n = m ? std::min(m->items.size(), sizes.size()) : 0;
    int y = kFrame;
    for (size_t i = 0; i < n; ++i) {
        // Rectangles are stacked without gaps at the widest item's width. Items 22 and 9 high take
        // y 3 to 25 and 25 to 34, and the window becomes 37 high.
        m_rects.push_back(Rect(kFrame, y, kFrame + width, y + sizes[i].cy));
        y += sizes[i].cy;
    }
    m_size = SIZE{width + 2 * kFrame, y + kFrame};
}

bool MenuWindow::Create() {
    RegisterClassOnce();
    HWND top = m_owner ? GetAncestor(m_owner, GA_ROOT) : nullptr;
    // WM_NCCREATE arrives during this call and already sets m_hwnd, so messages handled before it
    // returns can use the handle.
    m_hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kClassName, L"", WS_POPUP,
                             kOffScreen, kOffScreen, m_size.cx, m_size.cy, top, nullptr, nullptr, this);
    if (!m_hwnd) return false;
    // Drawn before it is mapped, so it never shows an empty picture.
    HDC dc = GetWindowDC(m_hwnd);
    SendMessageW(m_hwnd, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    if (IsWindow(m_hwnd)) ReleaseDC(m_hwnd, dc);
    return IsWindow(m_hwnd) != FALSE;
}

void MenuWindow::ShowAt(int x, int y) {
    if (!IsWindow(m_hwnd)) return;
    SetWindowPos(m_hwnd, HWND_TOPMOST, x, y, m_size.cx, m_size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    if (!IsWindow(m_hwnd)) return;
    // Whatever was shown while it appeared (its shadow) stays below it.
    SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (IsWindow(m_hwnd)) UpdateWindow(m_hwnd);
}

bool MenuWindow::Contains(POINT p) const {
    RECT r;
    if (!IsWindow(m_hwnd) || !IsWindowVisible(m_hwnd) || !GetWindowRect(m_hwnd, &r)) return false;
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int MenuWindow::ItemAt(POINT p) const {
    if (!Contains(p)) return -1;
    ScreenToClient(m_hwnd, &p);
    for (size_t i = 0; i < m_rects.size(); ++i) {
        const RECT& r = m_rects[i];
        // Right and bottom edges are outside, so a point on the border of two items belongs to the
        // lower one. Points in the frame match no item.
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return static_cast<int>(i);
    }
    return -1;
}

void MenuWindow::Select(int i) {
    // An index past the end clears the selection, as -1 does.
    if (i >= count()) i = -1;
    if (i == m_selected) return;
    int old = m_selected;
    // Set before drawing, since DrawItem reads m_selected to choose the state: the old item is
    // then drawn plain and the new one highlighted.
    m_selected = i;
    if (!IsWindow(m_hwnd)) return;
    HDC dc = GetDC(m_hwnd);
    if (old >= 0) DrawItem(dc, old, ODA_SELECT);
    if (i >= 0 && IsWindow(m_hwnd)) DrawItem(dc, i, ODA_SELECT);
    if (IsWindow(m_hwnd)) ReleaseDC(m_hwnd, dc);
}

void MenuWindow::DrawItem(HDC dc, int i, UINT action) {
    Menu* m = MenuTable::Get().Find(m_menu);
    // The item list may have changed since Measure, so an index needs both an item to show and a
    // rectangle to show it in.
    if (!m || i < 0 || static_cast<size_t>(i) >= m->items.size() || i >= count()) return;
    const MenuItem& it = m->items[static_cast<size_t>(i)];
    UINT state = 0;
    if (i == m_selected) state |= ODS_SELECTED;
    if (it.state & MF_GRAYED) state |= ODS_GRAYED;
    if (it.state & MF_DISABLED) state |= ODS_DISABLED;
    if (it.state & MFS_CHECKED) state |= ODS_CHECKED;
    RECT r = m_rects[static_cast<size_t>(i)];
    if (!(it.type & MFT_OWNERDRAW)) {
        DrawDefaultItem(dc, i, r, state);
        return;
    }
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemID = it.id;
    dis.itemAction = action;
    dis.itemState = state;
    // For a menu, this field carries the menu handle instead of a window.
    dis.hwndItem = reinterpret_cast<HWND>(m_menu);
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = it.data;
    if (IsWindow(m_owner)) SendMessageW(m_owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
}

void MenuWindow::DrawDefaultItem(HDC dc, int i, const RECT& r, UINT state) {
    // Relies on DrawItem having just found the menu and checked i, with no message sent in
    // between; a new caller must do the same.
    const MenuItem& it = MenuTable::Get().Find(m_menu)->items[static_cast<size_t>(i)];
    bool disabled = (state & (ODS_GRAYED | ODS_DISABLED)) != 0;
    bool hilite = (state & ODS_SELECTED) && !it.separator();
    // Filling the whole rectangle first lets Select redraw an item without erasing, as the old
    // highlight is painted over.
    Fill(dc, r, hilite ? kHilite : kBack);
    int h = r.bottom - r.top;
    if (it.separator()) {
        // With a height of 9, h / 2 is 4: a one-pixel line with four pixels free above and below.
        Fill(dc, Rect(r.left + kGutter, r.top + h / 2, r.right - 4, r.top + h / 2 + 1), kSeparator);
        return;
    }
    COLORREF ink = disabled ? kGrayText : kText;
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    int cy = r.top + h / 2;
    if (state & ODS_CHECKED) {
        // A tick in the gutter.
        int x = r.left + 8;
        // The second pass repeats the tick one pixel lower to thicken it. For cy = 14 the first
        // pass goes from y 13 down to 16 and up to 9.
        for (int d = 0; d < 2; ++d) {
            Line(dc, x, cy + d - 1, x + 3, cy + d + 2);
            Line(dc, x + 3, cy + d + 2, x + 10, cy + d - 5);
        }
    }
    if (it.sub) {
        // A small right-pointing triangle.
        int x = r.right - 14;
        // LineTo leaves out the end point, so the columns are 7, 5, 3 and 1 pixels high.
        for (int d = 0; d < 4; ++d) Line(dc, x + d, cy - 3 + d, x + d, cy + 4 - d);
    }
    // The pen must be out of the DC before it is deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);

    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    std::wstring main, accel;
    SplitAtTab(it.text, &main, &accel);
    // Both texts share this rectangle, one aligned left and one right; as items have equal widths,
    // accelerators line up along the right side.
    RECT tr = Rect(r.left + kGutter, r.top, r.right - kArrowSpace, r.bottom);
    DrawTextW(dc, main.c_str(), static_cast<int>(main.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accel.empty())
        DrawTextW(dc, accel.c_str(), static_cast<int>(accel.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    SelectObject(dc, oldFont);
}

// Paints only the ring around the items: a one-pixel edge, then background up to kFrame. The item
// area is left alone, so a frame repaint does not wipe the items.
void MenuWindow::DrawFrame(HDC dc) {
    int w = m_size.cx, h = m_size.cy;
    Fill(dc, Rect(0, 0, w, 1), kEdge);
    Fill(dc, Rect(0, h - 1, w, h), kEdge);
    Fill(dc, Rect(0, 1, 1, h - 1), kEdge);
    Fill(dc, Rect(w - 1, 1, w, h - 1), kEdge);
    Fill(dc, Rect(1, 1, w - 1, kFrame), kBack);
    Fill(dc, Rect(1, h - kFrame, w - 1, h - 1), kBack);
    Fill(dc, Rect(1, kFrame, kFrame, h - kFrame), kBack);
    Fill(dc, Rect(w - kFrame, kFrame, w - 1, h - kFrame), kBack);
}

void MenuWindow::FillBackground(HDC dc) {
    Fill(dc, Rect(kFrame, kFrame, m_size.cx - kFrame, m_size.cy - kFrame), kBack);
}

LRESULT MenuWindow::WndProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(l);
        auto* self = static_cast<MenuWindow*>(cs->lpCreateParams);
        SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(self));
        if (self) self->m_hwnd = h;
    }
    // Extra window bytes start as zero, so messages before WM_NCCREATE, like those after
    // WM_NCDESTROY, go to the default handler.
    auto* self = reinterpret_cast<MenuWindow*>(GetWindowLongPtrW(h, 0));
    if (!self) return DefWindowProcW(h, msg, w, l);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrW(h, 0, 0);
        self->m_hwnd = nullptr;
        return DefWindowProcW(h, msg, w, l);
    }
    return self->Proc(msg, w, l);
}

LRESULT MenuWindow::Proc(UINT msg, WPARAM w, LPARAM l) {
    // Kept apart because m_hwnd turns null if the window is destroyed while an item is drawn, and
    // the checks below still need the handle.
    HWND h = m_hwnd;
    switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(h);
        DrawFrame(dc);
        ReleaseDC(h, dc);
        return 0;
    }
    case WM_ERASEBKGND:
        FillBackground(reinterpret_cast<HDC>(w));
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        if (!dc) return 0;
        for (int i = 0; i < count() && IsWindow(h); ++i) {
            RECT r = m_rects[static_cast<size_t>(i)];
            // Only items overlapping the update area are drawn: for an area of y 25 to 34, an item
            // ending at 25 is skipped.
            if (r.bottom > ps.rcPaint.top && r.top < ps.rcPaint.bottom) DrawItem(dc, i, ODA_DRAWENTIRE);
        }
        if (IsWindow(h)) EndPaint(h, &ps);
        return 0;
    }
    case WM_PRINT:
    case WM_PRINTCLIENT: {
        auto dc = reinterpret_cast<HDC>(w);
        if (!dc) return 0;
        // WM_PRINTCLIENT draws the items alone, whatever flags came with it.
        LPARAM flags = msg == WM_PRINTCLIENT ? PRF_CLIENT : l;
        if (flags & PRF_NONCLIENT) DrawFrame(dc);
        // The background has to precede the items, as it fills the area they occupy.
        if (flags & PRF_ERASEBKGND) FillBackground(dc);
        if (flags & PRF_CLIENT)
            for (int i = 0; i < count() && IsWindow(h); ++i) DrawItem(dc, i, ODA_DRAWENTIRE);
        return 0;
    }
    default: return DefWindowProcW(h, msg, w, l);
    }
}

}  // namespace ktwin
