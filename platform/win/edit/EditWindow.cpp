/*
 * Runs the edit control as one object per window, created on WM_NCCREATE, reached through the
 * window's extra slot and deleted on WM_NCDESTROY. Input changes the text, caret or selection in
 * m_buf; ScrollToCaret then measures the text and adjusts m_scroll, and Invalidate requests a
 * repaint that draws from this state. Text changes are also reported to the parent. That runs the
 * parent's code, which may destroy this window, so the notification either comes last or is
 * followed by an Alive check before members are used again.
 */
#include "edit/EditWindow.h"

#include "Input.h"
#include "Message.h"
#include "Paint.h"
#include "Window.h"
#include "clipboard/Clipboard.h"
#include "edit/Edit.h"
#include "gdi/Gdi.h"

#include <algorithm>
#include <cwchar>

namespace ktwin {

namespace {

// Still below the largest int, because EditBuffer keeps its positions as int.
constexpr size_t kNoLimit = 0x7FFFFFFE;
// Ctrl with a letter arrives in WM_CHAR as the letter's place in the alphabet, so Ctrl+V, the
// 22nd, is 0x16.
constexpr wchar_t kCtrlA = 0x01, kCtrlC = 0x03, kCtrlV = 0x16, kCtrlX = 0x18, kBackspace = 0x08,
                  kCtrlBackspace = 0x7F;

bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Registered while the layer loads, so CreateWindowExW(L"EDIT") works from
// the start and class lookups find it.
const bool g_registered = EditWindow::RegisterClassOnce();

}  // namespace

bool RegisterEditClass() { return EditWindow::RegisterClassOnce(); }

bool EditWindow::RegisterClassOnce() {
    WNDCLASSEXW info;
    // Makes repeated calls harmless: the second one finds the class and stops here.
    if (GetClassInfoExW(nullptr, kEditClassName, &info)) return true;
    WNDCLASSEXW wc;
    // Without CS_DBLCLKS the window would get a second WM_LBUTTONDOWN instead of WM_LBUTTONDBLCLK,
    // and word selection would not work.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &EditWindow::Proc;
    // Room for the one pointer that From reads at offset 0.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = kEditClassName;
    return RegisterClassExW(&wc) != 0;
}

EditWindow* EditWindow::From(HWND hwnd) { return reinterpret_cast<EditWindow*>(GetWindowLongPtrW(hwnd, 0)); }

LRESULT EditWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    (void)g_registered;
    if (msg == WM_NCCREATE) {
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new EditWindow(hwnd)));
        return TRUE;
    }
    EditWindow* self = From(hwnd);
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY find no object and get default
    // handling.
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // The slot is cleared before the delete, so From and Alive cannot find a dead object.
        SetWindowLongPtrW(hwnd, 0, 0);
        delete self;
        return 0;
    }
    return self->Handle(msg, wParam, lParam);
}

bool EditWindow::Enabled() const { return IsWindowEnabled(m_hwnd) != FALSE; }
bool EditWindow::Style(DWORD bit) const { return (static_cast<DWORD>(GetWindowLongW(m_hwnd, GWL_STYLE)) & bit) != 0; }

// ---------------------------------------------------------------- messages

