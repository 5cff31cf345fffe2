/*
 * Gives a control scroll bars without child windows: it computes their rectangles, draws them and
 * turns mouse, wheel, key and menu input into scroll positions. OnMouseMessage starts an action
 * through PressScrollPart, which records the pressed part; a timer or ThumbDrag then continues it
 * until the release or StopAutoRepeat clears that part. Positions live in m_siV and m_siH; derived
 * classes can set the ranges in RecalcScroll and react in OnVScroll and OnHScroll. Drawing ends in
 * DrawBody, either on the given graphics or on a bitmap copied to the owner. One static pointer,
 * shared by the controls, names the one whose repeat is running.
 */
#include "KtWindow.h"

#include "ColorScheme.h"
#include "KtMenuEx.h"

#include "mfc/CWnd.h"

#include <algorithm>

using namespace Gdiplus;

namespace {

// The control whose auto-repeat timer runs, and the direction of a running
// page repeat (TRUE: toward the start). One scroll action at a time.
CKtWindow* s_running = nullptr;
BOOL s_pageToStart = FALSE;

// The right and bottom edges do not count, so where two parts meet a point belongs to one of them:
// y + 13 is in the vertical track, not in the up arrow. A null point is in no rectangle.
bool Contains(const RECT& r, const POINT* pt) {
    return pt && pt->x >= r.left && pt->x < r.right && pt->y >= r.top && pt->y < r.bottom;
}

// If hi is below lo, the result is lo.
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// The thumb along a track without the minimum-length check.
void ThumbCompute(int s, int L, const tagKtScrollInfo& si, int* start, int* length) {
    // The track stands for nMax + nPage + 1 units and the thumb for nPage of them. With L 200,
    // nMax 100, nPage 300 and nPos 50 the total is 401, the thumb is 149 long and starts 24 pixels
    // into the track.
    const double total = static_cast<double>(si.nMax) + si.nPage + 1;
    double offset = L * static_cast<double>(si.nPos) / total;
    int t = static_cast<int>(L * static_cast<double>(si.nPage) / total);
    // A length of 10 or less becomes 11, and the offset is rescaled to the L - 11 pixels left for
    // movement. With L 200, nMax 989, nPage 10 and nPos 495 the length 2 becomes 11 and the offset
    // is 94.
    if (t <= 10) {
        t = 11;
        offset = static_cast<double>(si.nPos) / (static_cast<double>(si.nMax) + 1) * (L - 11);
    }
    const int end = s + L;
    int st;
    // Rounding down could leave a gap at the end of the track, so the last position is pinned to
    // it. With L 200, nMax 100 and nPage 300 the offset would be 49, while the pinned one is 51.
    if (si.nPos == si.nMax) {
        st = end - t;
    } else {
        st = s + static_cast<int>(offset);
        if (st + t > end) st = end - t;
    }
    // With nMax 0 the position is both first and last; the start wins, because the next test asks
    // for a range above zero.
    if (si.nPos == 0) st = s;
    if (si.nPos == si.nMax && si.nMax > 0) st = end - t;
    *start = st;
    *length = t;
}

}  // namespace

CKtWindow::CKtWindow() = default;

// The loop kills each id from TimerLineDown through TimerHPage, so these constants must stay
// consecutive. The owner window may already be gone at this point, hence the IsWindow test.
CKtWindow::~CKtWindow() {
    if (s_running == this) {
        // A timer left running would call into a deleted control.
        if (::IsWindow(m_hOwner))
            for (UINT_PTR id = TimerLineDown; id <= TimerHPage; ++id) ::KillTimer(m_hOwner, id);
        s_running = nullptr;
    }
    for (auto* menu : {&m_pVMenu, &m_pHMenu}) {
        if (*menu && (*menu)->GetSafeHmenu()) (*menu)->Destroy();
        menu->reset();
    }
}

CKtWindow* CKtWindow::GetRunningControl() { return s_running; }

// ---- geometry ----

BOOL CKtWindow::GetPartRect(int part, RECT* out) {
    RECT rc;
    GetRect(&rc);
    return GetPartRect(part, rc, out);
}

