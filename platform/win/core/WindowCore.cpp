#include "core/WindowCore.h"

#include "Process.h"
#include "Window.h"
#include "resources/WindowIcons.h"

#include <algorithm>
#include <cwctype>

namespace ktwin {

namespace {

bool SameNameNoCase(const std::wstring& a, LPCWSTR b) {
    if (!b) return false;
    size_t n = wcslen(b);
    if (n != a.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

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
    if (&b != m_backend) {
        b.SetSink(this);
        m_backend = &b;
    }
    return b;
}

uint32_t WindowCore::Now() { return static_cast<uint32_t>(backend().NowMs()); }

bool WindowCore::OnUiThread() const { return !m_hasUiThread || std::this_thread::get_id() == m_uiThread; }

void WindowCore::AdoptUiThread() {
    if (!m_hasUiThread) {
        m_uiThread = std::this_thread::get_id();
        m_hasUiThread = true;
        backend();
    }
}

// ---- handles ----

bool WindowCore::IsLive(HWND h) const {
    if (!h) return false;
    std::lock_guard<std::mutex> lock(m_liveMutex);
    return m_live.count(h) != 0;
}

bool WindowCore::IsLocal(HWND h) const { return IsLive(h) && h->kind == WindowObject::Kind::Local; }

HWND WindowCore::FromNative(NativeId id) const {
    if (!id) return nullptr;
    for (HWND t : m_topLevels)
        if (t->native == id) return t;
    return nullptr;
}

HWND WindowCore::ForeignWindow(NativeId id) {
    auto it = m_foreign.find(id);
    if (it != m_foreign.end()) return it->second;
    auto* w = new WindowObject();
    w->kind = WindowObject::Kind::Foreign;
    w->native = id;
    {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        m_live.insert(w);
    }
    m_foreign[id] = w;
    return w;
}

HWND WindowCore::TaskbarWindow() {
    if (!m_taskbar) {
        m_taskbar = new WindowObject();
        m_taskbar->kind = WindowObject::Kind::Taskbar;
        m_taskbar->text = L"";
        std::lock_guard<std::mutex> lock(m_liveMutex);
        m_live.insert(m_taskbar);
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
    if ((style & WS_CHILD) && !IsLocal(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (x == CW_USEDEFAULT) x = 0;
    if (y == CW_USEDEFAULT) y = 0;
    if (w == CW_USEDEFAULT) w = 0;
    if (h == CW_USEDEFAULT) h = 0;

    auto* wo = new WindowObject();
    wo->cls = cls;
    wo->proc = cls->proc;
    bool wantVisible = (style & WS_VISIBLE) != 0;
    wo->style = style & ~WS_VISIBLE;
    wo->exStyle = exStyle;
    wo->rect = MakeRect(x, y, w, h);
    wo->text = name ? name : L"";
    wo->extra.resize((std::max(0, cls->wndExtra) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR));
    if (style & WS_CHILD) {
        wo->parent = parent;
        wo->id = reinterpret_cast<LONG_PTR>(menu);
        parent->children.push_back(wo);  // new children go to the bottom of the z-order
    } else {
        wo->owner = parent ? TopLevel(parent) : nullptr;
        if (wo->owner && !IsLocal(wo->owner)) wo->owner = nullptr;
        m_topLevels.push_back(wo);
    }
    {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        m_live.insert(wo);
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

    if (!Send(wo, WM_NCCREATE, 0, lp)) {
        if (IsLocal(wo)) Destroy(wo);
        return nullptr;
    }
    if (!IsLocal(wo)) return nullptr;
    if (Send(wo, WM_CREATE, 0, lp) == -1) {
        if (IsLocal(wo)) Destroy(wo);
        return nullptr;
    }
    if (!IsLocal(wo)) return nullptr;
    Send(wo, WM_SIZE, SIZE_RESTORED, MAKELPARAM(wo->width(), wo->height()));
    if (!IsLocal(wo)) return nullptr;
    Send(wo, WM_MOVE, 0, MAKELPARAM(wo->rect.left, wo->rect.top));
    if (!IsLocal(wo)) return nullptr;
    wo->created = true;
    if (!wo->isChild()) {
        m_painter.ResizePicture(wo);
        EnsureNative(wo);
    }
    if (wantVisible) {
        if (wo->isChild()) {
            wo->style |= WS_VISIBLE;
            m_painter.Invalidate(wo, nullptr, true, true);
        } else {
            Show(wo, SW_SHOW);
        }
    }
    return IsLocal(wo) ? wo : nullptr;
}

SurfaceParams WindowCore::NativeParams(HWND h) const {
    SurfaceParams p;
    p.rect = h->rect;
    p.title = h->text;
    p.owner = h->owner ? h->owner->native : 0;
    p.topmost = (h->exStyle & WS_EX_TOPMOST) != 0;
    p.toolWindow = (h->exStyle & WS_EX_TOOLWINDOW) != 0 || (h->owner && !(h->exStyle & WS_EX_APPWINDOW));
    p.noActivate = (h->exStyle & WS_EX_NOACTIVATE) != 0;
    p.perPixelAlpha = h->perPixelAlpha;
    p.opacity = h->alpha;
    return p;
}

void WindowCore::EnsureNative(HWND h) {
    if (!IsLocal(h) || h->isChild() || h->native || !h->created) return;
    h->native = backend().CreateSurface(NativeParams(h));
    ApplyWindowIcons(h, true);
    if (h->region) {
        auto rects = h->region->rects();
        backend().SetShape(h->native, &rects);
    }
}

bool WindowCore::Destroy(HWND h) {
    if (!IsLocal(h) || h->destroying) return false;
    h->destroying = true;
    // Owned top-levels go first.
    std::vector<HWND> owned;
    for (HWND t : m_topLevels)
        if (t->owner == h) owned.push_back(t);
    for (HWND t : owned) Destroy(t);

    if (h->style & WS_VISIBLE) {
        h->style &= ~WS_VISIBLE;
        if (h->isChild()) {
            RECT r = h->rect;
            m_painter.Invalidate(h->parent, &r, true);
        } else if (h->native) {
            backend().Hide(h->native);
        }
    }
    AfterHide(h);
    DestroyTree(h);
    return true;
}

void WindowCore::DestroyTree(HWND h) {
    h->destroying = true;
    Send(h, WM_DESTROY, 0, 0);
    std::vector<HWND> kids = h->children;
    for (HWND c : kids) {
        if (!IsLocal(c) || c->destroying) continue;
        DestroyTree(c);
    }
    Send(h, WM_NCDESTROY, 0, 0);
    ForgetWindow(h);
}

void WindowCore::ForgetWindow(HWND h) {
    // Children destroyed by their own DestroyWindow meanwhile are gone
    // already; any left (should not happen) are forgotten with the parent.
    for (HWND c : std::vector<HWND>(h->children))
        if (IsLocal(c)) ForgetWindow(c);
    if (h->parent && IsLive(h->parent)) {
        auto& sib = h->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
    }
    m_topLevels.erase(std::remove(m_topLevels.begin(), m_topLevels.end(), h), m_topLevels.end());
    for (HWND t : m_topLevels)
        if (t->owner == h) t->owner = nullptr;
    if (m_focus == h) m_focus = nullptr;
    if (m_active == h) m_active = nullptr;
    m_timers.KillAll(h);
    m_queue.Purge(h);
    m_input.Forget(h);
    if (h->native) {
        backend().DestroySurface(h->native);
        h->native = 0;
    }
    m_painter.DropPicture(h);
    {
        std::lock_guard<std::mutex> lock(m_liveMutex);
        m_live.erase(h);
    }
    delete h;
}

void WindowCore::AfterHide(HWND h) {
    HWND cap = m_input.capture();
    if (cap && (cap == h || IsAncestor(h, cap))) m_input.ReleaseCapture();
    if (m_active == h) ActivateNext(h);
    if (m_focus && (m_focus == h || IsAncestor(h, m_focus))) {
        if (!h->destroying) {
            SetFocus(nullptr);
        } else {
            // The focus simply goes away, without disturbing a focus change
            // in progress (a window that destroys itself on WM_KILLFOCUS is
            // not told twice).
            HWND f = m_focus;
            m_focus = nullptr;
            if (f != m_focusLeaving && IsLocal(f)) Send(f, WM_KILLFOCUS, 0, 0);
        }
    }
}

void WindowCore::ActivateNext(HWND leaving) {
    HWND owner = leaving->owner;
    if (owner && IsLocal(owner) && (owner->style & WS_VISIBLE) && !owner->iconic && CanActivate(owner))
        Activate(owner, WA_ACTIVE, true);
    else
        Deactivate(false);
}

// ---- messages ----

LRESULT WindowCore::Send(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (!IsLive(h) || h->kind != WindowObject::Kind::Local) return 0;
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
        m_hooks.front().proc(HC_ACTION, 1, reinterpret_cast<LPARAM>(&cwp));
        if (!IsLocal(h)) return 0;
    }
    return h->proc(h, msg, w, l);
}

bool WindowCore::Post(HWND h, UINT msg, WPARAM w, LPARAM l) {
    MSG m;
    m.hwnd = h;
    m.message = msg;
    m.wParam = w;
    m.lParam = l;
    if (h) {
        WindowObject::Kind kind;
        {
            std::lock_guard<std::mutex> lock(m_liveMutex);
            if (!m_live.count(h)) return false;
            kind = h->kind;
        }
        if (kind == WindowObject::Kind::Taskbar) return true;
        if (kind == WindowObject::Kind::Foreign) {
            if (OnUiThread()) return backend().PostToWindow(h->native, msg, w, l);
            {
                std::lock_guard<std::mutex> lock(m_liveMutex);
                m_foreignPosts.push_back(m);
            }
            Backend* b = m_backend;
            if (b) b->Wake();
            return true;
        }
    }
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
        posts.swap(m_foreignPosts);
    }
    for (auto& m : posts)
        if (IsLive(m.hwnd)) backend().PostToWindow(m.hwnd->native, m.message, m.wParam, m.lParam);
}

HHOOK WindowCore::AddHook(HOOKPROC proc) {
    if (!proc) return nullptr;
    Hook hk{++m_nextHookId, proc};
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
    if (it == m_hooks.end() || ++it == m_hooks.end()) return 0;
    return it->proc(code, w, l);
}

// ---- tree and geometry ----

HWND WindowCore::TopLevel(HWND h) const {
    while (h && h->isChild()) h = h->parent;
    return h;
}

bool WindowCore::IsAncestor(HWND ancestor, HWND h) const {
    if (!h) return false;
    for (HWND p = h->isChild() ? h->parent : nullptr; p; p = p->isChild() ? p->parent : nullptr)
        if (p == ancestor) return true;
    return false;
}

POINT WindowCore::ClientOriginOnScreen(HWND h) const {
    POINT p;
    for (HWND w = h; w; w = w->isChild() ? w->parent : nullptr) {
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}

POINT WindowCore::OffsetInTopLevel(HWND h) const {
    POINT p;
    for (HWND w = h; w && w->isChild(); w = w->parent) {
        p.x += w->rect.left;
        p.y += w->rect.top;
    }
    return p;
}

RECT WindowCore::ScreenRect(HWND h) const {
    if (h->kind == WindowObject::Kind::Taskbar) {
        Backend& b = const_cast<WindowCore*>(this)->backend();
        SIZE s = b.ScreenSize();
        RECT wa = b.WorkArea();
        return MakeRect(0, wa.bottom, s.cx, std::max<int>(0, s.cy - wa.bottom));
    }
    POINT o = ClientOriginOnScreen(h);
    return MakeRect(o.x, o.y, h->width(), h->height());
}

bool WindowCore::IsShownDeep(HWND h) const {
    for (HWND w = h; w; w = w->isChild() ? w->parent : nullptr)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

bool WindowCore::IsEnabledDeep(HWND h) const {
    for (HWND w = h; w; w = w->isChild() ? w->parent : nullptr)
        if (w->style & WS_DISABLED) return false;
    return true;
}

bool WindowCore::CanActivate(HWND h) const {
    return h && h->isLocal() && !h->isChild() && !(h->style & WS_DISABLED) && !(h->exStyle & WS_EX_NOACTIVATE);
}

bool WindowCore::Show(HWND h, int cmd) {
    if (!IsLive(h)) return false;
    if (h->kind == WindowObject::Kind::Foreign) {
        if (cmd != SW_HIDE && OnUiThread()) backend().RestoreAndActivate(h->native);
        return true;
    }
    if (h->kind != WindowObject::Kind::Local) return false;
    bool wasVisible = (h->style & WS_VISIBLE) != 0;
    bool top = !h->isChild();
    switch (cmd) {
    case SW_HIDE: {
        if (!wasVisible) return false;
        Send(h, WM_SHOWWINDOW, FALSE, 0);
        if (!IsLocal(h) || !(h->style & WS_VISIBLE)) return true;
        h->style &= ~WS_VISIBLE;
        if (top) {
            if (h->native) backend().Hide(h->native);
        } else {
            RECT r = h->rect;
            m_painter.Invalidate(h->parent, &r, true);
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
        h->style |= WS_VISIBLE | WS_MINIMIZE;
        if (!h->iconic) {
            h->iconic = true;
            EnsureNative(h);
            if (h->native) backend().Iconify(h->native);
            Send(h, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        if (IsLocal(h) && m_active == h) ActivateNext(h);
        return wasVisible;
    default: break;
    }
    bool activate = cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_RESTORE || cmd == SW_SHOWMAXIMIZED ||
                    cmd == 10 /* SW_SHOWDEFAULT */;
    bool wasIconic = h->iconic;
    if (!wasVisible) {
        Send(h, WM_SHOWWINDOW, TRUE, 0);
        if (!IsLocal(h)) return false;
    }
    h->style |= WS_VISIBLE;
    bool restore = wasIconic && cmd != SW_SHOWNA && cmd != SW_SHOW;
    if (restore) {
        h->iconic = false;
        h->style &= ~WS_MINIMIZE;
    }
    activate = activate && top && CanActivate(h);
    if (!wasVisible || restore) {
        if (top) {
            EnsureNative(h);
            if (h->native) {
                backend().Show(h->native, activate);
                m_painter.Present(h, nullptr);
            }
        }
        m_painter.Invalidate(h, nullptr, true, true);
        if (restore) Send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(h->width(), h->height()));
    }
    if (activate && IsLocal(h)) Activate(h, WA_ACTIVE, wasVisible && !restore);
    return wasVisible;
}

bool WindowCore::SetPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    if (!IsLocal(h)) return false;
    WINDOWPOS wp;
    wp.hwnd = h;
    wp.hwndInsertAfter = after;
    wp.x = (flags & SWP_NOMOVE) ? h->rect.left : x;
    wp.y = (flags & SWP_NOMOVE) ? h->rect.top : y;
    wp.cx = (flags & SWP_NOSIZE) ? h->width() : cx;
    wp.cy = (flags & SWP_NOSIZE) ? h->height() : cy;
    wp.flags = flags;
    if (!(flags & SWP_NOSENDCHANGING) && (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE))) {
        Send(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!IsLocal(h)) return false;
    }
    RECT old = h->rect;
    RECT nr = MakeRect(wp.x, wp.y, wp.cx, wp.cy);
    bool moved = old.left != nr.left || old.top != nr.top;
    bool sized = (old.right - old.left) != (nr.right - nr.left) || (old.bottom - old.top) != (nr.bottom - nr.top);
    h->rect = nr;
    bool top = !h->isChild();

    if (!(flags & SWP_NOZORDER)) {
        if (top) {
            if (after == HWND_TOPMOST) {
                h->exStyle |= WS_EX_TOPMOST;
                if (h->native) backend().SetTopmost(h->native, true);
            } else if (after == HWND_NOTOPMOST) {
                h->exStyle &= ~WS_EX_TOPMOST;
                if (h->native) backend().SetTopmost(h->native, false);
            }
            if (h->native && after != HWND_BOTTOM) backend().Raise(h->native);
        } else {
            auto& sib = h->parent->children;
            sib.erase(std::remove(sib.begin(), sib.end(), h), sib.end());
            if (after == HWND_BOTTOM) {
                sib.push_back(h);
            } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                sib.insert(sib.begin(), h);
            } else {
                auto it = std::find(sib.begin(), sib.end(), after);
                sib.insert(it == sib.end() ? sib.begin() : it + 1, h);
            }
            if (h->style & WS_VISIBLE) m_painter.Invalidate(h, nullptr, true);
        }
    }
    if (top && (moved || sized)) {
        if (sized) m_painter.ResizePicture(h);
        if (h->native && !m_inConfigure) backend().SetGeometry(h->native, nr);
    }
    if ((moved || sized) && !(flags & SWP_NOREDRAW) && (h->style & WS_VISIBLE)) {
        // Windows that draw their background in WM_ERASEBKGND get it again
        // at the new place.
        if (!top) m_painter.Invalidate(h->parent, &old, true);
        m_painter.Invalidate(h, nullptr, true, true);
    }
    if (top && sized && h->native && (h->style & WS_VISIBLE)) m_painter.Present(h, nullptr);

    if (flags & SWP_SHOWWINDOW)
        Show(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        Show(h, SW_HIDE);
    else if (!(flags & SWP_NOACTIVATE) && top && (h->style & WS_VISIBLE) && CanActivate(h))
        Activate(h, WA_ACTIVE, true);
    if (!IsLocal(h)) return true;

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
    h->text = text;
    if (!h->isChild() && h->native) backend().SetTitle(h->native, text);
}

void WindowCore::SetStyle(HWND h, DWORD style) {
    DWORD old = h->style;
    // Visibility and enabling keep their side effects when flipped here.
    h->style = (style & ~(WS_VISIBLE | WS_DISABLED)) | (old & (WS_VISIBLE | WS_DISABLED));
    if ((old ^ style) & WS_DISABLED) Enable(h, !(style & WS_DISABLED));
    if (IsLocal(h) && ((old ^ style) & WS_VISIBLE)) Show(h, (style & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
}

void WindowCore::SetExStyle(HWND h, DWORD ex) {
    DWORD old = h->exStyle;
    h->exStyle = ex;
    if (h->isChild()) return;
    if ((old & WS_EX_LAYERED) && !(ex & WS_EX_LAYERED)) {
        bool hadContent = h->layeredContent;
        h->layeredContent = false;
        SetLayered(h, 255, false);
        if (hadContent || (h->style & WS_VISIBLE)) m_painter.Invalidate(h, nullptr, true, true);
    }
    if (((old ^ ex) & WS_EX_TOPMOST) && h->native) backend().SetTopmost(h->native, (ex & WS_EX_TOPMOST) != 0);
}

void WindowCore::SetRegion(HWND h, std::unique_ptr<Region> region, bool redraw) {
    h->region = std::move(region);
    if (!h->isChild()) {
        if (h->native) {
            if (h->region) {
                auto rects = h->region->rects();
                backend().SetShape(h->native, &rects);
            } else {
                backend().SetShape(h->native, nullptr);
            }
        }
    } else if (h->style & WS_VISIBLE) {
        RECT r = h->rect;
        m_painter.Invalidate(h->parent, &r, true);
    }
    if (redraw) m_painter.Invalidate(h, nullptr, true, true);
}

void WindowCore::SetLayered(HWND h, uint8_t alpha, bool perPixel) {
    bool changedAlpha = h->alpha != alpha;
    bool changedMode = h->perPixelAlpha != perPixel;
    h->alpha = alpha;
    h->perPixelAlpha = perPixel;
    if (!h->native) return;
    if (changedMode) backend().SetPerPixelAlpha(h->native, perPixel);
    if (changedAlpha) backend().SetOpacity(h->native, alpha);
}

// ---- focus and activation ----

HWND WindowCore::SetFocus(HWND h) {
    HWND old = m_focus;
    if (h == old) return old;
    if (h) {
        if (!IsLocal(h)) return nullptr;
        HWND top = TopLevel(h);
        if (top != m_active) {
            if (!Activate(top, WA_ACTIVE, true)) return nullptr;
            if (m_focus == h) return old;
            old = m_focus;
        }
    }
    uint64_t seq = ++m_focusSeq;
    if (old && IsLocal(old)) {
        HWND leaving = m_focusLeaving;
        m_focusLeaving = old;
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
        m_focusLeaving = leaving;
        if (seq != m_focusSeq) return old;  // a handler moved the focus itself
    }
    if (h && !IsLocal(h)) h = nullptr;
    m_focus = h;
    if (h) Send(h, WM_SETFOCUS, IsLocal(old) ? reinterpret_cast<WPARAM>(old) : 0, 0);
    return old;
}

bool WindowCore::Activate(HWND h, UINT how, bool tellBackend) {
    HWND top = TopLevel(h);
    if (!IsLocal(top) || (top->style & WS_DISABLED)) return false;
    if (m_active == top) {
        if (tellBackend && top->native) backend().Activate(top->native);
        return true;
    }
    HWND old = m_active;
    m_active = top;
    if (old && IsLocal(old)) {
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->iconic ? 1 : 0), reinterpret_cast<LPARAM>(top));
        if (m_active != top) return m_active == top;
    }
    if (!IsLocal(top)) return false;
    if (tellBackend && top->native) backend().Activate(top->native);
    Send(top, WM_ACTIVATE, MAKEWPARAM(how, top->iconic ? 1 : 0), IsLocal(old) ? reinterpret_cast<LPARAM>(old) : 0);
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
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, old->iconic ? 1 : 0), 0);
    if (!m_active && m_focus) SetFocus(nullptr);
}

bool WindowCore::Enable(HWND h, bool enable) {
    bool wasDisabled = (h->style & WS_DISABLED) != 0;
    if (enable == !wasDisabled) return wasDisabled;
    if (enable) {
        h->style &= ~WS_DISABLED;
    } else {
        h->style |= WS_DISABLED;
        if (m_focus && (m_focus == h || IsAncestor(h, m_focus))) SetFocus(nullptr);
        HWND cap = m_input.capture();
        if (cap && (cap == h || IsAncestor(h, cap))) m_input.ReleaseCapture();
    }
    if (IsLocal(h)) Send(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// ---- BackendSink ----

void WindowCore::PointerMoved(NativeId surface, int x, int y, Modifiers mods) {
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
    ev.vk = vk & 0xFF;
    ev.pressed = pressed;
    ev.text = text;
    ev.mods = mods;
    ev.time = Now();
    m_queue.PushInput(std::move(ev));
}

void WindowCore::Exposed(NativeId surface, const RECT& local) {
    HWND h = FromNative(surface);
    if (h) m_painter.Present(h, &local);
}

void WindowCore::FocusChanged(NativeId surface, bool in) {
    HWND h = FromNative(surface);
    if (!h) return;
    if (in) {
        if (h != m_active && CanActivate(h) && (h->style & WS_VISIBLE)) Activate(h, WA_ACTIVE, false);
    } else if (h == m_active) {
        Deactivate(false);
    }
}

void WindowCore::Configured(NativeId surface, const RECT& screen) {
    HWND h = FromNative(surface);
    if (!h || h->rect == screen) return;
    m_inConfigure = true;
    bool sized = screen.right - screen.left != h->width() || screen.bottom - screen.top != h->height();
    SetPos(h, nullptr, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
           SWP_NOZORDER | SWP_NOACTIVATE | (sized ? 0u : static_cast<UINT>(SWP_NOREDRAW)));
    m_inConfigure = false;
}

void WindowCore::StateChanged(NativeId surface, WindowState state) {
    HWND h = FromNative(surface);
    if (!h) return;
    bool visible = (h->style & WS_VISIBLE) != 0;
    switch (state) {
    case WindowState::Normal:
        if (visible && !h->iconic) return;
        if (!visible) Send(h, WM_SHOWWINDOW, TRUE, 0);
        if (!IsLocal(h)) return;
        h->style |= WS_VISIBLE;
        h->style &= ~WS_MINIMIZE;
        h->iconic = false;
        m_painter.Present(h, nullptr);
        m_painter.Invalidate(h, nullptr, true, true);
        break;
    case WindowState::Hidden:
        if (!visible) return;
        Send(h, WM_SHOWWINDOW, FALSE, 0);
        if (!IsLocal(h)) return;
        h->style &= ~WS_VISIBLE;
        AfterHide(h);
        break;
    case WindowState::Iconic:
        if (h->iconic) return;
        h->iconic = true;
        h->style |= WS_MINIMIZE | WS_VISIBLE;
        if (m_active == h) ActivateNext(h);
        break;
    }
}

void WindowCore::CloseRequested(NativeId surface) {
    HWND h = FromNative(surface);
    if (h) Post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void WindowCore::MessageReceived(NativeId surface, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = FromNative(surface);
    if (h) Post(h, message, wParam, lParam);
}

}  // namespace ktwin
