/*
 * Runs a popup menu as a nested message loop that holds the mouse capture on the first menu window
 * until an item is chosen or the menu is cancelled. Run opens that window, then routes input to
 * the mouse, keyboard and hover handlers. These work on m_levels, the stack of open windows: index
 * 0 is the first menu, the back is the deepest. Choose and Cancel end the loop by setting m_done,
 * after which Run takes the windows down. TrackPopupMenu wraps one such run and delivers the id,
 * while s_current lets EndMenu reach it.
 */
#include "menu/MenuTracker.h"

#include "Input.h"
#include "Message.h"
#include "Process.h"
#include "Window.h"
#include "menu/Menu.h"
#include "menu/MenuTable.h"

#include <algorithm>
#include <cwctype>

namespace ktwin {

namespace {

constexpr UINT_PTR kHoverTimerId = 0x4D45;  // on the first level's window

// The character after the first single '&' ("&&" is a literal '&'), or 0.
wchar_t Mnemonic(const std::wstring& s) {
    // In "A && &B" the pair at 2 and 3 is skipped as a whole, then the '&' at 5 yields 'B'. A
    // trailing '&' has nothing after it and is not looked at.
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] != L'&') continue;
        if (s[i + 1] == L'&') {
            ++i;
            continue;
        }
        return s[i + 1];
    }
    return 0;
}

bool SameLetter(wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); }

// Null for -1 (nothing highlighted or hit), for an index past the end and for a menu destroyed
// meanwhile, so one test of the result covers all three.
const MenuItem* ItemOf(HMENU menu, int i) {
    Menu* m = MenuTable::Get().Find(menu);
    if (!m || i < 0 || static_cast<size_t>(i) >= m->items.size()) return nullptr;
    return &m->items[static_cast<size_t>(i)];
}

}  // namespace

MenuTracker* MenuTracker::s_current = nullptr;

MenuTracker::MenuTracker(HMENU menu, UINT flags, HWND owner) : m_menu(menu), m_flags(flags), m_owner(owner) {}

MenuTracker::~MenuTracker() {
    if (s_current == this) s_current = nullptr;
}

void MenuTracker::Cancel() {
    // Sets state only: the loop notices m_done at its next turn and Run closes the windows.
    // Clearing m_result drops a choice already made.
    m_result = 0;
    m_done = true;
}