// Computes a part from the given rectangle, so hit tests and drawing share one layout. A part of a
// bar that is not shown, or an unknown part, gives FALSE and leaves out unchanged. The range tests
// need the vertical parts, and likewise the horizontal parts, to have consecutive values.
BOOL CKtWindow::GetPartRect(int part, const RECT& rc, RECT* out) {
    if (!out) return FALSE;
    const int x = rc.left, y = rc.top, w = rc.right - rc.left, h = rc.bottom - rc.top;
    const bool vertical = part >= PartUpArrow && part <= PartVThumb;
    const bool horizontal = part >= PartLeftArrow && part <= PartHThumb;
    if ((vertical && !HasVScroll()) || (horizontal && !HasHScroll()) || (!vertical && !horizontal)) return FALSE;
    // Each bar stops short of the corner when the other one is shown. With y 0 and h 300 the down
    // arrow covers 270 to 282 above a horizontal bar, and 287 to 299 without one.
    const int vTrackBottom = y + h - 30 + (HasHScroll() ? 0 : 17);
    const int hTrackRight = x + w - 30 + (HasVScroll() ? 0 : 17);
    const RECT vTrack{x + w - 18, y + 13, x + w - 2, vTrackBottom};
    const RECT hTrack{x + 13, y + h - 18, hTrackRight, y + h - 2};
    int st = 0, t = 0;
    switch (part) {
    case PartUpArrow: *out = RECT{x + w - 18, y + 1, x + w - 2, y + 13}; return TRUE;
    case PartVPage: *out = vTrack; return TRUE;
    case PartDownArrow: *out = RECT{x + w - 18, vTrackBottom, x + w - 2, vTrackBottom + 12}; return TRUE;
    case PartVThumb:
        if (!ThumbSpan(vTrack.top, vTrack.bottom - vTrack.top, m_siV, &st, &t)) return FALSE;
        *out = RECT{vTrack.left + 1, st, vTrack.left + 15, st + t};
        return TRUE;
    case PartLeftArrow: *out = RECT{x + 1, y + h - 18, x + 13, y + h - 2}; return TRUE;
    case PartHPage: *out = hTrack; return TRUE;
    case PartRightArrow: *out = RECT{hTrackRight, y + h - 18, hTrackRight + 12, y + h - 2}; return TRUE;
    case PartHThumb:
        if (!ThumbSpan(hTrack.left, hTrack.right - hTrack.left, m_siH, &st, &t)) return FALSE;
        *out = RECT{st, hTrack.top + 1, st + t, hTrack.top + 15};
        return TRUE;
    default: return FALSE;
    }
}

// Below 13 pixels there is no thumb: the smallest one is 11 long, and the painted track loses one
// pixel at each end.
BOOL CKtWindow::ThumbSpan(int s, int L, const tagKtScrollInfo& si, int* start, int* length) {
    if (L < 13 || !start || !length) return FALSE;
    ThumbCompute(s, L, si, start, length);
    return TRUE;
}

// The thumb as painted lies in a track inset by one pixel at both ends, so it can differ slightly
// from the thumb rectangle that GetPartRect gives for hit tests. A drag starts from this one
// because ThumbDrag works with the same inset.
BOOL CKtWindow::DrawnThumb(BOOL vertical, const RECT& rc, RECT* out) {
    RECT track;
    if (!GetPartRect(vertical ? PartVPage : PartHPage, rc, &track)) return FALSE;
    const int L = vertical ? track.bottom - track.top : track.right - track.left;
    if (L <= 12) return FALSE;
    int st = 0, t = 0;
    if (vertical) {
        ThumbCompute(track.top + 1, L - 2, m_siV, &st, &t);
        *out = RECT{track.left + 1, st, track.left + 15, st + t};
    } else {
        ThumbCompute(track.left + 1, L - 2, m_siH, &st, &t);
        *out = RECT{st, track.top + 1, st + t, track.top + 15};
    }
    return TRUE;
}

int CKtWindow::PartAt(const POINT* pt) {
    RECT r;
    for (int part : {PartUpArrow, PartDownArrow, PartVPage, PartVThumb, PartLeftArrow, PartRightArrow, PartHPage,
                     PartHThumb}) {
        if (!GetPartRect(part, &r) || !Contains(r, pt)) continue;
        // A page rectangle spans the whole track, thumb included, so the thumb has to be ruled out
        // before the page is reported. Its value is taken as part + 1, which ties the order of the
        // part constants to this line.
        if (part == PartVPage || part == PartHPage) {
            RECT thumb;
            if (GetPartRect(part + 1, &thumb) && Contains(thumb, pt)) return part + 1;
        }
        return part;
    }
    return PartNone;
}

BOOL CKtWindow::IsOnScrollBar(const POINT* pt) { return PartAt(pt) != PartNone; }

// ---- scroll state ----

BOOL CKtWindow::HasHScroll() { return m_siH.nMax > 0; }
// A range above zero is what makes a bar exist; the geometry, and with it hit tests and drawing,
// depends on this.
BOOL CKtWindow::HasVScroll() { return m_siV.nMax > 0; }
void CKtWindow::OnVScroll() {}
void CKtWindow::OnHScroll() {}
// A derived class can set m_siV and m_siH here. Refresh, Move and OnOwnerResized call it before
// they draw, since the bars' geometry depends on the new range.
void CKtWindow::RecalcScroll() {}

void CKtWindow::Refresh() {
    RecalcScroll();
    Draw(nullptr, nullptr);
}

