/*
 * Ties window handles to C++ objects and carries messages from the window procedure to the
 * object's handlers. CreateEx arms a hook that binds the object at the window's first message and
 * installs AfxWndProc, which finds the object by handle and calls WindowProc. From there OnWndMsg
 * tries the message maps, and DefWindowProc takes what is left. On WM_NCDESTROY the binding is
 * removed before PostNcDestroy runs. Creation state and the current message are kept per thread,
 * while the handle maps are shared and unlocked.
 */
#include "CWnd.h"

#include "CWaitCursor.h"
#include "CWinApp.h"
#include "Process.h"

#include <memory>
#include <set>
#include <string>
#include <unordered_map>

// ---- handle maps and binding ----

struct CWndMaps {
    // Windows with an object for their whole life.
    std::unordered_map<HWND, CWnd*> permanent;
    // Wrappers made by FromHandle for windows without an object.
    std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;

    static CWndMaps& Get() {
        static CWndMaps maps;
        return maps;
    }

    // Drops any temporary wrapper of the handle, so pointers obtained for it earlier from
    // FromHandle become invalid. The wrapper's destructor leaves the window alone because the
    // permanent entry now names w.
    void Bind(CWnd* w, HWND h) {
        w->m_hWnd = h;
        permanent[h] = w;
        temporary.erase(h);
    }
    void Unbind(CWnd* w) {
        auto it = permanent.find(w->m_hWnd);
        if (it != permanent.end() && it->second == w) permanent.erase(it);
        w->m_hWnd = nullptr;
    }
    // A set m_hWnd alone proves nothing: temporary wrappers and the wndTop markers carry one
    // without a permanent entry, and their destructors must not destroy a window.
    bool IsBound(const CWnd* w) const {
        auto it = permanent.find(w->m_hWnd);
        return w->m_hWnd && it != permanent.end() && it->second == w;
    }
};

namespace {

// The message now being handled (for Default()), per thread.
thread_local MSG t_lastSent;

// Creation: the object waiting for its window's first message.
thread_local CWnd* t_pWndInit = nullptr;
thread_local HHOOK t_createHook = nullptr;
thread_local int t_createDepth = 0;

// Runs ahead of the window procedure for sent messages while a CreateEx is in progress. The first
// message to a window without an object claims the waiting one. Clearing t_pWndInit tells CreateEx
// that this happened and keeps windows created later from claiming the same object.
LRESULT CreateHookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && t_pWndInit) {
        const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
        CWndMaps& maps = CWndMaps::Get();
        if (cwp && cwp->hwnd && !maps.permanent.count(cwp->hwnd)) {
            CWnd* w = t_pWndInit;
            t_pWndInit = nullptr;
            maps.Bind(w, cwp->hwnd);
            const auto old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(cwp->hwnd, GWLP_WNDPROC));
            // Saving AfxWndProc as the previous procedure would make default processing call back
            // into itself without end.
            if (old != &AfxWndProc) {
                w->SubclassForCreation(old);
                ::SetWindowLongPtrW(cwp->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
            }
        }
    }
    return ::CallNextHookEx(t_createHook, code, wParam, lParam);
}

const wchar_t kDefaultClass[] = L"KtAfxWnd";

void EnsureDefaultClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSEXW wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &::DefWindowProcW;
    wc.lpszClassName = kDefaultClass;
    ::RegisterClassExW(&wc);
    done = true;
}

}  // namespace

namespace afx {
CWnd* WndFromHandle(HWND h) { return CWnd::FromHandle(h); }
}  // namespace afx

// ---- CWnd ----

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;

CWnd::CWnd(HWND special) : m_hWnd(special) {}