UINT MenuTracker::Run(int x, int y) {
    // Set before a window exists, so code that runs during creation can already reach this tracker
    // through EndMenu; m_done is then set and the loop body never runs.
    s_current = this;
    auto first = std::make_unique<MenuWindow>(m_menu, m_owner);
    if (!first->Create()) {
        s_current = nullptr;
        return 0;
    }
    POINT at = PlaceTop(x, y, first->size());
    HWND topWnd = first->hwnd();
    m_timerWnd = topWnd;
    m_levels.push_back(std::move(first));
    m_levels[0]->ShowAt(at.x, at.y);

    HCURSOR oldCursor = SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    // Procedures and hooks run while the window is shown and may have destroyed it. The capture
    // brings presses outside the menus to this window too, which is how OnButtonDown learns of
    // them.
    if (IsWindow(topWnd)) SetCapture(topWnd);
    GetCursorPos(&m_startPt);

    MSG msg;
    while (!m_done) {
        // Anything that takes the menu away ends it: its window or its
        // owner destroyed, the menu destroyed, the mouse captured elsewhere.
        if (!IsWindow(topWnd) || !IsMenu(m_menu) || !IsWindow(m_owner) || GetCapture() != topWnd) {
            Cancel();
            break;
        }
        if (!GetMessageW(&msg, nullptr, 0, 0)) {
            // This loop has consumed WM_QUIT, so it is posted again with its exit code for the
            // loop around TrackPopupMenu to see.
            PostQuitMessage(static_cast<int>(msg.wParam));
            Cancel();
            break;
        }
        // Under the capture, msg.hwnd does not tell which menu lies below the pointer, so the
        // handlers get the screen point msg.pt and find the level themselves.
        bool mouse = msg.message >= WM_MOUSEMOVE && msg.message <= WM_MOUSEWHEEL;
        if (mouse && IsOurs(msg.hwnd)) {
            switch (msg.message) {
            case WM_MOUSEMOVE: OnMouseMove(msg.pt); break;
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDOWN:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDOWN: OnButtonDown(msg.pt); break;
            case WM_LBUTTONUP: OnButtonUp(msg.pt, false); break;
            case WM_RBUTTONUP: OnButtonUp(msg.pt, true); break;
            default: break;  // middle release, wheel: nothing
            }
            continue;
        }
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: OnKeyDown(msg); continue;
        case WM_CHAR:
        case WM_SYSCHAR: OnChar(static_cast<wchar_t>(msg.wParam)); continue;
        // Releases are swallowed like the presses, so the focused window does not get half a
        // keystroke.
        case WM_KEYUP:
        case WM_SYSKEYUP: continue;
        case WM_TIMER:
            if (msg.hwnd == topWnd && msg.wParam == kHoverTimerId) {
                OnHoverTimer();
                continue;
            }
            break;
        default: break;
        }
        // Painting, other timers and messages of other windows still reach their procedures, so
        // the rest of the UI thread keeps working while the menu is open.
        DispatchMessageW(&msg);
    }

    DisarmHover();
    // When the loop ended because another window took the capture, that capture must be left
    // alone.
    if (IsWindow(topWnd) && GetCapture() == topWnd) ReleaseCapture();
    while (!m_levels.empty()) m_levels.pop_back();  // deepest first
    SetCursor(oldCursor);
    s_current = nullptr;
    return m_result;
}

// ---- levels ----

bool MenuTracker::IsOurs(HWND h) const {
    for (auto& l : m_levels)
        if (l->hwnd() == h) return true;
    return false;
}

int MenuTracker::LevelAt(POINT pt) const {
    // Deepest first: a submenu overlaps its parent and lies over it, so it must win where both
    // contain the point.
    for (int k = static_cast<int>(m_levels.size()) - 1; k >= 0; --k)
        if (m_levels[static_cast<size_t>(k)]->Contains(pt)) return k;
    return -1;
}

bool MenuTracker::OpensSubmenu(int level, int item) const {
    // The item keeps only a handle, which may have gone stale, hence the IsMenu test.
    const MenuItem* it = ItemOf(m_levels[static_cast<size_t>(level)]->menu(), item);
    return it && it->sub && !it->disabled() && IsMenu(it->sub);
}

bool MenuTracker::Choosable(int level, int item) const {
    // An item with a submenu handle is not a command, even when that submenu no longer exists;
    // such an item neither opens nor chooses.
    const MenuItem* it = ItemOf(m_levels[static_cast<size_t>(level)]->menu(), item);
    return it && it->selectable() && !it->sub;
}

void MenuTracker::Choose(int level, int item) {
    // Call only after Choosable has accepted the same level and item: the pointer is used
    // untested.
    m_result = ItemOf(m_levels[static_cast<size_t>(level)]->menu(), item)->id;
    m_done = true;
}

void MenuTracker::CloseAbove(int level) {
    while (static_cast<int>(m_levels.size()) > level + 1) m_levels.pop_back();
}

bool MenuTracker::Open(int level, int item, bool selectFirst) {
    // Deeper levels go first, so the new window always lands at index level + 1, directly above
    // its opener. On failure the stack simply ends at `level`.
    CloseAbove(level);
    if (!OpensSubmenu(level, item)) return false;
    MenuWindow& parent = *m_levels[static_cast<size_t>(level)];
    parent.Select(item);
    auto sub = std::make_unique<MenuWindow>(ItemOf(parent.menu(), item)->sub, m_owner);
    sub->openerIndex = item;
    if (!sub->Create()) return false;
    POINT at = PlaceSub(level, item, sub->size());
    m_levels.push_back(std::move(sub));
    m_levels.back()->ShowAt(at.x, at.y);
    // StepSelection works on the deepest level, so the submenu must already be on the stack. The
    // keyboard asks for this; the mouse opens a submenu with nothing highlighted.
    if (selectFirst) StepSelection(1, true);
    return true;
}