// Stores the position limited to 0 through nMax and tells whether it changed. It neither draws nor
// calls the scroll hooks; that is left to the callers, several of which skip both when the result
// is FALSE.
BOOL CKtWindow::SetScrollPos(BOOL vertical, int pos) {
    tagKtScrollInfo& si = vertical ? m_siV : m_siH;
    pos = Clamp(pos, 0, std::max(si.nMax, 0));
    if (pos == si.nPos) return FALSE;
    si.nPos = pos;
    return TRUE;
}

void CKtWindow::NotifyScroll(BOOL vertical) {
    if (vertical)
        OnVScroll();
    else
        OnHScroll();
}

// Moves by one unit and does nothing at a limit, so an arrow held down causes no further redraws
// once the end is reached.
void CKtWindow::LineStep(BOOL vertical, BOOL towardStart) {
    tagKtScrollInfo& si = vertical ? m_siV : m_siH;
    if (si.nMax <= 0) return;
    if (towardStart ? si.nPos <= 0 : si.nPos >= si.nMax) return;
    si.nPos += towardStart ? -1 : 1;
    Draw(nullptr, nullptr);
    NotifyScroll(vertical);
}

void CKtWindow::PageStep(BOOL vertical, BOOL towardStart) {
    tagKtScrollInfo& si = vertical ? m_siV : m_siH;
    if (si.nMax <= 0) return;
    // At a limit the position stays and nothing is redrawn, but the hook is still called.
    if (towardStart ? si.nPos <= 0 : si.nPos >= si.nMax) {
        NotifyScroll(vertical);
        return;
    }
    SetScrollPos(vertical, si.nPos + (towardStart ? -si.nPage : si.nPage));
    POINT cursor;
    RECT thumb;
    if (m_hOwner && ::GetCursorPos(&cursor) && ::ScreenToClient(m_hOwner, &cursor) &&
        GetPartRect(vertical ? PartVThumb : PartHThumb, &thumb)) {
        const int c = vertical ? cursor.y : cursor.x;
        const int start = vertical ? thumb.top : thumb.left;
        const int end = vertical ? thumb.bottom : thumb.right;
        // A page repeat ends when the thumb has reached the pointer; without this it would run on
        // to the end of the track. Paging up with the pointer at 120 stops once the thumb's top is
        // at 120 or less.
        if (towardStart ? c >= start : end >= c) StopAutoRepeat();
    }
    Draw(nullptr, nullptr);
    NotifyScroll(vertical);
}

// The timer procedure is given only a window and a timer id, so the control is remembered in
// s_running for it. Without an owner window there is no repeat.
void CKtWindow::StartRepeat(UINT_PTR timer, UINT ms) {
    if (!m_hOwner) return;
    ::SetTimer(m_hOwner, timer, ms, &CKtWindow::RepeatTimerProc);
    s_running = this;
}

// The pressed part decides which timer is killed, so m_nPressedPart must still hold it when this
// is called. Clearing it earlier would leave the timer running.
void CKtWindow::StopAutoRepeat() {
    UINT_PTR timer = 0;
    switch (m_nPressedPart) {
    case PartUpArrow: timer = TimerLineUp; break;
    case PartDownArrow: timer = TimerLineDown; break;
    case PartVPage: timer = TimerVPage; break;
    case PartLeftArrow: timer = TimerLineLeft; break;
    case PartRightArrow: timer = TimerLineRight; break;
    case PartHPage: timer = TimerHPage; break;
    default:
        // A thumb drag ends with the capture.
        if (!::GetCapture()) m_nPressedPart = PartNone;
        return;
    }
    if (m_hOwner) ::KillTimer(m_hOwner, timer);
    s_running = nullptr;
    m_nPressedPart = PartNone;
}

void CKtWindow::RepeatTimerProc(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    // Killing a timer does not remove a WM_TIMER that is already queued, so a tick can still
    // arrive when nothing is running.
    CKtWindow* c = s_running;
    if (!c) {
        ::KillTimer(hwnd, id);
        return;
    }
    switch (id) {
    case TimerLineDown: c->LineStep(TRUE, FALSE); break;
    case TimerLineUp: c->LineStep(TRUE, TRUE); break;
    case TimerVPage: c->PageStep(TRUE, s_pageToStart); break;
    case TimerLineLeft: c->LineStep(FALSE, TRUE); break;
    case TimerLineRight: c->LineStep(FALSE, FALSE); break;
    case TimerHPage: c->PageStep(FALSE, s_pageToStart); break;
    default: break;
    }
}