CWnd::~CWnd() {
    CWndMaps& maps = CWndMaps::Get();
    if (maps.IsBound(this)) {
        // Still bound: the window goes with its object. The window's last
        // messages are handled at CWnd level only (the derived parts are gone).
        ::DestroyWindow(m_hWnd);
        // A window taken by Attach alone keeps its own procedure, so AfxWndProc did not see its
        // WM_NCDESTROY and the stale entry must be removed here.
        if (maps.IsBound(this)) maps.Unbind(this);
    }
    if (CWinApp* app = AfxGetApp()) {
        if (app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    if (!hWnd) return nullptr;
    CWndMaps& maps = CWndMaps::Get();
    auto it = maps.permanent.find(hWnd);
    return it == maps.permanent.end() ? nullptr : it->second;
}

// Looks for the permanent object, then an existing wrapper, and only then makes one. The wrapper
// gets m_hWnd directly, not through Bind, so deleting it leaves the window alone. Callers should
// not keep the pointer, since a later Bind or sweep can delete it.
CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    if (CWnd* w = FromHandlePermanent(hWnd)) return w;
    CWndMaps& maps = CWndMaps::Get();
    auto it = maps.temporary.find(hWnd);
    if (it != maps.temporary.end()) return it->second.get();
    // Forget wrappers of windows that are gone before adding another.
    if (maps.temporary.size() >= 64) {
        for (auto t = maps.temporary.begin(); t != maps.temporary.end();) {
            if (!::IsWindow(t->first))
                t = maps.temporary.erase(t);
            else
                ++t;
        }
    }
    auto w = std::make_unique<CWnd>();
    w->m_hWnd = hWnd;
    CWnd* raw = w.get();
    maps.temporary.emplace(hWnd, std::move(w));
    return raw;
}

BOOL CWnd::Attach(HWND hWnd) {
    // One object per window and one window per object: a handle or an object that is already bound
    // is refused.
    if (!hWnd || m_hWnd || FromHandlePermanent(hWnd)) return FALSE;
    CWndMaps::Get().Bind(this, hWnd);
    return TRUE;
}

HWND CWnd::Detach() {
    HWND h = m_hWnd;
    if (h) CWndMaps::Get().Unbind(this);
    return h;
}

void CWnd::SubclassForCreation(WNDPROC previous) { m_pfnSuper = previous; }

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) return FALSE;
    const auto old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
    if (old != &AfxWndProc) {
        m_pfnSuper = old;
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    }
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd) return nullptr;
    // The procedure must be restored while m_hWnd is still set, because Detach clears it.
    if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs) {
    if (!cs.lpszClass) {
        EnsureDefaultClass();
        cs.lpszClass = kDefaultClass;
    }
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, void* lpParam) {
    if (m_hWnd) return FALSE;
    CREATESTRUCTW cs;
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // No window exists yet, but objects that delete themselves in PostNcDestroy still get that
        // call, so the object may be gone when CreateEx returns FALSE.
        PostNcDestroy();
        return FALSE;
    }

    // The hook binds this object to the new window at its first message
    // (WM_NCCREATE), so WM_CREATE and everything after reach the maps.
    if (t_createDepth++ == 0) t_createHook = ::SetWindowsHookExW(WH_CALLWNDPROC, &CreateHookProc, nullptr, 0);
    // A handler may create further windows while the outer call is still running. The depth count
    // lets them share one hook, and the saved pointer is put back afterwards so that the outer
    // call's state is unchanged.
    CWnd* const outerInit = t_pWndInit;
    t_pWndInit = this;
    HWND h = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                               cs.cx, cs.cy, cs.hwndParent, cs.hMenu, nullptr, cs.lpCreateParams);
    // Still set means the hook did not claim this object. Only the address is compared, so the
    // test holds even if the object deleted itself during creation.
    const bool neverBound = t_pWndInit == this;
    t_pWndInit = outerInit;
    if (--t_createDepth == 0) {
        ::UnhookWindowsHookEx(t_createHook);
        t_createHook = nullptr;
    }
    if (neverBound) {
        // Failed before the window's first message: nothing was bound, so
        // the end-of-life call has not run yet.
        PostNcDestroy();
        return FALSE;
    }
    // A window that failed later (in WM_NCCREATE or WM_CREATE) has been
    // destroyed and unbound already.
    if (!h) return FALSE;
    // m_hWnd is read only once h is known to be non-null, as a window that failed late may already
    // have deleted this object through PostNcDestroy.
    return m_hWnd == h ? TRUE : FALSE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, void* lpParam) {
    // Turns edges into a size: {10, 20, 110, 70} becomes position 10, 20 and size 100 by 50. For a
    // child window the menu parameter carries its ID.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PostNcDestroy() {}

// ---- messages ----

LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    if (!w) return ::DefWindowProcW(hWnd, message, wParam, lParam);
    // Handlers can send further messages, which come back through here and overwrite t_lastSent;
    // restoring it lets a later Default() in the outer handler still see the outer message.
    const MSG saved = t_lastSent;
    t_lastSent.hwnd = hWnd;
    t_lastSent.message = message;
    t_lastSent.wParam = wParam;
    t_lastSent.lParam = lParam;
    const LRESULT r = w->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        CWndMaps& maps = CWndMaps::Get();
        if (maps.IsBound(w) && w->m_hWnd == hWnd) {
            CWinApp* app = AfxGetApp();
            if (app && app->m_pMainWnd == w) {
                // A main window that ran its own modal loop ends nothing more;
                // one driven by the application's loop ends that loop.
                if (!w->m_bModal) ::PostQuitMessage(0);
                app->m_pMainWnd = nullptr;
            }
            // Unbinding comes first so that a delete in PostNcDestroy finds no binding and does
            // not destroy the window a second time.
            maps.Unbind(w);
            w->PostNcDestroy();  // may delete w
        }
    }
    t_lastSent = saved;
    return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

