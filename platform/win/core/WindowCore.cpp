/*
 * Holds the window records, the class list and the activation and focus state, and turns both
 * window calls and backend events into window messages. Calls such as Create, Show and SetPos
 * change the record, tell the backend and the painter, and send messages through Send. Backend
 * events come in at the end of the file: input is queued, while state, focus and geometry changes
 * go through the same paths as calls. A message handler may destroy windows or move the focus, so
 * handles are looked up again after a Send before the record is used.
 */
#include "core/WindowCore.h"

#include "Process.h"
#include "Window.h"
#include "resources/WindowIcons.h"

#include <algorithm>
#include <cwctype>

namespace ktwin {

namespace {

// The lengths are compared first, so a prefix does not match. A null name matches nothing.
bool SameNameNoCase(const std::wstring& a, LPCWSTR b) {
    if (!b) return false;
    size_t n = wcslen(b);
    if (n != a.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

// A negative size becomes an empty rectangle instead of an inverted one: x 10 with w -5 gives left
// 10 and right 10.
RECT MakeRect(int x, int y, int w, int h) {
    RECT r;
    r.left = x;
    r.top = y;
    r.right = x + std::max(0, w);
    r.bottom = y + std::max(0, h);
    return r;
}

// Internal WINDOWPOS flags: the client area did not move / change size.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;

}  // namespace

WindowCore& WindowCore::Get() {
    static WindowCore* core = new WindowCore();  // lives for the whole process
    return *core;
}

WindowCore::WindowCore() : m_painter(*this), m_input(*this) {
    // Until backend() has run once m_backend is null and a wake-up is simply skipped. The pointer
    // is copied first so that the test and the call use the same one.
    m_queue.SetWake([this] {
        Backend* b = m_backend;
        if (b) b->Wake();
    });
    // The system dialog class.
    WNDCLASSEXW dlg;
    dlg.style = CS_DBLCLKS;
    dlg.lpfnWndProc = DefDlgProcW;
    dlg.lpszClassName = L"#32770";
    RegisterClass(dlg);
}

Backend& WindowCore::backend() {
    Backend& b = CurrentBackend();
    // The current backend can change between calls. A new one must get this object as its sink
    // before use, or its events would not arrive here.
    if (&b != m_backend) {
        b.SetSink(this);
        m_backend = &b;
    }
    return b;
}

uint32_t WindowCore::Now() { return static_cast<uint32_t>(backend().NowMs()); }

// Until a thread has been adopted, whichever thread asks counts as the UI thread.
bool WindowCore::OnUiThread() const { return !m_hasUiThread || std::this_thread::get_id() == m_uiThread; }

// The first thread that creates a window becomes the UI thread and stays it; later calls change
// nothing.
void WindowCore::AdoptUiThread() {
    if (!m_hasUiThread) {
        m_uiThread = std::this_thread::get_id();
        m_hasUiThread = true;
        backend();
    }
}

// ---- handles ----

WindowRecord* WindowCore::Record(HWND h) const {
    if (!h) return nullptr;
    // The lock covers only the lookup. The returned pointer stays good until ForgetWindow removes
    // the record, so callers fetch it again after sending a message.
    std::lock_guard<std::mutex> lock(m_liveMutex);
    return m_handles.Find(h);
}

bool WindowCore::IsLive(HWND h) const { return Record(h) != nullptr; }

bool WindowCore::IsLocal(HWND h) const {
    WindowRecord* w = Record(h);
    return w && w->kind == WindowRecord::Kind::Local;
}

HWND WindowCore::FromNative(NativeId id) const {
    // Windows without a surface hold the native id 0, so a search for 0 would wrongly match one of
    // them.
    if (!id) return nullptr;
    for (HWND t : m_topLevels)
        if (Rec(t)->native == id) return t;
    return nullptr;
}

HWND WindowCore::ForeignWindow(NativeId id) {
    // The same native id gives the same handle each time, so handles of foreign windows can be
    // compared.
    auto it = m_foreign.find(id);
    if (it != m_foreign.end()) return it->second;
    auto w = std::make_unique<WindowRecord>();
    w->kind = WindowRecord::Kind::Foreign;
    w->native = id;
    HWND h;
    {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        h = m_handles.Add(std::move(w));
    }
    m_foreign[id] = h;
    return h;
}

HWND WindowCore::TaskbarWindow() {
    if (!m_taskbar) {
        auto w = std::make_unique<WindowRecord>();
        w->kind = WindowRecord::Kind::Taskbar;
        std::lock_guard<std::mutex> lock(m_liveMutex);
        m_taskbar = m_handles.Add(std::move(w));
    }
    return m_taskbar;
}

// ---- classes ----

ATOM WindowCore::RegisterClass(const WNDCLASSEXW& wc) {
    if (!wc.lpszClassName || !wc.lpfnWndProc) return 0;
    if (FindClass(wc.lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_unique<WindowClass>();
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    c->icon = wc.hIcon;
    c->wndExtra = wc.cbWndExtra;
    m_classes.push_back(std::move(c));
    // The number is taken after the class is added, and the list does not shrink when a class is
    // unregistered. The dialog class from the constructor is the first entry and gets 0xC001.
    return static_cast<ATOM>(0xC000 + m_classes.size());
}

bool WindowCore::UnregisterClass(LPCWSTR name) {
    // Class records stay allocated (windows point at them); the name is freed.
    for (auto& c : m_classes) {
        if (SameNameNoCase(c->name, name)) {
            c->name.clear();
            return true;
        }
    }
    return false;
}

const WindowClass* WindowCore::FindClass(LPCWSTR name) const {
    // Classes are found by name only; an atom passed in place of the name finds nothing. Entries
    // with a cleared name are unregistered and are skipped below, which lets the name be
    // registered again.
    if (!name || IS_INTRESOURCE(name)) return nullptr;
    for (auto& c : m_classes)
        if (!c->name.empty() && SameNameNoCase(c->name, name)) return c.get();
    return nullptr;
}

// ---- life ----

HWND WindowCore::Create(DWORD exStyle, LPCWSTR clsName, LPCWSTR name, DWORD style, int x, int y, int w, int h,
                        HWND parent, HMENU menu, void* param) {
    AdoptUiThread();
    const WindowClass* cls = FindClass(clsName);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // A child needs a parent from this process, because its handle goes into that parent's list of
    // children.
    if ((style & WS_CHILD) && !IsLocal(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    if (w == CW_USEDEFAULT) w = 0;
    if (h == CW_USEDEFAULT) h = 0;

    auto record = std::make_unique<WindowRecord>();
    WindowRecord* wo = record.get();
    wo->cls = cls;
    wo->proc = cls->proc;
    // The visible bit is held back until the creation messages are done. If it were set from the
    // start, Show would take the window for already visible and skip WM_SHOWWINDOW and the backend
    // call.
    bool wantVisible = (style & WS_VISIBLE) != 0;
    wo->style = style & ~WS_VISIBLE;
    wo->exStyle = exStyle;
    wo->rect = MakeRect(x, y, w, h);
    wo->text = name ? name : L"";
    // The extra bytes are rounded up to whole LONG_PTR slots: with 8-byte slots, 12 bytes give (12
    // + 7) / 8 = 2. A negative count gives none.
    wo->extra.resize((std::max(0, cls->wndExtra) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR));
    HWND hw;
    {
        // The handle has to be in the table before the first message, since Send ignores handles
        // it cannot find.
        std::lock_guard<std::mutex> lock(m_liveMutex);
        hw = m_handles.Add(std::move(record));
    }
    if (style & WS_CHILD) {
        wo->parent = parent;
        // For a child the menu argument carries the control id instead of a menu.
        wo->id = reinterpret_cast<LONG_PTR>(menu);
        Rec(parent)->children.push_back(hw);  // new children go to the bottom of the z-order
    } else {
        // The owner is always a top-level window: a child passed as parent is replaced by the
        // window at the root of its tree. A foreign or taskbar window is not kept as owner.
        wo->owner = parent ? TopLevel(parent) : nullptr;
        if (wo->owner && !IsLocal(wo->owner)) wo->owner = nullptr;
        m_topLevels.push_back(hw);
    }

    CREATESTRUCTW cs;
    cs.lpCreateParams = param;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.x = x;
    cs.y = y;
    cs.cx = w;
    cs.cy = h;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = name;
    cs.lpszClass = clsName;
    cs.dwExStyle = exStyle;
    LPARAM lp = reinterpret_cast<LPARAM>(&cs);

    // The record goes with the window if a message destroys it: look it up
    // again after each one.
    if (!Send(hw, WM_NCCREATE, 0, lp)) {
        if (IsLocal(hw)) Destroy(hw);
        return nullptr;
    }
    if (!IsLocal(hw)) return nullptr;
    if (Send(hw, WM_CREATE, 0, lp) == -1) {
        if (IsLocal(hw)) Destroy(hw);
        return nullptr;
    }
    if (!IsLocal(hw)) return nullptr;
    Send(hw, WM_SIZE, SIZE_RESTORED, MAKELPARAM(wo->width(), wo->height()));
    if (!IsLocal(hw)) return nullptr;
    Send(hw, WM_MOVE, 0, MAKELPARAM(wo->rect.left, wo->rect.top));
    if (!(wo = Record(hw)) || !wo->isLocal()) return nullptr;
    // EnsureNative does nothing before this flag is set, so a handler that shows the window during
    // WM_CREATE does not bring up a surface early. The picture is sized before the surface is
    // made.
    wo->created = true;
    if (!wo->isChild()) {
        m_painter.ResizePicture(hw);
        EnsureNative(hw);
    }
    // A child only gets its bit and a repaint, with no WM_SHOWWINDOW. A top-level window takes the
    // full path through Show, which also puts it on screen and may activate it.
    if (wantVisible && (wo = Record(hw))) {
        if (wo->isChild()) {
            wo->style |= WS_VISIBLE;
            m_painter.Invalidate(hw, nullptr, true, true);
        } else {
            Show(hw, SW_SHOW);
        }
    }
    return IsLocal(hw) ? hw : nullptr;
}

SurfaceParams WindowCore::NativeParams(HWND h) const {
    SurfaceParams p;
    p.rect = Rec(h)->rect;
    p.title = Rec(h)->text;
    p.owner = Rec(h)->owner ? Rec(Rec(h)->owner)->native : 0;
    p.topmost = (Rec(h)->exStyle & WS_EX_TOPMOST) != 0;
    // An owned window counts as a tool window unless it asks for WS_EX_APPWINDOW.
    p.toolWindow = (Rec(h)->exStyle & WS_EX_TOOLWINDOW) != 0 || (Rec(h)->owner && !(Rec(h)->exStyle & WS_EX_APPWINDOW));
    p.noActivate = (Rec(h)->exStyle & WS_EX_NOACTIVATE) != 0;
    p.fixedSize = (Rec(h)->style & WS_THICKFRAME) == 0;
    p.perPixelAlpha = Rec(h)->perPixelAlpha;
    p.opacity = Rec(h)->alpha;
    return p;
}

void WindowCore::EnsureNative(HWND h) {
    // This can be called at any time: children, unfinished windows and windows that already have a
    // surface are left alone.
    if (!IsLocal(h) || Rec(h)->isChild() || Rec(h)->native || !Rec(h)->created) return;
    Rec(h)->native = backend().CreateSurface(NativeParams(h));
    ApplyWindowIcons(h, true);
    // A region set before the surface existed was only stored by SetRegion, so it is handed to the
    // backend now.
    if (Rec(h)->region) {
        auto rects = Rec(h)->region->rects();
        backend().SetShape(Rec(h)->native, &rects);
    }
}

// Takes the window off screen, moves capture, activation and focus away from it, and only then
// lets DestroyTree send the destroy messages. The destroying flag makes a second call return
// false, for example when a WM_DESTROY handler destroys the same window again.
bool WindowCore::Destroy(HWND h) {
    if (!IsLocal(h) || Rec(h)->destroying) return false;
    Rec(h)->destroying = true;
    // Owned top-levels go first.
    std::vector<HWND> owned;
    // The owned windows are collected first because each Destroy below erases from m_topLevels,
    // which would break a loop running over it. A handle that is gone by its turn is rejected by
    // Destroy itself.
    for (HWND t : m_topLevels)
        if (Rec(t)->owner == h) owned.push_back(t);
    for (HWND t : owned) Destroy(t);

    if (Rec(h)->style & WS_VISIBLE) {
        Rec(h)->style &= ~WS_VISIBLE;
        if (Rec(h)->isChild()) {
            RECT r = Rec(h)->rect;
            m_painter.Invalidate(Rec(h)->parent, &r, true);
        } else if (Rec(h)->native) {
            backend().Hide(Rec(h)->native);
        }
    }
    AfterHide(h);
    DestroyTree(h);
    return true;
}

// For a window A with a child B the order is WM_DESTROY to A, WM_DESTROY and WM_NCDESTROY to B,
// then WM_NCDESTROY to A. A parent can thus still reach its children in WM_DESTROY, and they are
// gone by its WM_NCDESTROY.
void WindowCore::DestroyTree(HWND h) {
    Rec(h)->destroying = true;
    Send(h, WM_DESTROY, 0, 0);
    // A copy, because ForgetWindow removes each child from the live list while this loop runs.
    std::vector<HWND> kids = Rec(h)->children;
    for (HWND c : kids) {
        if (!IsLocal(c) || Rec(c)->destroying) continue;
        DestroyTree(c);
    }
    Send(h, WM_NCDESTROY, 0, 0);
    ForgetWindow(h);
}

// Sends no messages; it removes the handle from every place in this class that still refers to it
// and then frees the record. New state that stores a window handle needs its own line here, or it
// would keep a dead handle.
void WindowCore::ForgetWindow(HWND h) {
    // Children destroyed by their own DestroyWindow meanwhile are gone
    // already; any left (should not happen) are forgotten with the parent.
    for (HWND c : std::vector<HWND>(Rec(h)->children))
        if (IsLocal(c)) ForgetWindow(c);
    if (Rec(h)->parent && IsLive(Rec(h)->parent)) {
        auto& sib = Rec(Rec(h)->parent)->children;
        sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
    }
    m_topLevels.erase(std::remove(m_topLevels.begin(), m_topLevels.end(), h), m_topLevels.end());
    for (HWND t : m_topLevels)
        if (Rec(t)->owner == h) Rec(t)->owner = nullptr;
    if (m_focus == h) m_focus = nullptr;
    if (m_active == h) m_active = nullptr;
    m_timers.KillAll(h);
    m_queue.Purge(h);
    m_input.Forget(h);
    if (Rec(h)->native) {
        backend().DestroySurface(Rec(h)->native);
        Rec(h)->native = 0;
    }
    m_painter.DropPicture(h);
    // The lock is taken only for the last step, because IsLive and IsLocal above lock the same
    // mutex and it cannot be locked twice. The record must go last, since the steps before still
    // read it.
    std::lock_guard<std::mutex> lock(m_liveMutex);
    m_handles.Remove(h);  // frees the record
}

// Takes capture, activation and focus away from a window that has just been hidden or is being
// destroyed. For capture and focus a descendant holding them counts as well. Activation goes first
// and may already clear the focus on its way, so the focus is checked after it.
void WindowCore::AfterHide(HWND h) {
    HWND cap = m_input.capture();
    if (cap && (cap == h || IsAncestor(h, cap))) m_input.ReleaseCapture();
    if (m_active == h) ActivateNext(h);
    if (m_focus && (m_focus == h || IsAncestor(h, m_focus))) {
        if (!Rec(h)->destroying) {
            SetFocus(nullptr);
        } else {
            // The focus simply goes away, without disturbing a focus change
            // in progress (a window that destroys itself on WM_KILLFOCUS is
            // not told twice).
            HWND f = m_focus;
            // Cleared before the message is sent, so a handler that asks for the focus no longer
            // finds the dying window there.
            m_focus = nullptr;
            if (f != m_focusLeaving && IsLocal(f)) Send(f, WM_KILLFOCUS, 0, 0);
        }
    }
}

// The owner takes over if it is visible, not minimised and can be activated, as when a dialog
// closes. Otherwise no window stays active, and Deactivate drops the focus too.
void WindowCore::ActivateNext(HWND leaving) {
    HWND owner = Rec(leaving)->owner;
    if (owner && IsLocal(owner) && (Rec(owner)->style & WS_VISIBLE) && !Rec(owner)->iconic && CanActivate(owner))
        Activate(owner, WA_ACTIVE, true);
    else
        Deactivate(false);
}

// ---- messages ----

LRESULT WindowCore::Send(HWND h, UINT msg, WPARAM w, LPARAM l) {
    // Dead handles, foreign windows and the taskbar answer 0. A call from another thread goes
    // through the queue and returns its result; on the UI thread the window procedure runs
    // directly, inside this call.
    if (!IsLive(h) || Rec(h)->kind != WindowRecord::Kind::Local) return 0;
    if (!OnUiThread()) return m_queue.SendAndWait(h, msg, w, l);
    return DeliverSent(h, msg, w, l);
}

LRESULT WindowCore::DeliverSent(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (!IsLocal(h)) return 0;
    if (!m_hooks.empty()) {
        CWPSTRUCT cwp;
        cwp.hwnd = h;
        cwp.message = msg;
        cwp.wParam = w;
        cwp.lParam = l;
        // Only the newest hook is called here; it reaches the older ones through CallNextHook. The
        // hook sees a copy, so changing it does not change what the window procedure gets.
        m_hooks.front().proc(HC_ACTION, 1, reinterpret_cast<LPARAM>(&cwp));
        // The hook may have destroyed the window, and with it the record that holds the procedure.
        if (!IsLocal(h)) return 0;
    }
    return Rec(h)->proc(h, msg, w, l);
}

bool WindowCore::Post(HWND h, UINT msg, WPARAM w, LPARAM l) {
    MSG m;
    m.hwnd = h;
    m.message = msg;
    m.wParam = w;
    m.lParam = l;
    if (h) {
        WindowRecord::Kind kind;
        NativeId native;
        {
            std::lock_guard<std::mutex> lock(m_liveMutex);
            // Record would lock the mutex a second time, so the table is searched directly. Kind
            // and native id are copied out because the UI thread may free the record as soon as
            // the lock is released.
            WindowRecord* w = m_handles.Find(h);
            if (!w) return false;
            kind = w->kind;
            native = w->native;
        }
        // Posts to the taskbar are dropped but reported as delivered.
        if (kind == WindowRecord::Kind::Taskbar) return true;
        if (kind == WindowRecord::Kind::Foreign) {
            // The backend is called for a foreign window only on the UI thread. Other threads
            // leave the message in m_foreignPosts and wake the backend; FlushForeignPosts sends it
            // later.
            if (OnUiThread()) return backend().PostToWindow(native, msg, w, l);
            {
                std::lock_guard<std::mutex> lock(m_liveMutex);
                m_foreignPosts.push_back(m);
            }
            Backend* b = m_backend;
            if (b) b->Wake();
            return true;
        }
    }
    // Time and pointer position are filled in on the UI thread only, because Now goes through
    // backend(), which may install a new backend.
    if (OnUiThread() && m_backend) {
        m.time = Now();
        m.pt = m_input.pointer();
    }
    m_queue.Post(m);
    return true;
}

void WindowCore::FlushForeignPosts() {
    std::vector<MSG> posts;
    {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        // The list is swapped out so that the lock is free again for Record and the backend calls
        // below. Messages whose window died in the meantime are dropped.
        posts.swap(m_foreignPosts);
    }
    for (auto& m : posts)
        if (WindowRecord* w = Record(m.hwnd)) backend().PostToWindow(w->native, m.message, m.wParam, m.lParam);
}

HHOOK WindowCore::AddHook(HOOKPROC proc) {
    if (!proc) return nullptr;
    Hook hk{++m_nextHookId, proc};
    // New hooks go to the front. After adding A and then B the list is B, A: B is called first and
    // CallNextHook leads from B to A.
    m_hooks.insert(m_hooks.begin(), hk);
    return reinterpret_cast<HHOOK>(hk.id);
}

bool WindowCore::RemoveHook(HHOOK hook) {
    auto id = reinterpret_cast<uintptr_t>(hook);
    auto it = std::find_if(m_hooks.begin(), m_hooks.end(), [&](const Hook& h) { return h.id == id; });
    if (it == m_hooks.end()) return false;
    m_hooks.erase(it);
    return true;
}

LRESULT WindowCore::CallNextHook(HHOOK hook, int code, WPARAM w, LPARAM l) {
    auto id = reinterpret_cast<uintptr_t>(hook);
    auto it = std::find_if(m_hooks.begin(), m_hooks.end(), [&](const Hook& h) { return h.id == id; });
    // The last hook in the chain gets 0, and so does one that was removed before it passed the
    // call on.
    if (it == m_hooks.end() || ++it == m_hooks.end()) return 0;
    return it->proc(code, w, l);
}

// ---- tree and geometry ----

HWND WindowCore::TopLevel(HWND h) const {
    while (h && Rec(h)->isChild()) h = Rec(h)->parent;
    return h;
}

// Follows parents only, not owners, and a window is not its own ancestor. Callers that mean the
// whole subtree therefore also compare the two handles.
bool WindowCore::IsAncestor(HWND ancestor, HWND h) const {
    if (!h) return false;
    for (HWND p = Rec(h)->isChild() ? Rec(h)->parent : nullptr; p; p = Rec(p)->isChild() ? Rec(p)->parent : nullptr)
        if (p == ancestor) return true;
    return false;
}

// A child's rectangle is relative to its parent and a top-level one to the screen, so the origins
// add up. With a top-level window at (100, 50), a child at (10, 20) and a grandchild at (5, 5),
// the grandchild is at (115, 75); OffsetInTopLevel stops before the top-level window and gives
// (15, 25).
POINT WindowCore::ClientOriginOnScreen(HWND h) const {
    POINT p;
    for (HWND w = h; w; w = Rec(w)->isChild() ? Rec(w)->parent : nullptr) {
        p.x += Rec(w)->rect.left;
        p.y += Rec(w)->rect.top;
    }
    return p;
}

POINT WindowCore::OffsetInTopLevel(HWND h) const {
    POINT p;
    for (HWND w = h; w && Rec(w)->isChild(); w = Rec(w)->parent) {
        p.x += Rec(w)->rect.left;
        p.y += Rec(w)->rect.top;
    }
    return p;
}

RECT WindowCore::ScreenRect(HWND h) const {
    if (Rec(h)->kind == WindowRecord::Kind::Taskbar) {
        Backend& b = const_cast<WindowCore*>(this)->backend();
        SIZE s = b.ScreenSize();
        RECT wa = b.WorkArea();
        // The taskbar is taken as the strip below the work area: a screen 1080 high with a work
        // area ending at 1040 gives 40 rows. With no room below, the height is 0.
        return MakeRect(0, wa.bottom, s.cx, std::max<int>(0, s.cy - wa.bottom));
    }
    POINT o = ClientOriginOnScreen(h);
    return MakeRect(o.x, o.y, Rec(h)->width(), Rec(h)->height());
}

// Only the visible bits along the parent chain count. A minimised window keeps its bit and so
// still counts as shown.
bool WindowCore::IsShownDeep(HWND h) const {
    for (HWND w = h; w; w = Rec(w)->isChild() ? Rec(w)->parent : nullptr)
        if (!(Rec(w)->style & WS_VISIBLE)) return false;
    return true;
}

bool WindowCore::IsEnabledDeep(HWND h) const {
    for (HWND w = h; w; w = Rec(w)->isChild() ? Rec(w)->parent : nullptr)
        if (Rec(w)->style & WS_DISABLED) return false;
    return true;
}

bool WindowCore::CanActivate(HWND h) const {
    return h && Rec(h)->isLocal() && !Rec(h)->isChild() && !(Rec(h)->style & WS_DISABLED) && !(Rec(h)->exStyle & WS_EX_NOACTIVATE);
}

bool WindowCore::Show(HWND h, int cmd) {
    if (!IsLive(h)) return false;
    if (Rec(h)->kind == WindowRecord::Kind::Foreign) {
        // A foreign window can only be brought back and activated; a request to hide it is
        // ignored.
        if (cmd != SW_HIDE && OnUiThread()) backend().RestoreAndActivate(Rec(h)->native);
        return true;
    }
    if (Rec(h)->kind != WindowRecord::Kind::Local) return false;
    bool wasVisible = (Rec(h)->style & WS_VISIBLE) != 0;
    bool top = !Rec(h)->isChild();
    switch (cmd) {
    case SW_HIDE: {
        if (!wasVisible) return false;
        Send(h, WM_SHOWWINDOW, FALSE, 0);
        // The handler may have destroyed or hidden the window itself, and then the rest has been
        // done already.
        if (!IsLocal(h) || !(Rec(h)->style & WS_VISIBLE)) return true;
        Rec(h)->style &= ~WS_VISIBLE;
        if (top) {
            if (Rec(h)->native) backend().Hide(Rec(h)->native);
        } else {
            RECT r = Rec(h)->rect;
            m_painter.Invalidate(Rec(h)->parent, &r, true);
        }
        AfterHide(h);
        return true;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case 7:   // SW_SHOWMINNOACTIVE
    case 11:  // SW_FORCEMINIMIZE
        if (!top) return wasVisible;
        if (!wasVisible) {
            Send(h, WM_SHOWWINDOW, TRUE, 0);
            if (!IsLocal(h)) return false;
        }
        // Minimised windows stay marked as visible. The iconic flag keeps a repeated request from
        // sending the backend call and WM_SIZE again.
        Rec(h)->style |= WS_VISIBLE | WS_MINIMIZE;
        if (!Rec(h)->iconic) {
            Rec(h)->iconic = true;
            EnsureNative(h);
            if (Rec(h)->native) backend().Iconify(Rec(h)->native);
            Send(h, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        if (IsLocal(h) && m_active == h) ActivateNext(h);
        return wasVisible;
    default: break;
    }
    bool activate = cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_RESTORE || cmd == SW_SHOWMAXIMIZED ||
                    cmd == 10 /* SW_SHOWDEFAULT */;
    bool wasIconic = Rec(h)->iconic;
    if (!wasVisible) {
        Send(h, WM_SHOWWINDOW, TRUE, 0);
        if (!IsLocal(h)) return false;
    }
    Rec(h)->style |= WS_VISIBLE;
    // SW_SHOW and SW_SHOWNA leave a minimised window minimised; the other commands that get here
    // restore it.
    bool restore = wasIconic && cmd != SW_SHOWNA && cmd != SW_SHOW;
    if (restore) {
        Rec(h)->iconic = false;
        Rec(h)->style &= ~WS_MINIMIZE;
    }
    activate = activate && top && CanActivate(h);
    if (!wasVisible || restore) {
        m_painter.Invalidate(h, nullptr, true, true);
        if (top) {
            EnsureNative(h);
            if (Rec(h)->native) {
                backend().Show(Rec(h)->native, activate);
                m_painter.PresentUnlessPainting(h, nullptr);
            }
        }
        if (restore) Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(Rec(h)->width(), Rec(h)->height()));
    }
    // If the backend has just shown the window, it was told about activation in that call. It is
    // told again here only when the window was already on screen.
    if (activate && IsLocal(h)) Activate(h, WA_ACTIVE, wasVisible && !restore);
    return wasVisible;
}

bool WindowCore::SetPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    if (!IsLocal(h)) return false;
    WINDOWPOS wp;
    wp.hwnd = h;
    wp.hwndInsertAfter = after;
    // The structure holds the final values even for parts that do not change, so the handler sees
    // the full target rectangle. Its edits to position and size are used; the order and the flags
    // below come from the arguments.
    wp.x = (flags & SWP_NOMOVE) ? Rec(h)->rect.left : x;
    wp.y = (flags & SWP_NOMOVE) ? Rec(h)->rect.top : y;
    wp.cx = (flags & SWP_NOSIZE) ? Rec(h)->width() : cx;
    wp.cy = (flags & SWP_NOSIZE) ? Rec(h)->height() : cy;
    wp.flags = flags;
    if (!(flags & SWP_NOSENDCHANGING) && (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE))) {
        Send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!IsLocal(h)) return false;
    }
    RECT old = Rec(h)->rect;
    RECT nr = MakeRect(wp.x, wp.y, wp.cx, wp.cy);
    bool moved = old.left != nr.left || old.top != nr.top;
    bool sized = (old.right - old.left) != (nr.right - nr.left) || (old.bottom - old.top) != (nr.bottom - nr.top);
    Rec(h)->rect = nr;
    bool top = !Rec(h)->isChild();

    if (!(flags & SWP_NOZORDER)) {
        if (top) {
            if (after == HWND_TOPMOST) {
                Rec(h)->exStyle |= WS_EX_TOPMOST;
                if (Rec(h)->native) backend().SetTopmost(Rec(h)->native, true);
            } else if (after == HWND_NOTOPMOST) {
                Rec(h)->exStyle &= ~WS_EX_TOPMOST;
                if (Rec(h)->native) backend().SetTopmost(Rec(h)->native, false);
            }
            if (Rec(h)->native && after != HWND_BOTTOM) backend().Raise(Rec(h)->native);
        } else {
            // The first entry is the topmost child. In A, B, C, placing C after A first removes C
            // and then inserts it behind A, giving A, C, B. If the window to follow is not a
            // sibling, the child goes to the top.
            auto& sib = Rec(Rec(h)->parent)->children;
            sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
            if (after == HWND_BOTTOM) {
                sib.push_back(h);
            } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                sib.insert(sib.begin(), h);
            } else {
                auto it = std::find(sib.begin(), sib.end(), after);
                sib.insert(it == sib.end() ? sib.begin() : it + 1, h);
            }
            if (Rec(h)->style & WS_VISIBLE) m_painter.Invalidate(h, nullptr, true);
        }
    }
    if (top && (moved || sized)) {
        if (sized) m_painter.ResizePicture(h);
        // During Configured the new rectangle came from the backend, so it is not sent back.
        if (Rec(h)->native && !m_inConfigure) backend().SetGeometry(Rec(h)->native, nr);
    }
    if ((moved || sized) && !(flags & SWP_NOREDRAW) && (Rec(h)->style & WS_VISIBLE)) {
        // Windows that draw their background in WM_ERASEBKGND get it again
        // at the new place.
        if (!top) m_painter.Invalidate(Rec(h)->parent, &old, true);
        m_painter.Invalidate(h, nullptr, true, true);
    }
    // The resized picture is put on the surface at once, without waiting for the next paint.
    if (top && sized && Rec(h)->native && (Rec(h)->style & WS_VISIBLE)) m_painter.Present(h, nullptr);

    // Showing comes after the geometry is set, so the window appears at its new place. These calls
    // send messages that may destroy the window, hence the check that follows.
    if (flags & SWP_SHOWWINDOW)
        Show(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        Show(h, SW_HIDE);
    else if (!(flags & SWP_NOACTIVATE) && top && (Rec(h)->style & WS_VISIBLE) && CanActivate(h))
        Activate(h, WA_ACTIVE, true);
    if (!IsLocal(h)) return true;

    // The flags report what really changed, not what was asked: a call with the size the window
    // already has is marked as not sized. The rectangle is the applied one, with negative sizes
    // raised to 0.
    if (!moved) wp.flags |= kNoClientMove;
    if (!sized) wp.flags |= kNoClientSize;
    wp.x = nr.left;
    wp.y = nr.top;
    wp.cx = nr.right - nr.left;
    wp.cy = nr.bottom - nr.top;
    Send(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return true;
}

void WindowCore::SetText(HWND h, const std::wstring& text) {
    Rec(h)->text = text;
    if (!Rec(h)->isChild() && Rec(h)->native) backend().SetTitle(Rec(h)->native, text);
}

void WindowCore::SetStyle(HWND h, DWORD style) {
    DWORD old = Rec(h)->style;
    // Visibility and enabling keep their side effects when flipped here.
    Rec(h)->style = (style & ~(WS_VISIBLE | WS_DISABLED)) | (old & (WS_VISIBLE | WS_DISABLED));
    // Enable and Show compare with the current bit to see whether there is anything to do. That is
    // why the line above keeps both old bits and lets these calls flip them.
    if ((old ^ style) & WS_DISABLED) Enable(h, !(style & WS_DISABLED));
    if (IsLocal(h) && ((old ^ style) & WS_VISIBLE)) Show(h, (style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
}

void WindowCore::SetExStyle(HWND h, DWORD ex) {
    DWORD old = Rec(h)->exStyle;
    Rec(h)->exStyle = ex;
    if (Rec(h)->isChild()) return;
    // Leaving layered mode makes the window opaque again and switches per-pixel alpha off. It is
    // then redrawn, as its picture may have come from layered content instead of painting.
    if ((old & WS_EX_LAYERED) && !(ex & WS_EX_LAYERED)) {
        bool hadContent = Rec(h)->layeredContent;
        Rec(h)->layeredContent = false;
        SetLayered(h, 255, false);
        if (hadContent || (Rec(h)->style & WS_VISIBLE)) m_painter.Invalidate(h, nullptr, true, true);
    }
    if (((old ^ ex) & WS_EX_TOPMOST) && Rec(h)->native) backend().SetTopmost(Rec(h)->native, (ex & WS_EX_TOPMOST) != 0);
}

void WindowCore::SetRegion(HWND h, std::unique_ptr<Region> region, bool redraw) {
    Rec(h)->region = std::move(region);
    if (!Rec(h)->isChild()) {
        if (Rec(h)->native) {
            if (Rec(h)->region) {
                auto rects = Rec(h)->region->rects();
                backend().SetShape(Rec(h)->native, &rects);
            } else {
                backend().SetShape(Rec(h)->native, nullptr);
            }
        }
    } else if (Rec(h)->style & WS_VISIBLE) {
        // The region can uncover parts of the parent, so the child's whole rectangle is repainted
        // there.
        RECT r = Rec(h)->rect;
        m_painter.Invalidate(Rec(h)->parent, &r, true);
    }
    if (redraw) m_painter.Invalidate(h, nullptr, true, true);
}

void WindowCore::SetLayered(HWND h, uint8_t alpha, bool perPixel) {
    bool changedAlpha = Rec(h)->alpha != alpha;
    bool changedMode = Rec(h)->perPixelAlpha != perPixel;
    // The values are stored even without a surface; NativeParams passes them on when one is
    // created.
    Rec(h)->alpha = alpha;
    Rec(h)->perPixelAlpha = perPixel;
    if (!Rec(h)->native) return;
    if (changedMode) backend().SetPerPixelAlpha(Rec(h)->native, perPixel);
    if (changedAlpha) backend().SetOpacity(Rec(h)->native, alpha);
}

// ---- focus and activation ----

HWND WindowCore::SetFocus(HWND h) {
    // Returns the window that had the focus before, or null if the new one cannot take it. Setting
    // the focus in an inactive window activates its top-level window first.
    HWND old = m_focus;
    if (h == old) return old;
    if (h) {
        if (!IsLocal(h)) return nullptr;
        HWND top = TopLevel(h);
        if (top != m_active) {
            if (!Activate(top, WA_ACTIVE, true)) return nullptr;
            // A WM_ACTIVATE handler may have set the focus already, either to this window or to
            // another one that now has to lose it.
            if (m_focus == h) return old;
            old = m_focus;
        }
    }
    // Each real change takes a new number. If this call has 5 and the WM_KILLFOCUS handler sets
    // the focus elsewhere, that inner call takes 6 and completes; this one sees the difference and
    // stops, so the later choice stands.
    uint64_t seq = ++m_focusSeq;
    if (old && IsLocal(old)) {
        // The previous value is put back afterwards because focus changes can nest. AfterHide
        // reads it to avoid a second WM_KILLFOCUS for a window that destroys itself in the first.
        HWND leaving = m_focusLeaving;
        m_focusLeaving = old;
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
        m_focusLeaving = leaving;
        if (seq != m_focusSeq) return old;  // a handler moved the focus itself
    }
    // The handler may have destroyed the window that was about to get the focus.
    if (h && !IsLocal(h)) h = nullptr;
    m_focus = h;
    if (h) Send(h, WM_SETFOCUS, IsLocal(old) ? reinterpret_cast<WPARAM>(old) : 0, 0);
    return old;
}

bool WindowCore::Activate(HWND h, UINT how, bool tellBackend) {
    HWND top = TopLevel(h);
    if (!IsLocal(top) || (Rec(top)->style & WS_DISABLED)) return false;
    if (m_active == top) {
        // For a window that is already active no messages are sent; only the backend may need to
        // be told.
        if (tellBackend && Rec(top)->native) backend().Activate(Rec(top)->native);
        return true;
    }
    HWND old = m_active;
    // Set before any message goes out. A handler that activates another window changes it again,
    // and the checks after each Send notice that and give up.
    m_active = top;
    if (old && IsLocal(old)) {
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, Rec(old)->iconic ? 1 : 0), reinterpret_cast<LPARAM>(top));
        if (m_active != top) return m_active == top;
    }
    if (!IsLocal(top)) return false;
    if (tellBackend && Rec(top)->native) backend().Activate(Rec(top)->native);
    Send(top, WM_ACTIVATE, MAKEWPARAM(how, Rec(top)->iconic ? 1 : 0), IsLocal(old) ? reinterpret_cast<LPARAM>(old) : 0);
    if (!IsLocal(top) || m_active != top) return false;
    // The focus always lies inside the active window, or nowhere.
    if (m_focus && TopLevel(m_focus) != top) SetFocus(nullptr);
    return true;
}

void WindowCore::Deactivate(bool tellBackend) {
    (void)tellBackend;
    HWND old = m_active;
    if (!old) return;
    m_active = nullptr;
    if (IsLocal(old))
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, Rec(old)->iconic ? 1 : 0), 0);
    // If the handler has activated another window, the focus belongs to that one and is left
    // alone.
    if (!m_active && m_focus) SetFocus(nullptr);
}

// Returns whether the window was disabled before, and sends nothing if the state stays the same.
// When disabling, focus and capture are taken away before WM_ENABLE arrives.
bool WindowCore::Enable(HWND h, bool enable) {
    bool wasDisabled = (Rec(h)->style & WS_DISABLED) != 0;
    if (enable == !wasDisabled) return wasDisabled;
    if (enable) {
        Rec(h)->style &= ~WS_DISABLED;
    } else {
        Rec(h)->style |= WS_DISABLED;
        if (m_focus && (m_focus == h || IsAncestor(h, m_focus))) SetFocus(nullptr);
        HWND cap = m_input.capture();
        if (cap && (cap == h || IsAncestor(h, cap))) m_input.ReleaseCapture();
    }
    if (IsLocal(h)) Send(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// ---- BackendSink ----

void WindowCore::PointerMoved(NativeId surface, int x, int y, Modifiers mods) {
    // Input is only queued here, with the time of its arrival, so no window procedure runs inside
    // the backend's callback. The surface id is kept as it is and not yet turned into a window.
    InputEvent ev;
    ev.type = InputEvent::Type::Motion;
    ev.surface = surface;
    ev.x = x;
    ev.y = y;
    ev.mods = mods;
    ev.time = Now();
    m_queue.PushInput(std::move(ev));
}

void WindowCore::PointerButton(NativeId surface, int x, int y, MouseButton b, bool pressed, Modifiers mods) {
    InputEvent ev;
    ev.type = InputEvent::Type::Button;
    ev.surface = surface;
    ev.x = x;
    ev.y = y;
    ev.button = b;
    ev.pressed = pressed;
    ev.mods = mods;
    ev.time = Now();
    m_queue.PushInput(std::move(ev));
}

void WindowCore::PointerWheel(NativeId surface, int x, int y, int delta, Modifiers mods) {
    InputEvent ev;
    ev.type = InputEvent::Type::Wheel;
    ev.surface = surface;
    ev.x = x;
    ev.y = y;
    ev.delta = delta;
    ev.mods = mods;
    ev.time = Now();
    m_queue.PushInput(std::move(ev));
}

void WindowCore::Key(NativeId surface, UINT vk, bool pressed, const std::wstring& text, Modifiers mods) {
    InputEvent ev;
    ev.type = InputEvent::Type::Key;
    ev.surface = surface;
    // Only the low byte is kept, so the code lies between 0 and 255: 0x141 becomes 0x41.
    ev.vk = vk & 0xFF;
    ev.pressed = pressed;
    ev.text = text;
    ev.mods = mods;
    ev.time = Now();
    m_queue.PushInput(std::move(ev));
}

void WindowCore::Exposed(NativeId surface, const RECT& local) {
    HWND h = FromNative(surface);
    // The existing picture is shown again; the window is not asked to repaint.
    if (h) m_painter.PresentUnlessPainting(h, &local);
}

void WindowCore::FocusChanged(NativeId surface, bool in) {
    HWND h = FromNative(surface);
    if (!h) return;
    if (in) {
        // The backend already knows about this change, so Activate must not tell it again.
        if (h != m_active && CanActivate(h) && (Rec(h)->style & WS_VISIBLE)) Activate(h, WA_ACTIVE, false);
    } else if (h == m_active) {
        Deactivate(false);
    }
}

void WindowCore::Configured(NativeId surface, const RECT& screen) {
    HWND h = FromNative(surface);
    // A report of the rectangle the window already has, such as the answer to our own SetGeometry,
    // ends here.
    if (!h || Rec(h)->rect == screen) return;
    // Keeps SetPos from sending the geometry back to the backend. A pure move also passes
    // SWP_NOREDRAW, since the picture has not changed.
    m_inConfigure = true;
    bool sized = screen.right - screen.left != Rec(h)->width() || screen.bottom - screen.top != Rec(h)->height();
    SetPos(h, nullptr, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
           SWP_NOZORDER | SWP_NOACTIVATE | (sized ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
    m_inConfigure = false;
}

void WindowCore::StateChanged(NativeId surface, WindowState state) {
    HWND h = FromNative(surface);
    if (!h) return;
    bool visible = (Rec(h)->style & WS_VISIBLE) != 0;
    switch (state) {
    case WindowState::Normal:
        if (visible && !Rec(h)->iconic) return;
        // A window coming back from minimised was still marked visible, so only one that was
        // hidden gets WM_SHOWWINDOW.
        if (!visible) Send(h, WM_SHOWWINDOW, TRUE, 0);
        if (!IsLocal(h)) return;
        Rec(h)->style |= WS_VISIBLE;
        Rec(h)->style &= ~WS_MINIMIZE;
        Rec(h)->iconic = false;
        m_painter.Invalidate(h, nullptr, true, true);
        m_painter.PresentUnlessPainting(h, nullptr);
        break;
    case WindowState::Hidden:
        if (!visible) return;
        Send(h, WM_SHOWWINDOW, FALSE, 0);
        if (!IsLocal(h)) return;
        // The surface is hidden already, so only the record, capture, activation and focus are
        // brought in line.
        Rec(h)->style &= ~WS_VISIBLE;
        AfterHide(h);
        break;
    case WindowState::Iconic:
        if (Rec(h)->iconic) return;
        Rec(h)->iconic = true;
        Rec(h)->style |= WS_MINIMIZE | WS_VISIBLE;
        if (m_active == h) ActivateNext(h);
        break;
    }
}

void WindowCore::CloseRequested(NativeId surface) {
    HWND h = FromNative(surface);
    // Nothing is closed here; the window gets a posted request and its procedure decides.
    if (h) Post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void WindowCore::MessageReceived(NativeId surface, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = FromNative(surface);
    if (h) Post(h, message, wParam, lParam);
}

}  // namespace ktwin