// Turns the pointer's movement since the press into a position, the reverse of ThumbCompute. The
// distance is measured from the stored start of the drag and not from the last move, so rounding
// errors do not add up.
void CKtWindow::ThumbDrag(BOOL vertical, const POINT* pt) {
    RECT track;
    if (!pt || !GetPartRect(vertical ? PartVPage : PartHPage, &track)) return;
    const int L = (vertical ? track.bottom - track.top : track.right - track.left) - 2;
    if (L < 11) return;
    const int S = (vertical ? track.top : track.left) + 1;
    tagKtScrollInfo& si = vertical ? m_siV : m_siH;
    const int p = vertical ? pt->y : pt->x;
    // With the pointer beyond one end and the position already there, no movement can change
    // anything.
    if (p <= S && si.nPos == 0) return;
    if (p >= S + L && si.nPos == si.nMax) return;
    const int newStart =
        (vertical ? m_rcDragThumb.top : m_rcDragThumb.left) + p - (vertical ? m_ptDragStart.y : m_ptDragStart.x);
    int st = 0, t = 0;
    ThumbCompute(S, L, si, &st, &t);
    long long pos;
    if (t == 11) {
        if (L - 11 <= 0) return;  // the thumb fills the track: nowhere to go
        // The shortest thumb has L - 11 pixels to move in, which stand for nMax + 1 units: with L
        // 200 and nMax 989, 94 pixels give 94 * 990 / 189, position 492.
        pos = static_cast<long long>(newStart - S) * (si.nMax + 1) / (L - 11);
    } else {
        // With L 200, nMax 100 and nPage 300, a thumb start 25 pixels into the track gives 401 *
        // 25 / 200, position 50.
        pos = (static_cast<long long>(si.nMax) + si.nPage + 1) * (newStart - S) / L;
    }
    // The limits are applied before the cast to int, because a pointer far outside the track gives
    // a negative value or one beyond nMax.
    pos = std::max<long long>(0, std::min<long long>(pos, si.nMax));
    if (!SetScrollPos(vertical, static_cast<int>(pos))) return;
    Draw(nullptr, nullptr);
    NotifyScroll(vertical);
}

// ---- mouse ----

BOOL CKtWindow::PressScrollPart(const POINT* pt) {
    // TRUE when pt lies before the thumb (the page goes toward the start).
    auto pageToward = [&](BOOL vertical) -> BOOL {
        // If the track is too short for a thumb this rectangle stays zero, and a press at a
        // non-negative coordinate pages toward the end.
        RECT thumb{0, 0, 0, 0};
        GetPartRect(vertical ? PartVThumb : PartHThumb, &thumb);
        const int p = vertical ? pt->y : pt->x;
        return p < (vertical ? thumb.top : thumb.left);
    };
    // Arrows and tracks make their first step here at once and leave the later ones to the timer;
    // TRUE then asks for a redraw. A thumb press draws by itself and returns FALSE.
    switch (PartAt(pt)) {
    case PartUpArrow:
        SetScrollPos(TRUE, m_siV.nPos - 1);
        m_nPressedPart = PartUpArrow;
        StartRepeat(TimerLineUp, LineRepeatMs);
        return TRUE;
    case PartDownArrow:
        SetScrollPos(TRUE, m_siV.nPos + 1);
        m_nPressedPart = PartDownArrow;
        StartRepeat(TimerLineDown, LineRepeatMs);
        return TRUE;
    case PartVPage:
        // The direction is fixed at the press, and the timer ticks reuse it while the thumb moves
        // toward the pointer.
        s_pageToStart = pageToward(TRUE);
        SetScrollPos(TRUE, m_siV.nPos + (s_pageToStart ? -m_siV.nPage : m_siV.nPage));
        m_nPressedPart = PartVPage;
        StartRepeat(TimerVPage, PageRepeatMs);
        return TRUE;
    case PartVThumb:
    case PartHThumb: {
        const BOOL vertical = PartAt(pt) == PartVThumb;
        // The owner takes the capture so that moves beyond the control, or beyond the window,
        // still reach the drag.
        if (m_hOwner) ::SetCapture(m_hOwner);
        m_ptDragStart = *pt;
        RECT rc;
        GetRect(&rc);
        if (!DrawnThumb(vertical, rc, &m_rcDragThumb)) GetPartRect(vertical ? PartVThumb : PartHThumb, &m_rcDragThumb);
        m_nPressedPart = vertical ? PartVThumb : PartHThumb;
        Draw(nullptr, nullptr);
        return FALSE;
    }
    case PartLeftArrow:
        SetScrollPos(FALSE, m_siH.nPos - 1);
        m_nPressedPart = PartLeftArrow;
        StartRepeat(TimerLineLeft, LineRepeatMs);
        return TRUE;
    case PartRightArrow:
        SetScrollPos(FALSE, m_siH.nPos + 1);
        m_nPressedPart = PartRightArrow;
        StartRepeat(TimerLineRight, LineRepeatMs);
        return TRUE;
    case PartHPage:
        s_pageToStart = pageToward(FALSE);
        SetScrollPos(FALSE, m_siH.nPos + (s_pageToStart ? -m_siH.nPage : m_siH.nPage));
        m_nPressedPart = PartHPage;
        StartRepeat(TimerHPage, PageRepeatMs);
        return TRUE;
    default:
        return FALSE;
    }
}