LRESULT EditWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The initial text is set without TextChanged, so creating the window sends no EN_CHANGE.
        if (cs && cs->lpszName) m_buf.Assign(cs->lpszName);
        return 0;
    }
    case WM_SETTEXT:
        // Assign ignores m_limit: the limit holds for typed, pasted and replaced text, not for
        // text set as a whole.
        m_buf.Assign(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"");
        m_scroll = 0;
        TextChanged();
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<wchar_t*>(lParam);
        if (!buf || wParam == 0) return 0;
        // wParam counts the terminating null: a buffer of 4 receives "hel" from "hello" and the
        // result is 3. The zero check above keeps wParam - 1 from wrapping.
        size_t n = std::min<size_t>(m_buf.text().size(), wParam - 1);
        std::wmemcpy(buf, m_buf.text().data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return m_buf.length();
    case WM_SETFONT:
        // Only the handle is kept and it is never deleted here, so the font must outlive its use
        // by this window.
        m_font = reinterpret_cast<HFONT>(wParam);
        ScrollToCaret();
        if (LOWORD(static_cast<uintptr_t>(lParam))) Invalidate();
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(m_font);

    case EM_SETSEL: {
        int start = static_cast<int>(static_cast<intptr_t>(wParam));
        int end = static_cast<int>(static_cast<intptr_t>(lParam));
        if (start == -1) {
            m_buf.MoveTo(m_buf.caret(), false);  // no selection; the caret stays
        } else {
            // The start becomes the anchor and the end the caret, so a start beyond the end puts
            // the caret on the left. Select clamps values past the text. The view does not scroll;
            // EM_SCROLLCARET does that.
            if (end < 0) end = m_buf.length();
            m_buf.Select(start, end);
        }
        Invalidate();
        return 0;
    }
    case EM_GETSEL: {
        DWORD start = static_cast<DWORD>(m_buf.selStart());
        DWORD end = static_cast<DWORD>(m_buf.selEnd());
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
        // Two positions fit the result only as 16-bit halves. Beyond that the result is -1, while
        // the pointers have already received the full values.
        if (start > 0xFFFF || end > 0xFFFF) return -1;
        return MAKELONG(static_cast<int>(start), static_cast<int>(end));
    }
    case EM_SCROLLCARET:
        ScrollToCaret();
        Invalidate();
        return TRUE;
    case EM_LIMITTEXT:
        // Lowering the limit does not shorten text that is already longer; it only stops further
        // insertion.
        m_limit = wParam == 0 ? kNoLimit : std::min<size_t>(wParam, kNoLimit);
        return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(m_limit);
    case EM_REPLACESEL: {
        std::wstring s = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        if (Insert(s)) TextChanged();
        return 0;
    }

    case WM_CUT: {
        // The handle is copied first so that the check after Copy need not read it from an object
        // that may be gone.
        HWND self = m_hwnd;
        Copy();
        if (Alive(self)) Clear();
        return 0;
    }
    case WM_COPY: Copy(); return 0;
    case WM_PASTE: Paste(); return 0;
    case WM_CLEAR: Clear(); return 0;

    case WM_CHAR: OnChar(static_cast<wchar_t>(wParam)); return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam)); return 0;
    // Claims characters and arrow keys from dialog navigation. Tab is not claimed and still moves
    // between controls.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;

    case WM_LBUTTONDOWN:
        OnButtonDown(lParam, (wParam & MK_SHIFT) != 0);
        return 0;
    case WM_LBUTTONDBLCLK: {
        if (!Enabled()) return 0;
        // Double-clicking the "b" of "abc def" selects 0 to 3 and leaves the caret at 3.
        auto [first, last] = m_buf.WordAt(IndexAtClientX(GET_X_LPARAM(lParam)));
        m_buf.Select(first, last);
        ScrollToCaret();
        Invalidate();
        return 0;
    }
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); return 0;
    case WM_LBUTTONUP: EndDrag(); return 0;
    // The capture is already lost, so only the flag is cleared; there is nothing to release.
    case WM_CAPTURECHANGED: m_dragging = false; return 0;
    case WM_RBUTTONDOWN:
        // Takes the focus but leaves caret and selection as they are.
        if (Enabled() && GetFocus() != m_hwnd) SetFocus(m_hwnd);
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
            return TRUE;
        }
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);

    case WM_SETFOCUS:
        m_focused = true;
        Invalidate();
        Notify(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        // A drag cannot outlive the focus; the capture is given back before the parent is told.
        EndDrag();
        Invalidate();
        Notify(EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        if (!wParam) EndDrag();
        Invalidate();
        return 0;
    case WM_SIZE:
        ScrollToCaret();
        Invalidate();
        return 0;
    case WM_ERASEBKGND: return 1;  // WM_PAINT fills the whole window
    case WM_PAINT: Paint(); return 0;
    default: return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }
}

// ---------------------------------------------------------------- notifications

bool EditWindow::Alive(HWND self) const { return IsWindow(self) && From(self) == this; }