// The first level's top-left corner at (x, y) (or its other corners, as
// the alignment flags say), flipped to the other side of the point when it
// would leave the screen there, and kept on the screen.
POINT MenuTracker::PlaceTop(int x, int y, SIZE s) const {
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    POINT p;
    p.x = x;
    p.y = y;
    if (m_flags & TPM_RIGHTALIGN)
        p.x = x - s.cx;
    else if (m_flags & TPM_CENTERALIGN)
        p.x = x - s.cx / 2;
    if (m_flags & TPM_BOTTOMALIGN)
        p.y = y - s.cy;
    else if (m_flags & TPM_VCENTERALIGN)
        p.y = y - s.cy / 2;
    // With sw 1920, x 1900 and a width of 200, a left-aligned menu flips to 1700. Centred, it
    // starts at 1800, no longer equal to x, so it is pushed back to 1720 instead.
    if (p.x + s.cx > sw) p.x = (x - s.cx >= 0 && p.x == x) ? x - s.cx : sw - s.cx;
    if (p.y + s.cy > sh) p.y = (y - s.cy >= 0 && p.y == y) ? y - s.cy : sh - s.cy;
    // Clamped last, so a menu larger than the screen loses its right or bottom part and keeps its
    // first items in view.
    p.x = std::max<LONG>(0, p.x);
    p.y = std::max<LONG>(0, p.y);
    return p;
}

// Right of the parent, its first item level with the opening item; left of
// the parent when there is no room on the right.
POINT MenuTracker::PlaceSub(int level, int item, SIZE s) const {
    const MenuWindow& parent = *m_levels[static_cast<size_t>(level)];
    RECT pr;
    GetWindowRect(parent.hwnd(), &pr);
    RECT ir = parent.ItemRect(item);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    POINT p;
    // The two frames overlap by kFrame. Vertically, with a frame of 3, a parent at 100 and an item
    // at 23 in it, the submenu goes to 120 and its first item to 123, level with the opener.
    p.x = pr.right - MenuWindow::kFrame;
    p.y = pr.top + ir.top - MenuWindow::kFrame;
    if (p.x + s.cx > sw) p.x = pr.left - s.cx + MenuWindow::kFrame;
    if (p.y + s.cy > sh) p.y = sh - s.cy;
    p.x = std::max<LONG>(0, p.x);
    p.y = std::max<LONG>(0, p.y);
    return p;
}

// ---- hover ----

void MenuTracker::ArmHover(int level, int item) {
    // Moving about within one item must not restart the pause, or a slowly moving pointer would
    // never open the submenu.
    if (m_hoverArmed && m_hoverLevel == level && m_hoverItem == item) return;
    m_hoverArmed = true;
    m_hoverLevel = level;
    m_hoverItem = item;
    // Setting the same timer id again replaces the running timer, so at most one hover action is
    // pending.
    SetTimer(m_timerWnd, kHoverTimerId, kHoverDelayMs, nullptr);
}

void MenuTracker::DisarmHover() {
    if (!m_hoverArmed) return;
    m_hoverArmed = false;
    if (IsWindow(m_timerWnd)) KillTimer(m_timerWnd, kHoverTimerId);
}

void MenuTracker::OnHoverTimer() {
    int level = m_hoverLevel, item = m_hoverItem;
    // SetTimer repeats until killed; this makes it fire once per arming.
    DisarmHover();
    // The level may have been closed since the timer was armed.
    if (level < 0 || level >= static_cast<int>(m_levels.size())) return;
    CloseAbove(level);
    // The highlight may have moved on during the pause; then the deeper levels still close but
    // nothing opens.
    if (item >= 0 && m_levels[static_cast<size_t>(level)]->selected() == item && OpensSubmenu(level, item))
        Open(level, item, false);
}