// Handles one mouse message in three cases: the point is outside the control, it is inside while
// the owner holds the capture, or it is inside and nobody holds it. The result tells whether a
// redraw is due; a left release inside draws at once and returns FALSE.
BOOL CKtWindow::OnMouseMessage(HWND owner, UINT message, POINT* pt) {
    if (!m_bEnabled || !m_bVisible || !pt) return FALSE;
    const HWND capture = ::GetCapture();
    const bool ownerCaptures = owner && capture == owner;
    const bool dragging = m_nPressedPart == PartVThumb || m_nPressedPart == PartHThumb;
    BOOL redraw = FALSE;

    if (!HitTest(pt)) {
        // Without the capture, a left or right press elsewhere gives up the focus, and the first
        // message from outside puts the state back to normal.
        if (!ownerCaptures) {
            if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) KillFocus();
            if (m_nState != StateNormal) {
                OnMouseLeave();
                m_nState = StateNormal;
                redraw = TRUE;
            }
        } else if (message == WM_MOUSEMOVE) {
            if (dragging && m_bFocused) ThumbDrag(m_nPressedPart == PartVThumb, pt);
        } else if (message == WM_LBUTTONUP) {
            if (m_nState != StateNormal) {
                OnMouseLeave();
                m_nState = StateNormal;
                redraw = TRUE;
            }
            ::ReleaseCapture();
        }
        // Ends an arrow or page repeat once the pointer is outside. A thumb stays pressed here as
        // long as the capture is held, so the drag goes on; after a button release the capture is
        // already gone and the part is cleared.
        StopAutoRepeat();
        return redraw;
    }

    if (ownerCaptures) {
        if (message == WM_MOUSEMOVE) {
            if (dragging && m_bFocused) ThumbDrag(m_nPressedPart == PartVThumb, pt);
        } else if (message == WM_LBUTTONUP) {
            if (m_nState != StateHover) {
                m_nState = StateHover;
                OnClick(pt);
            }
            // Cleared before Draw, so that the thumb is painted in its normal colours again.
            m_nPressedPart = PartNone;
            Draw(nullptr, nullptr);
            ::ReleaseCapture();
        }
        return FALSE;
    }
    if (capture) return FALSE;  // another window holds the mouse

    const int before = m_nState;
    switch (message) {
    case WM_MOUSEMOVE: {
        if (m_nState != StateHover && m_nState != StatePressed) m_nState = StateHover;
        const int part = m_nPressedPart;
        if (part != PartNone && part != PartVThumb && part != PartHThumb) {
            RECT r;
            bool left = !GetPartRect(part, &r) || !Contains(r, pt);
            // The page rectangle includes the thumb, so PartAt is needed to notice that the thumb
            // has come under the pointer.
            if (!left && (part == PartVPage || part == PartHPage)) left = PartAt(pt) != part;
            if (left) {
                StopAutoRepeat();
                redraw = TRUE;
            }
        }
        OnBodyMouseMove(pt);
        break;
    }
    case WM_LBUTTONDOWN:
        if (m_nState != StatePressed) {
            m_nState = StatePressed;
            OnLButtonDown(pt);
        }
        if (PressScrollPart(pt)) redraw = TRUE;
        break;
    case WM_LBUTTONUP:
        // A control that the pointer entered with the button already down is in StateHover and
        // gets no click on the release.
        if (m_nState != StateHover) {
            m_nState = StateHover;
            OnClick(pt);
        }
        StopAutoRepeat();
        OnBodyLButtonUp(pt);
        Draw(nullptr, nullptr);
        return FALSE;
    case WM_LBUTTONDBLCLK:
        OnBodyDblClk(pt);
        break;
    case WM_RBUTTONDOWN:
        if (m_nState != StateRightPressed) {
            m_nState = StateRightPressed;
            OnBodyRButtonDown(pt);
        }
        break;
    case WM_RBUTTONUP:
        OnBodyRButtonUp(pt);
        m_nState = StateHover;
        return FALSE;
    default:
        return FALSE;
    }
    return redraw || m_nState != before;
}

void CKtWindow::OnBodyLButtonUp(POINT*) {}
void CKtWindow::OnBodyDblClk(POINT*) {}
void CKtWindow::OnBodyMouseMove(POINT*) {}
void CKtWindow::OnMouseLeave() {}

void CKtWindow::OnBodyRButtonDown(POINT* pt) { CKtButton::OnLButtonDown(pt); }