// Returns false when the parent destroyed this window while handling the code; the caller must
// then touch no member. Without a parent nothing is sent and the result is true.
bool EditWindow::Notify(WORD code) {
    HWND self = m_hwnd;
    HWND parent = GetParent(self);
    if (!parent) return true;
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(self), code), reinterpret_cast<LPARAM>(self));
    return Alive(self);
}

void EditWindow::TextChanged() {
    ScrollToCaret();
    Invalidate();
    // Stays last: the window may be gone afterwards, and the parent already sees the scrolled
    // state.
    Notify(EN_CHANGE);
}

// ---------------------------------------------------------------- editing

bool EditWindow::Insert(std::wstring s) {
    // One line only: pasted text ends at its first line break.
    size_t eol = s.find_first_of(L"\r\n");
    // "one\r\ntwo" inserts "one"; a text that starts with a line break inserts nothing, yet still
    // removes a selection.
    if (eol != std::wstring::npos) s.resize(eol);
    size_t limit = m_limit;
    if (!Style(ES_AUTOHSCROLL)) {
        // Without scrolling, only what fits in the window may be typed.
        EditTextMetrics fit;
        // Tries the insertion on a copy of the buffer and drops the last character until the
        // result fits, leaving one pixel for the caret. The separate metrics object keeps the
        // measurements in m_metrics for the real text.
        while (!s.empty()) {
            EditBuffer probe = m_buf;
            probe.Replace(s, limit);
            fit.Measure(m_font, probe.text());
            if (fit.Width() <= VisibleWidth() - 1) break;
            s.pop_back();
        }
        // With a selection, an empty string still goes on, and the selection is deleted.
        if (s.empty() && !m_buf.hasSelection()) return false;
    }
    bool cut = false;
    bool changed = m_buf.Replace(s, limit, &cut);
    // Only characters refused by m_limit count as cut; those dropped for lack of width were
    // removed before. False here also keeps the caller from running TextChanged on a destroyed
    // window.
    if (cut && !Notify(EN_MAXTEXT)) return false;
    return changed;
}

void EditWindow::Copy() {
    if (!m_buf.hasSelection()) return;
    std::wstring text = m_buf.selectedText();
    if (!OpenClipboard(m_hwnd)) return;
    EmptyClipboard();
    // One character more for the terminating null, which c_str() supplies to the copy below.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (auto* p = static_cast<wchar_t*>(GlobalLock(mem))) {
        std::wmemcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(mem);
        // On success the clipboard owns the memory, so it is freed here only when the call fails.
        if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
    } else if (mem) {
        GlobalFree(mem);
    }
    CloseClipboard();
}

void EditWindow::Paste() {
    if (!OpenClipboard(m_hwnd)) return;
    std::wstring text;
    bool got = false;
    if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(mem))) {
            size_t n = GlobalSize(mem) / sizeof(wchar_t);
            // Stops at the first null but never reads past the block, should the data have no
            // terminator.
            text.assign(p, std::find(p, p + n, L'\0'));
            GlobalUnlock(mem);
            got = true;
        }
    }
    // The text is copied and the clipboard closed before Insert, whose notifications run the
    // parent's code.
    CloseClipboard();
    if (got && Insert(text)) TextChanged();
}

void EditWindow::Clear() {
    // DeleteForward without a selection would remove the character after the caret, hence the
    // check first.
    if (m_buf.hasSelection() && m_buf.DeleteForward(false)) TextChanged();
}

void EditWindow::OnChar(wchar_t c) {
    if (!Enabled()) return;
    switch (c) {
    case kCtrlA:
        m_buf.Select(0, m_buf.length());
        ScrollToCaret();
        Invalidate();
        return;
    case kCtrlC: Copy(); return;
    case kCtrlV: Paste(); return;
    // Sent as a message so that the cut takes the WM_CUT path with its check between copying and
    // clearing.
    case kCtrlX: SendMessageW(m_hwnd, WM_CUT, 0, 0); return;
    case kBackspace:
    case kCtrlBackspace:
        if (m_buf.DeleteBackward(c == kCtrlBackspace)) TextChanged();
        return;
    default: break;
    }
    if (c < 0x20) return;  // Enter, Tab, Escape and other controls type nothing
    // The filter sits on typing only, which is why pasted text passes with any characters.
    if (Style(ES_NUMBER) && (c < L'0' || c > L'9')) return;
    if (Insert(std::wstring(1, c))) TextChanged();
}