// FALSE means nothing took the message and makes WindowProc run the default processing. WM_COMMAND
// goes through OnCommand and does not reach the message lookup at the end.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC) {
        // The control answers for itself first (ON_WM_CTLCOLOR_REFLECT).
        CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        if (child && child != this) {
            if (const AFX_MSGMAP_ENTRY* e = child->FindMessageEntry(AFX_WM_REFLECT_CTLCOLOR)) {
                AFX_MSG_CALL call{AFX_WM_REFLECT_CTLCOLOR, wParam,
                                  static_cast<LPARAM>(message == WM_CTLCOLOREDIT ? CTLCOLOR_EDIT : CTLCOLOR_STATIC), 0};
                e->thunk(child, call);
                if (call.result) {
                    *pResult = call.result;
                    return TRUE;
                }
            }
        }
    }
    // Checked ahead of the map, so a derived class's cursor handler cannot replace the wait
    // pointer during a long operation.
    if (message == WM_SETCURSOR && AfxWaitCursorActive()) {
        AfxDoWaitCursor(0);
        *pResult = TRUE;
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message);
    if (!e) return FALSE;
    AFX_MSG_CALL call{message, wParam, lParam, 0};
    e->thunk(this, call);
    *pResult = call.result;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    // The ID is the low word and the notification code the high word: 0x00010065 with lParam 0
    // gives ID 0x65 and code 1, which becomes 0. With a control handle in lParam, code 1 is kept.
    int nCode = HIWORD(wParam);
    if (lParam == 0 && nCode == 1) nCode = 0;  // an accelerator is a command
    return OnCmdMsg(nID, nCode);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Replays the message as AfxWndProc recorded it, so changes a handler made to its own arguments
// have no effect. Call it only while a message is being handled.
LRESULT CWnd::Default() { return DefWindowProc(t_lastSent.message, t_lastSent.wParam, t_lastSent.lParam); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Only permanent objects are asked, and the walk stops at the first TRUE. A message without a
// window skips the loop and returns FALSE, so it is still dispatched.
BOOL AfxWalkPreTranslateTree(MSG* pMsg) {
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (w && w->PreTranslateMessage(pMsg)) return TRUE;
    }
    return FALSE;
}

BOOL AfxPreTranslateMessage(MSG* pMsg) {
    if (CWinApp* app = AfxGetApp()) return app->PreTranslateMessage(pMsg);
    return AfxWalkPreTranslateTree(pMsg);
}

// ---- style and placement ----