// ---- mouse ----

void MenuTracker::OnMouseMove(POINT pt) {
    // A move reported at the point where the menu opened is not taken as motion. Once the pointer
    // has left that point, returning to it counts like any other move.
    if (pt.x == m_startPt.x && pt.y == m_startPt.y && !m_moved) return;
    m_moved = true;
    int level = LevelAt(pt);
    int top = static_cast<int>(m_levels.size()) - 1;
    if (level < 0) {
        // Off the menus: the deepest level loses its highlight.
        m_levels.back()->Select(-1);
        // Submenus already open stay open while the pointer is outside.
        DisarmHover();
        return;
    }
    MenuWindow& w = *m_levels[static_cast<size_t>(level)];
    int item = w.ItemAt(pt);
    const MenuItem* it = ItemOf(w.menu(), item);
    if (it && it->separator()) item = -1;
    if (level < top) {
        // Back over a level whose submenu is open.
        if (item == m_levels[static_cast<size_t>(level) + 1]->openerIndex) {
            DisarmHover();
            w.Select(item);
            return;
        }
        w.Select(item);
        // `item` may be -1 here (frame or separator); the timer then closes the submenu and opens
        // nothing.
        ArmHover(level, item);  // closes the submenu (and opens this item's) after the pause
        return;
    }
    if (level > 0) {
        // Reached the open submenu: its opener stays highlighted and open.
        MenuWindow& parent = *m_levels[static_cast<size_t>(level) - 1];
        // On its way here the pointer may have crossed other items of the parent, moving the
        // highlight and arming a close. Both are undone.
        parent.Select(w.openerIndex);
        if (m_hoverArmed && m_hoverLevel < level) DisarmHover();
    }
    w.Select(item);
    if (item >= 0 && OpensSubmenu(level, item))
        ArmHover(level, item);
    else
        DisarmHover();
}

void MenuTracker::OnButtonDown(POINT pt) {
    int level = LevelAt(pt);
    if (level < 0) {
        Cancel();  // a press outside every menu window dismisses it
        return;
    }
    m_pressInside = true;
    MenuWindow& w = *m_levels[static_cast<size_t>(level)];
    int item = w.ItemAt(pt);
    // A press on the frame neither dismisses the menu nor changes the levels.
    if (item < 0) return;
    DisarmHover();
    if (OpensSubmenu(level, item)) {
        // Pressing the opener of a submenu that is already showing keeps it, rather than closing
        // and rebuilding it.
        bool open = level + 1 < static_cast<int>(m_levels.size()) &&
                    m_levels[static_cast<size_t>(level) + 1]->openerIndex == item;
        if (!open) Open(level, item, false);
        return;
    }
    // A press only highlights; the choice is made on release, at whichever item is then under the
    // pointer.
    CloseAbove(level);
    const MenuItem* it = ItemOf(w.menu(), item);
    w.Select(it && it->separator() ? -1 : item);
}

void MenuTracker::OnButtonUp(POINT pt, bool right) {
    if (right && !(m_flags & TPM_RIGHTBUTTON)) return;
    // The release of the press that opened the menu chooses nothing.
    if (!m_pressInside && !m_moved) return;
    int level = LevelAt(pt);
    if (level < 0) return;
    int item = m_levels[static_cast<size_t>(level)]->ItemAt(pt);
    if (item >= 0 && Choosable(level, item)) Choose(level, item);
}

// ---- keyboard ----