void EditWindow::OnKeyDown(UINT vk) {
    if (!Enabled()) return;
    bool shift = KeyDown(VK_SHIFT);
    bool ctrl = KeyDown(VK_CONTROL);
    int pos = m_buf.caret();
    switch (vk) {
    // Without Shift, a selection collapses to its near edge: with 2 to 5 selected, Left goes to 2
    // and Right to 5. Stepping to -1 or past the end is harmless because MoveTo clamps.
    case VK_LEFT:
        if (ctrl)
            pos = m_buf.WordLeft(pos);
        else if (m_buf.hasSelection() && !shift)
            pos = m_buf.selStart();
        else
            --pos;
        break;
    case VK_RIGHT:
        if (ctrl)
            pos = m_buf.WordRight(pos);
        else if (m_buf.hasSelection() && !shift)
            pos = m_buf.selEnd();
        else
            ++pos;
        break;
    case VK_HOME: pos = 0; break;
    case VK_END: pos = m_buf.length(); break;
    case VK_DELETE:
        // Shift+Delete cuts. Otherwise Delete removes the selection or, without one, the next
        // character, or up to the next word with Ctrl.
        if (shift && !ctrl) {
            SendMessageW(m_hwnd, WM_CUT, 0, 0);
        } else if (m_buf.DeleteForward(ctrl)) {
            TextChanged();
        }
        // Returns instead of reaching the shared code below, since TextChanged has already
        // scrolled and the window may no longer exist.
        return;
    case VK_INSERT:
        if (ctrl && !shift) Copy();
        if (shift && !ctrl) Paste();
        return;
    default: return;
    }
    m_buf.MoveTo(pos, shift);
    ScrollToCaret();
    Invalidate();
}

void EditWindow::OnButtonDown(LPARAM lParam, bool extend) {
    if (!Enabled()) return;
    HWND self = m_hwnd;
    if (GetFocus() != self) {
        SetFocus(self);
        // The focus change notifies parents, and one of them may destroy this window. The caret is
        // placed afterwards, so the click prevails over a selection set in EN_SETFOCUS.
        if (!Alive(self)) return;
    }
    m_buf.MoveTo(IndexAtClientX(GET_X_LPARAM(lParam)), extend);
    m_dragging = true;
    // With the capture, moves outside the window still arrive and can extend the selection.
    SetCapture(self);
    ScrollToCaret();
    Invalidate();
}

void EditWindow::OnMouseMove(WPARAM wParam, LPARAM lParam) {
    if (!m_dragging) return;
    // The button may have gone up where we did not see it.
    if (!(wParam & MK_LBUTTON) || GetCapture() != m_hwnd) {
        EndDrag();
        return;
    }
    int before = m_buf.caret();
    // The anchor stays where the button went down. A pointer beyond the edge picks a hidden
    // boundary, and ScrollToCaret then brings it into view.
    m_buf.MoveTo(IndexAtClientX(GET_X_LPARAM(lParam)), true);
    if (m_buf.caret() == before) return;
    ScrollToCaret();
    Invalidate();
}

void EditWindow::EndDrag() {
    if (!m_dragging) return;
    // Cleared before the release, so a WM_CAPTURECHANGED caused by it finds the drag already over.
    m_dragging = false;
    if (GetCapture() == m_hwnd) ReleaseCapture();
}

// ---------------------------------------------------------------- geometry

void EditWindow::Measure() { m_metrics.Measure(m_font, m_buf.text()); }

int EditWindow::VisibleWidth() const {
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    // At least 1, so a very narrow window does not give the scroll arithmetic a zero or negative
    // width.
    return std::max(1, static_cast<int>(rc.right - rc.left) - 2 * kMargin);
}