namespace {
BOOL ModifyStyleWord(HWND h, int index, DWORD remove, DWORD add, UINT flags) {
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(h, index));
    // Removal comes first, so bits in both masks end up set: style 6 with remove 2 and add 3 gives
    // 4 | 3 = 7. An unchanged style returns early and skips SetWindowPos even when flags are
    // given.
    const DWORD newStyle = (style & ~remove) | add;
    if (style == newStyle) return FALSE;
    ::SetWindowLongPtrW(h, index, static_cast<LONG_PTR>(newStyle));
    if (flags) ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}
}  // namespace

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyleWord(m_hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    return ModifyStyleWord(m_hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

// Only the top-left corner is converted and the other edges get the same shift, so the size is
// kept: with the client origin at 100, 50, {10, 10, 30, 20} becomes {110, 60, 130, 70}.
void CWnd::ClientToScreen(RECT* r) const {
    POINT p{r->left, r->top};
    ::ClientToScreen(m_hWnd, &p);
    const int dx = p.x - r->left;
    const int dy = p.y - r->top;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

void CWnd::ScreenToClient(RECT* r) const {
    POINT p{r->left, r->top};
    ::ScreenToClient(m_hWnd, &p);
    const int dx = p.x - r->left;
    const int dy = p.y - r->top;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    const DWORD style = GetStyle();
    HWND center = pAlternateOwner ? pAlternateOwner->m_hWnd
                                  : ((style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    CRect rcDlg;
    GetWindowRect(&rcDlg);
    CRect rcArea;
    CRect rcCenter;
    if (style & WS_CHILD) {
        HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &rcArea);
        if (center) {
            ::GetClientRect(center, &rcCenter);
            ::MapWindowPoints(center, parent, reinterpret_cast<POINT*>(&rcCenter), 2);
        } else {
            rcCenter = rcArea;
        }
        // Compare in parent client coordinates.
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rcDlg), 2);
    } else {
        // Never centre on a hidden or minimised window.
        if (center && (!::IsWindowVisible(center) || ::IsIconic(center))) center = nullptr;
        ::GetWorkArea(&rcArea);
        if (center)
            ::GetWindowRect(center, &rcCenter);
        else
            rcCenter = rcArea;
    }
    // For a centre rectangle from 100 to 500 and a window 200 wide, x = 300 - 100 = 200.
    int x = (rcCenter.left + rcCenter.right) / 2 - rcDlg.Width() / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - rcDlg.Height() / 2;
    // Keep it inside the area.
    if (x + rcDlg.Width() > rcArea.right) x = rcArea.right - rcDlg.Width();
    // The left and top limits are applied after the right and bottom ones, so a window larger than
    // the area keeps its top-left corner inside.
    if (x < rcArea.left) x = rcArea.left;
    if (y + rcDlg.Height() > rcArea.bottom) y = rcArea.bottom - rcDlg.Height();
    if (y < rcArea.top) y = rcArea.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::MapDialogRect(RECT* r) const {
    // The framework's dialog font gives 2 px per dialog unit both ways.
    r->left *= 2;
    r->right *= 2;
    r->top *= 2;
    r->bottom *= 2;
}

// ---- painting and text ----

CDC* CWnd::GetDC() { return new CDC(::GetDC(m_hWnd)); }

CDC* CWnd::GetWindowDC() { return new CDC(::GetWindowDC(m_hWnd)); }

// Deletes the CDC, so it must be one from GetDC or GetWindowDC of this window and must not be used
// afterwards.
int CWnd::ReleaseDC(CDC* pDC) {
    if (!pDC) return 0;
    const int r = ::ReleaseDC(m_hWnd, pDC->Detach());
    delete pDC;
    return r;
}

void CWnd::GetWindowText(CString& text) const {
    const int n = ::GetWindowTextLengthW(m_hWnd);
    // The extra character leaves room for the terminator; ReleaseBuffer then cuts the string to
    // what was copied.
    wchar_t* buf = text.GetBufferSetLength(n + 1);
    const int got = ::GetWindowTextW(m_hWnd, buf, n + 1);
    text.ReleaseBuffer(got);
}

// ---- window classes ----

LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    static std::set<std::wstring> names;
    CString name;
    name.Format(L"KtAfx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor), static_cast<void*>(hbrBackground),
                static_cast<void*>(hIcon));
    // The name encodes all four settings, so equal settings share one class. Set elements do not
    // move when others are added, which keeps the returned pointers valid.
    auto it = names.find(name.str());
    if (it != names.end()) return it->c_str();
    WNDCLASSEXW wc;
    wc.style = nClassStyle;
    wc.lpfnWndProc = &::DefWindowProcW;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = name.GetString();
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    return names.insert(name.str()).first->c_str();
}