void CKtWindow::OnBodyRButtonUp(POINT* pt) {
    const int part = PartAt(pt);
    if (part == PartNone) return;
    // The vertical parts have lower values than the horizontal ones, so one comparison picks the
    // bar.
    ScrollMenu(part <= PartVThumb, pt);
}

void CKtWindow::ScrollMenu(BOOL vertical, const POINT* pt) {
    std::unique_ptr<CKtMenuEx>& menu = vertical ? m_pVMenu : m_pHMenu;
    // Each bar's menu is built on first use and kept until the destructor. Both use the same
    // command ids, and only the texts differ.
    if (!menu) {
        menu = std::make_unique<CKtMenuEx>();
        menu->Create();
        menu->AppendItem(CmdScrollHere, L"Scroll To Here");
        menu->AppendSeparator();
        menu->AppendItem(CmdTop, vertical ? L"Top" : L"Left");
        menu->AppendItem(CmdBottom, vertical ? L"Bottom" : L"Right");
        menu->AppendSeparator();
        menu->AppendItem(CmdPageUp, vertical ? L"Page Up" : L"Page Left");
        menu->AppendItem(CmdPageDown, vertical ? L"Page Down" : L"Page Right");
        menu->AppendSeparator();
        menu->AppendItem(CmdScrollUp, vertical ? L"Scroll Up" : L"Scroll Left");
        menu->AppendItem(CmdScrollDown, vertical ? L"Scroll Down" : L"Scroll Right");
    }
    POINT screen = *pt;
    ::ClientToScreen(m_hOwner, &screen);
    const UINT cmd =
        menu->TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, screen.x, screen.y, CWnd::FromHandle(m_hOwner));
    const tagKtScrollInfo& si = vertical ? m_siV : m_siH;
    int target = si.nPos;
    switch (cmd) {
    case CmdScrollHere: {
        RECT rc;
        GetRect(&rc);
        // The command runs as a drag from the thumb's own start to the clicked point: with the
        // thumb at 40 and a click at 120, ThumbDrag gets a new start of 40 + 120 - 40 = 120.
        if (!DrawnThumb(vertical, rc, &m_rcDragThumb)) return;
        m_ptDragStart = POINT{m_rcDragThumb.left, m_rcDragThumb.top};
        ThumbDrag(vertical, pt);
        return;
    }
    case CmdTop: target = 0; break;
    case CmdBottom: target = si.nMax; break;
    case CmdPageUp: target = si.nPos - si.nPage; break;
    case CmdPageDown: target = si.nPos + si.nPage; break;
    case CmdScrollUp: target = si.nPos - 10; break;
    case CmdScrollDown: target = si.nPos + 10; break;
    default: return;
    }
    // The targets above may lie outside the range, and SetScrollPos limits them: a page up from 20
    // with nPage 300 asks for -280 and lands on 0.
    if (!SetScrollPos(vertical, target)) return;
    Draw(nullptr, nullptr);
    NotifyScroll(vertical);
}

// ---- wheel and keys ----

BOOL CKtWindow::OnMouseWheel(UINT, short delta, int, int) {
    // With the focus the wheel counts as handled even when there is nothing to scroll. The
    // vertical bar goes first, and the horizontal one moves only when there is no vertical bar.
    if (!m_bFocused) return FALSE;
    if (!HasVScroll() && !HasHScroll()) return TRUE;
    const BOOL vertical = HasVScroll();
    const tagKtScrollInfo& si = vertical ? m_siV : m_siH;
    if (delta == 0) return TRUE;
    // Only the sign of delta counts, so a turn of 120 and one of 240 both move by 10 units.
    if (!SetScrollPos(vertical, si.nPos + (delta > 0 ? -10 : 10))) return TRUE;
    NotifyScroll(vertical);
    Draw(nullptr, nullptr);
    return TRUE;
}

BOOL CKtWindow::OnKeyMessage(MSG* msg) {
    // Keys act only with the focus. The scroll keys below are reported handled even when the
    // position is already at its limit.
    if (!msg || msg->message != WM_KEYDOWN || !m_bFocused) return FALSE;
    switch (msg->wParam) {
    case VK_PRIOR: PageStep(TRUE, TRUE); return TRUE;
    case VK_NEXT: PageStep(TRUE, FALSE); return TRUE;
    case VK_END:
    case VK_HOME:
        // Home and End set the position directly, so the redraw and the hook follow even when it
        // did not change.
        m_siV.nPos = msg->wParam == VK_END ? std::max(m_siV.nMax, 0) : 0;
        Draw(nullptr, nullptr);
        OnVScroll();
        return TRUE;
    case VK_LEFT: LineStep(FALSE, TRUE); return TRUE;
    case VK_UP: LineStep(TRUE, TRUE); return TRUE;
    case VK_RIGHT: LineStep(FALSE, FALSE); return TRUE;
    case VK_DOWN: LineStep(TRUE, FALSE); return TRUE;
    default: return FALSE;
    }
}