int EditWindow::IndexAtClientX(int x) {
    Measure();
    // Takes away the text's left end to turn a client position into an offset within the text,
    // matching where Paint draws it.
    return m_metrics.IndexAt(x - TextLeft());
}

void EditWindow::ScrollToCaret() {
    Measure();
    if (!Style(ES_AUTOHSCROLL)) {
        m_scroll = 0;
        return;
    }
    int visible = VisibleWidth();
    // With 100 pixels visible, no scroll and the caret at 150, the scroll becomes 51 and the caret
    // lands on pixel 99, the last one.
    int caretX = m_metrics.X(m_buf.caret());
    // The caret is one pixel wide: it must fit left of the right margin.
    if (caretX < m_scroll)
        m_scroll = caretX;
    else if (caretX > m_scroll + visible - 1)
        m_scroll = caretX - visible + 1;
    // No blank space right of the text while some is hidden on the left.
    int maxScroll = std::max(0, m_metrics.Width() + 1 - visible);
    // After a deletion this pulls the text back right: at a width of 120 with 100 visible, a
    // scroll of 51 drops to 21.
    m_scroll = std::clamp(m_scroll, 0, std::max(maxScroll, 0));
    if (caretX < m_scroll) m_scroll = caretX;
}

void EditWindow::Invalidate() { InvalidateRect(m_hwnd, nullptr, FALSE); }

// ---------------------------------------------------------------- drawing

HBRUSH EditWindow::QueryColors(HDC dc) {
    bool enabled = Enabled();
    // Set before asking, so a parent that returns a brush but changes only one colour keeps the
    // other default.
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkColor(dc, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(m_hwnd))
        brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                                                      reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(m_hwnd)));
    if (!brush) {
        // Nobody chose: the standard colours again, whatever was set meanwhile.
        SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        SetBkColor(dc, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        brush = GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    }
    // The brush stays the property of the parent or the system; Paint uses it without deleting it.
    return brush;
}

void EditWindow::Paint() {
    HWND self = m_hwnd;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(self, &ps);
    if (!dc) return;
    RECT rc;
    GetClientRect(self, &rc);
    HBRUSH brush = QueryColors(dc);
    if (!Alive(self)) {  // destroyed by the parent while it chose colours
        EndPaint(self, &ps);
        return;
    }
    FillRect(dc, &rc, brush);

    // Measured only now because the parent may have changed the text or font while choosing
    // colours.
    Measure();
    HGDIOBJ oldFont = SelectObject(dc, m_font ? m_font : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    const std::wstring& text = m_buf.text();
    int left = TextLeft();
    int height = m_metrics.LineHeight();
    if (!text.empty()) TextOutW(dc, left, 0, text.c_str(), static_cast<int>(text.size()));

    // Without the focus the selection is kept but not shown.
    bool showSelection = m_focused && m_buf.hasSelection();
    if (showSelection) {
        RECT sel{left + m_metrics.X(m_buf.selStart()), 0, left + m_metrics.X(m_buf.selEnd()), height};
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
        COLORREF oldColor = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        // The whole text is drawn again, clipped to the highlight, so the selected glyphs fall
        // exactly on the first ones. Drawing the selected part alone could shape or place them
        // differently.
        IntersectClipRect(dc, sel.left, sel.top, sel.right, sel.bottom);
        TextOutW(dc, left, 0, text.c_str(), static_cast<int>(text.size()));
        // Removes the clip, which would otherwise hide a caret at the selection's right edge.
        SelectClipRgn(dc, nullptr);
        SetTextColor(dc, oldColor);
    }
    if (m_focused && Enabled()) {
        int x = left + m_metrics.X(m_buf.caret());
        RECT caret{x, 0, x + 1, std::min<LONG>(height, rc.bottom)};
        // The text colour is restored by now, so the caret takes the colour the parent chose, not
        // the highlight's.
        HBRUSH caretBrush = CreateSolidBrush(GetTextColor(dc));
        FillRect(dc, &caret, caretBrush);
        DeleteObject(caretBrush);
    }
    SelectObject(dc, oldFont);
    EndPaint(self, &ps);
}

}  // namespace ktwin