void MenuTracker::StepSelection(int dir, bool fromEnd) {
    MenuWindow& w = *m_levels.back();
    int n = w.count();
    if (n == 0) return;
    int start = w.selected();
    // Starts one step outside the list, so the first step lands on an end: from -1 going down on
    // 0, from n going up on n - 1.
    if (fromEnd || start < 0) start = dir > 0 ? -1 : n;
    for (int k = 1; k <= n; ++k) {
        // Adding n keeps the index non-negative, as % can give a negative result: with n = 5,
        // going up from 0 gives -1, then 4. The last step returns to the start, so a lone
        // selectable item stays selected, and with none the highlight is left as it is.
        int i = ((start + dir * k) % n + n) % n;
        const MenuItem* it = ItemOf(w.menu(), i);
        if (it && it->selectable()) {
            w.Select(i);
            return;
        }
    }
}

void MenuTracker::OnKeyDown(MSG& msg) {
    MenuWindow& w = *m_levels.back();
    int level = static_cast<int>(m_levels.size()) - 1;
    int sel = w.selected();
    switch (msg.wParam) {
    case VK_UP: DisarmHover(); StepSelection(-1, false); break;
    case VK_DOWN: DisarmHover(); StepSelection(1, false); break;
    case VK_HOME: DisarmHover(); StepSelection(1, true); break;
    case VK_END: DisarmHover(); StepSelection(-1, true); break;
    case VK_RIGHT:
        DisarmHover();
        if (sel >= 0 && OpensSubmenu(level, sel)) Open(level, sel, true);
        break;
    case VK_LEFT:
        DisarmHover();
        if (level > 0) CloseAbove(level - 1);
        break;
    case VK_ESCAPE:
        DisarmHover();
        if (level > 0)
            CloseAbove(level - 1);
        else
            Cancel();
        break;
    case VK_RETURN:
        DisarmHover();
        if (sel < 0) break;
        if (OpensSubmenu(level, sel))
            Open(level, sel, true);
        else if (Choosable(level, sel))
            Choose(level, sel);
        break;
    case VK_MENU:
    case VK_F10: Cancel(); break;
    default: TranslateMessage(&msg); break;  // letters come back as WM_CHAR
    }
}

void MenuTracker::OnChar(wchar_t ch) {
    // Control characters such as Esc or Tab are no mnemonics.
    if (ch < L' ') return;
    MenuWindow& w = *m_levels.back();
    int level = static_cast<int>(m_levels.size()) - 1;
    std::vector<int> hits;
    for (int i = 0; i < w.count(); ++i) {
        const MenuItem* it = ItemOf(w.menu(), i);
        if (!it || !it->selectable()) continue;
        wchar_t m = Mnemonic(it->text);
        if (m && SameLetter(m, ch)) hits.push_back(i);
    }
    if (hits.empty()) return;
    DisarmHover();
    if (hits.size() > 1) {
        // Several items share the letter: step to the next one.
        auto next = std::upper_bound(hits.begin(), hits.end(), w.selected());
        w.Select(next == hits.end() ? hits.front() : *next);
        return;
    }
    int i = hits.front();
    if (OpensSubmenu(level, i))
        Open(level, i, true);
    else if (Choosable(level, i))
        Choose(level, i);
}

}  // namespace ktwin

// ---- the calls ----

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    // Owner code can run while a menu is up, for instance to draw items; a nested call from there
    // is refused because s_current holds one tracker.
    if (!IsMenu(menu) || !IsWindow(owner) || ktwin::MenuTracker::Current()) return FALSE;
    UINT id;
    {
        ktwin::MenuTracker tracker(menu, flags, owner);
        id = tracker.Run(x, y);
    }
    // An item whose id is 0 cannot be told from no choice, here or below.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
    // The owner may have been destroyed while the menu windows were closing.
    if (id && IsWindow(owner)) PostMessageW(owner, WM_COMMAND, id, 0);
    return id ? TRUE : FALSE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*) {
    return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
}

BOOL EndMenu() {
    ktwin::MenuTracker* t = ktwin::MenuTracker::Current();
    if (!t) return FALSE;
    t->Cancel();
    // Cancel only sets a flag, and the loop may be blocked in GetMessageW. A thread message makes
    // it return and test m_done.
    PostMessageW(nullptr, WM_NULL, 0, 0);  // wakes the loop
    return TRUE;
}