// ---- placement and visibility ----

void CKtWindow::Show(BOOL show, BOOL redraw) {
    // Compared as truth values, since any nonzero BOOL means shown.
    if ((show != FALSE) == (m_bVisible != FALSE)) return;
    m_bVisible = show ? TRUE : FALSE;
    if (!redraw) return;
    if (m_bVisible) {
        Draw(nullptr, nullptr);
    } else if (m_hOwner) {
        // A hidden control no longer draws, so the owner is asked to repaint the area it covered.
        RECT r;
        GetRect(&r);
        ::InvalidateRect(m_hOwner, &r, FALSE);
    }
}

void CKtWindow::SetRect(const RECT* rect, BOOL redraw) {
    if (!rect) return;
    Move(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, redraw);
}

void CKtWindow::Move(int x, int y, int width, int height, BOOL redraw) {
    // The base class moves without drawing, because the scroll range has to be fitted to the new
    // size first.
    CKtButton::Move(x, y, width, height, FALSE);
    RecalcScroll();
    if (redraw) Draw(nullptr, nullptr);
}

void CKtWindow::OnOwnerResized() {
    RecalcScroll();
    Draw(nullptr, nullptr);
}

// ---- drawing ----

void CKtWindow::Draw(Graphics* graphics, Bitmap*) {
    // An empty size stops here, before Render would try to make a bitmap of it.
    if (m_nWidth <= 0 || m_nHeight <= 0 || !m_bVisible) return;
    Render(graphics);
}

void CKtWindow::Render(Graphics* graphics) {
    if (graphics) {
        SettingsGuard keep(graphics);
        graphics->SetInterpolationMode(InterpolationModeDefault);
        RECT rc;
        GetRect(&rc);
        DrawBody(graphics, &rc);
        // DrawBody may leave a clip set, which would cut off what the caller draws next.
        graphics->ResetClip();
        return;
    }
    if (!m_hOwner) return;
    HDC dc = ::GetDC(m_hOwner);
    if (!dc) return;
    // The picture is put together off screen and copied in one step, so the background does not
    // flash before the bars and the contents.
    Bitmap picture(m_nWidth, m_nHeight, PixelFormat32bppARGB);
    {
        // The inner block ends the life of this Graphics before the bitmap is copied, so its
        // drawing is complete and the bitmap is no longer in use by it.
        Graphics g(&picture);
        // The geometry is in client coordinates: draw the control's
        // rectangle shifted to the picture's origin.
        g.TranslateTransform(static_cast<REAL>(-m_nX), static_cast<REAL>(-m_nY));
        RECT rc;
        GetRect(&rc);
        DrawBody(&g, &rc);
    }
    CopyToOwner(dc, &picture, m_nX, m_nY);
    ::ReleaseDC(m_hOwner, dc);
}

void CKtWindow::DrawBody(Graphics* g, const RECT* rc) {
    if (!m_bVisible || !g || !rc) return;
    g->SetSmoothingMode(SmoothingModeNone);
    SolidBrush white(Color(255, 255, 255, 255));
    g->FillRectangle(&white, static_cast<INT>(rc->left), static_cast<INT>(rc->top), static_cast<INT>(rc->right - rc->left),
                     static_cast<INT>(rc->bottom - rc->top));
    DrawScrollBars(g, rc);
    g->SetSmoothingMode(SmoothingModeNone);
    Pen edge(KtColor(clrDlgEdge));
    // GDI+ draws the right and bottom lines at x + width and y + height, so one is taken off to
    // keep the frame inside the control.
    g->DrawRectangle(&edge, static_cast<INT>(rc->left), static_cast<INT>(rc->top),
                     static_cast<INT>(rc->right - rc->left - 1), static_cast<INT>(rc->bottom - rc->top - 1));
}

void CKtWindow::DrawScrollBars(Graphics* g, const RECT* rc) {
    if (!m_bVisible || !g || !rc) return;
    RECT r;
    // GetPartRect fails for the parts of a hidden bar, so the arrows need no test of their own.
    if (GetPartRect(PartUpArrow, *rc, &r)) DrawArrow(g, PartUpArrow, r);
    if (GetPartRect(PartDownArrow, *rc, &r)) DrawArrow(g, PartDownArrow, r);
    if (HasVScroll()) DrawTrack(g, TRUE, *rc);
    if (GetPartRect(PartLeftArrow, *rc, &r)) DrawArrow(g, PartLeftArrow, r);
    if (GetPartRect(PartRightArrow, *rc, &r)) DrawArrow(g, PartRightArrow, r);
    if (HasHScroll()) DrawTrack(g, FALSE, *rc);
}

void CKtWindow::DrawVScrollBar(Graphics* g, const RECT* rc) {
    if (!m_bVisible || !g || !rc || !HasVScroll()) return;
    RECT r;
    if (GetPartRect(PartUpArrow, *rc, &r)) DrawArrow(g, PartUpArrow, r);
    if (GetPartRect(PartDownArrow, *rc, &r)) DrawArrow(g, PartDownArrow, r);
    DrawTrack(g, TRUE, *rc);
}

void CKtWindow::DrawHScrollBar(Graphics* g, const RECT* rc) {
    if (!m_bVisible || !g || !rc || !HasHScroll()) return;
    RECT r;
    if (GetPartRect(PartLeftArrow, *rc, &r)) DrawArrow(g, PartLeftArrow, r);
    if (GetPartRect(PartRightArrow, *rc, &r)) DrawArrow(g, PartRightArrow, r);
    DrawTrack(g, FALSE, *rc);
}

void CKtWindow::DrawArrow(Graphics* g, int part, const RECT& r) {
    g->SetSmoothingMode(SmoothingModeNone);
    SolidBrush back(KtColor(clrCtrlBK));
    g->FillRectangle(&back, static_cast<INT>(r.left), static_cast<INT>(r.top), static_cast<INT>(r.right - r.left),
                     static_cast<INT>(r.bottom - r.top));
    // The face: the part inset by 1 (up, left); the down face ends 2 above
    // the bottom, the right face 2 before the right edge.
    int l = r.left + 1, t = r.top + 1, rt = r.right - 1, b = r.bottom - 1;
    if (part == PartDownArrow) {
        t = r.top;
        b = r.bottom - 2;
    } else if (part == PartRightArrow) {
        l = r.left;
        rt = r.right - 2;
    }
    const Point face[4] = {Point(l, t), Point(rt, t), Point(rt, b), Point(l, b)};
    g->SetSmoothingMode(SmoothingModeAntiAlias);
    // The pressed look has another fill and no outline. It follows m_nPressedPart, so a redraw has
    // to come after that part is set or cleared.
    if (m_nPressedPart == part) {
        SolidBrush fill(KtColor(AdjustColor(clrDlgBK, -40)));
        g->FillPolygon(&fill, face, 4);
    } else {
        SolidBrush fill(KtColor(clrDlgBK));
        g->FillPolygon(&fill, face, 4);
        Pen edge(KtColor(clrDlgEdge));
        g->DrawPolygon(&edge, face, 4);
    }
}

void CKtWindow::DrawTrack(Graphics* g, BOOL vertical, const RECT& rc) {
    RECT track;
    if (!GetPartRect(vertical ? PartVPage : PartHPage, rc, &track)) return;
    g->SetSmoothingMode(SmoothingModeNone);
    SolidBrush back(KtColor(clrCtrlBK));
    g->FillRectangle(&back, static_cast<INT>(track.left), static_cast<INT>(track.top),
                     static_cast<INT>(track.right - track.left), static_cast<INT>(track.bottom - track.top));
    RECT thumb;
    // A track of 12 pixels or less shows its background only.
    if (!DrawnThumb(vertical, rc, &thumb)) return;
    const bool dragged = m_nPressedPart == (vertical ? PartVThumb : PartHThumb);
    // The same pen draws the outline and the grip lines, so during a drag both take the colour of
    // the track.
    const COLORREF line = dragged ? clrCtrlBK : clrDlgEdge;
    SolidBrush fill(KtColor(dragged ? AdjustColor(clrDlgBK, -40) : clrDlgBK));
    Pen outline(KtColor(line));
    const int length = vertical ? thumb.bottom - thumb.top : thumb.right - thumb.left;
    // 14 across, from the thumb's start to its end - 1 along the bar.
    const Rect box = vertical ? Rect(thumb.left, thumb.top, 14, length - 1) : Rect(thumb.left, thumb.top, length - 1, 14);
    g->FillRectangle(&fill, box);
    g->DrawRectangle(&outline, box);
    // Grip lines across the middle, from near edge + 6 to near edge + 10.
    g->SetSmoothingMode(SmoothingModeAntiAlias);
    const int middle = (vertical ? thumb.top : thumb.left) + length / 2;
    const int nearEdge = vertical ? track.left : track.top;
    // Positions of the grip lines relative to the middle. A thumb of the smallest length, 11, has
    // its middle 5 pixels from its start and gets two lines, at 4 and 6; from length 12 on there
    // is room for three.
    const int offsets3[] = {-2, 0, 2};
    const int offsets2[] = {-1, 1};
    const int* offsets = length < 12 ? offsets2 : offsets3;
    const int count = length < 12 ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        const int m = middle + offsets[i];
        if (vertical)
            g->DrawLine(&outline, nearEdge + 6, m, nearEdge + 10, m);
        else
            g->DrawLine(&outline, m, nearEdge + 6, m, nearEdge + 10);
    }
}
