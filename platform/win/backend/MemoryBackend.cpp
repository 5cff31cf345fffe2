/*
 * Simulates a window system in memory. Surfaces and foreign windows live in two maps keyed by id,
 * and one shared list, bottom to top, gives their order. Calls from the core change that state
 * directly, while injected input and external events update it and then report to the sink if one
 * is set. Hit testing and screen composition both walk the same stacking order, so what is drawn
 * on top also receives the pointer. Time is a counter that waiting, sleeping or AdvanceClock
 * moves, and a mutex with a condition variable carries wake-ups from other threads.
 */
#include "backend/MemoryBackend.h"

#include "Message.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace ktwin {

namespace {

// Runs during static initialisation, so the name is known before main starts.
const bool kRegistered = RegisterBackendFactory("memory", [] { return std::make_unique<MemoryBackend>(); });

RECT Rect(int l, int t, int r, int b) {
    RECT x;
    x.left = l;
    x.top = t;
    x.right = r;
    x.bottom = b;
    return x;
}

// Inverted rectangles count as empty too, so negative widths never reach the drawing code.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The right and bottom edges are exclusive: a rectangle from 0 to 10 contains 9 but not 10.
bool In(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

Modifiers Bit(MouseButton b) {
    switch (b) {
    case MouseButton::Left: return MK_LBUTTON;
    case MouseButton::Right: return MK_RBUTTON;
    case MouseButton::Middle: return MK_MBUTTON;
    }
    return 0;
}

}  // namespace

MemoryBackend::MemoryBackend() {
    (void)kRegistered;
    SetScreenSize(1920, 1080);
}

MemoryBackend::~MemoryBackend() = default;

// The cast relies on the current backend being the one registered under "memory" above.
MemoryBackend& UseMemoryBackend() {
    UseBackend("memory");
    return static_cast<MemoryBackend&>(CurrentBackend());
}

MemoryBackend::Surface* MemoryBackend::Find(NativeId id) {
    auto it = m_surfaces.find(id);
    return it == m_surfaces.end() ? nullptr : &it->second;
}

const MemoryBackend::Surface* MemoryBackend::Find(NativeId id) const {
    auto it = m_surfaces.find(id);
    return it == m_surfaces.end() ? nullptr : &it->second;
}

// Also resets the work area to the whole screen, so a custom work area has to be set after this
// call.
void MemoryBackend::SetScreenSize(int w, int h) {
    m_screen.cx = w;
    m_screen.cy = h;
    m_workArea = Rect(0, 0, w, h);
}

// ---- surfaces ----

NativeId MemoryBackend::CreateSurface(const SurfaceParams& p) {
    // Foreign windows draw from the same counter, so an id is found in at most one of the two
    // maps. Counting starts above zero, which leaves 0 free to mean "no window".
    NativeId id = ++m_nextId;
    Surface& s = m_surfaces[id];
    s.state.rect = p.rect;
    s.state.title = p.title;
    s.state.owner = p.owner;
    s.state.topmost = p.topmost;
    s.state.opacity = p.opacity;
    s.state.perPixelAlpha = p.perPixelAlpha;
    s.noActivate = p.noActivate;
    // A new surface is on top of the stack at once but stays invisible until Show maps it.
    m_stack.push_back(id);
    return id;
}

void MemoryBackend::DestroySurface(NativeId id) {
    auto it = m_surfaces.find(id);
    if (it == m_surfaces.end()) return;
    m_surfaces.erase(it);
    m_stack.erase(std::remove(m_stack.begin(), m_stack.end(), id), m_stack.end());
    // Focus and grab must not outlive the surface, or later input would be sent to an id that no
    // longer exists.
    if (m_focused == id) m_focused = 0;
    if (m_grab == id) m_grab = 0;
}

void MemoryBackend::SetGeometry(NativeId id, const RECT& r) {
    if (Surface* s = Find(id)) s->state.rect = r;
}

// Also restores an iconified surface. A surface created with noActivate is raised but never takes
// the focus here, even when activate is true. The sink is not told about the focus change.
void MemoryBackend::Show(NativeId id, bool activate) {
    Surface* s = Find(id);
    if (!s) return;
    s->state.mapped = true;
    s->state.iconic = false;
    Raise(id);
    if (activate && !s->noActivate) m_focused = id;
}

void MemoryBackend::Hide(NativeId id) {
    Surface* s = Find(id);
    if (!s) return;
    s->state.mapped = false;
    if (m_focused == id) m_focused = 0;
}

void MemoryBackend::Iconify(NativeId id) {
    Surface* s = Find(id);
    if (!s) return;
    s->state.iconic = true;
    if (m_focused == id) m_focused = 0;
}

void MemoryBackend::SetTitle(NativeId id, const std::wstring& title) {
    if (Surface* s = Find(id)) s->state.title = title;
}

void MemoryBackend::SetTopmost(NativeId id, bool topmost) {
    if (Surface* s = Find(id)) s->state.topmost = topmost;
}

// Moves the id to the end of the shared list, so it works for foreign windows too. A raised
// ordinary window still ends up below topmost ones, because StackingOrder sorts the two bands
// afterwards.
void MemoryBackend::Raise(NativeId id) {
    auto it = std::find(m_stack.begin(), m_stack.end(), id);
    if (it == m_stack.end()) return;
    m_stack.erase(it);
    m_stack.push_back(id);
}

void MemoryBackend::Lower(NativeId id) {
    auto it = std::find(m_stack.begin(), m_stack.end(), id);
    if (it == m_stack.end()) return;
    m_stack.erase(it);
    m_stack.insert(m_stack.begin(), id);
}

// Unlike Show, this neither maps the surface nor looks at noActivate.
void MemoryBackend::Activate(NativeId id) {
    if (!Find(id)) return;
    Raise(id);
    m_focused = id;
}

// Null removes the shape and makes the whole rectangle count again. An empty list is different:
// the surface stays shaped with no area, so it is neither drawn nor hit.
void MemoryBackend::SetShape(NativeId id, const std::vector<RECT>* rects) {
    Surface* s = Find(id);
    if (!s) return;
    s->state.shaped = rects != nullptr;
    s->state.shape = rects ? *rects : std::vector<RECT>();
}

void MemoryBackend::SetOpacity(NativeId id, uint8_t alpha) {
    if (Surface* s = Find(id)) s->state.opacity = alpha;
}

void MemoryBackend::SetPerPixelAlpha(NativeId id, bool on) {
    if (Surface* s = Find(id)) s->state.perPixelAlpha = on;
}

void MemoryBackend::SetIcon(NativeId id, cairo_surface_t* big, cairo_surface_t* small) {
    Surface* s = Find(id);
    if (!s) return;
    s->state.iconBig = IconPixels::FromSurface(big);
    s->state.iconSmall = IconPixels::FromSurface(small);
    ++s->state.iconSets;
}

// Keeps a private copy of the picture and updates just the given area of it. The copy always has
// the size of the latest picture.
void MemoryBackend::Present(NativeId id, cairo_surface_t* picture, const RECT& area) {
    Surface* s = Find(id);
    if (!s || !picture) return;
    int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
    if (!s->image || cairo_image_surface_get_width(s->image.get()) != w ||
        cairo_image_surface_get_height(s->image.get()) != h) {
        CairoSurfacePtr img = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
        // Carries the old pixels over after a size change, since the caller may present just a
        // part. Growing from 100 to 120 wide with an area covering 100 to 120 keeps the first 100
        // columns.
        if (s->image) {
            CairoPtr cr = MakeCairo(img.get());
            cairo_set_source_surface(cr.get(), s->image.get(), 0, 0);
            cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr.get());
        }
        s->image = std::move(img);
    }
    {
        CairoPtr context = MakeCairo(s->image.get());
        cairo_t* cr = context.get();
        cairo_rectangle(cr, area.left, area.top, area.right - area.left, area.bottom - area.top);
        cairo_clip(cr);
        // SOURCE replaces pixels including their alpha; the default operator would blend the new
        // picture over the old one.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
    }
    cairo_surface_flush(s->image.get());
    ++s->state.presents;
    // Counts just the part of the area inside the picture. For a 50 x 50 picture and an area from
    // (0, -10) to (100, 20), pw is 50 and ph is 20, so 1000 is added. Both signs are tested
    // because two negative sizes would multiply to a positive count.
    const long long pw = std::min<long long>(area.right, w) - std::max<long long>(area.left, 0);
    const long long ph = std::min<long long>(area.bottom, h) - std::max<long long>(area.top, 0);
    if (pw > 0 && ph > 0) s->state.presentedPixels += pw * ph;
}

// ---- pointer ----

void MemoryBackend::GrabPointer(NativeId id, bool confine, const RECT& r) {
    // The pointer is not moved into the confinement here; the clamp applies from the next
    // MovePointer.
    m_grab = id;
    m_confine = confine;
    m_confineRect = r;
}

void MemoryBackend::UngrabPointer() {
    m_grab = 0;
    m_confine = false;
}

// The rectangle is written only while a confinement is active; otherwise the caller's value stays
// as it was.
bool MemoryBackend::confined(RECT* r) const {
    if (m_confine && r) *r = m_confineRect;
    return m_confine;
}

void MemoryBackend::SetCursor(const CursorSpec& c) { m_cursor = c.shape; }

// Takes the same path as injected movement, so a warp is clamped and reported to the sink as well.
void MemoryBackend::WarpPointer(int x, int y) { MovePointer(x, y); }

// ---- time ----

bool MemoryBackend::Wait(int timeoutMs) {
    // Returns true when woken and false on timeout. Zero polls, a positive timeout waits for that
    // long, and a negative one waits until Wake.
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    // A Wake that came before this call is consumed here, so it is not lost. Several wakes before
    // one Wait count as one.
    if (m_woken) {
        m_woken = false;
        return true;
    }
    if (timeoutMs == 0) return false;
    if (timeoutMs > 0) {
        // Nothing is pending, so the clock jumps instead of sleeping: at 1000, Wait(50) returns
        // false at once with the clock at 1050.
        if (m_idleAdvance) {
            m_now += static_cast<uint64_t>(timeoutMs);
            return false;
        }
        // The predicate filters out spurious wake-ups. This is a real sleep and leaves the
        // simulated clock alone.
        bool woke = m_wakeCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_woken; });
        m_woken = false;
        return woke;
    }
    m_wakeCv.wait(lock, [&] { return m_woken; });
    m_woken = false;
    return true;
}

void MemoryBackend::Wake() {
    {
        // Setting the flag under the mutex closes the gap between a waiter's check and its sleep,
        // in which a notification would be missed.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_woken = true;
    }
    m_wakeCv.notify_all();
}

// The target is fixed before anything is dispatched. From 1000 with ms 100 and timers due at 1030
// and 1060, the clock stops at 1030 and 1060, pumping at each, and then ends at 1100.
void MemoryBackend::AdvanceClock(uint32_t ms) {
    uint64_t target = m_now.load() + ms;
    // Messages already waiting are handled at the old time, and timers they start can still fall
    // due before the target.
    PumpPendingMessages();
    uint64_t due;
    while (NextTimerDue(&due) && due <= target) {
        // A timer that is already overdue must not turn the clock back.
        if (due > m_now.load()) m_now = due;
        PumpPendingMessages();
    }
    m_now = target;
    PumpPendingMessages();
}

// ---- screen ----

std::vector<NativeId> MemoryBackend::StackingOrder() const {
    // The first pass collects ordinary windows, the second topmost ones, each keeping the order of
    // m_stack. Foreign windows have no Surface and fall into the ordinary band. A stack of topmost
    // A, ordinary B and foreign F gives B, F, A.
    std::vector<NativeId> order;
    for (int band = 0; band < 2; ++band)
        for (NativeId id : m_stack) {
            const Surface* s = Find(id);
            bool topmost = s && s->state.topmost;
            if ((band == 1) == topmost) order.push_back(id);
        }
    return order;
}

// A foreign window is hit anywhere in its rectangle. One of ours must also be mapped and not
// iconified, and its shape, if set, must contain the point.
bool MemoryBackend::Over(NativeId id, int x, int y) const {
    const Surface* s = Find(id);
    if (!s) {
        auto f = m_foreign.find(id);
        return f != m_foreign.end() && In(f->second.rect, x, y);
    }
    const SurfaceState& st = s->state;
    if (!st.mapped || st.iconic || Empty(st.rect) || !In(st.rect, x, y)) return false;
    if (!st.shaped) return true;
    // Shape rectangles are relative to the surface: with its left edge at 100, screen x 130 is
    // tested as 30.
    for (const RECT& r : st.shape)
        if (In(r, x - st.rect.left, y - st.rect.top)) return true;
    return false;
}

NativeId MemoryBackend::SurfaceAt(int x, int y) const {
    auto order = StackingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (Over(*it, x, y)) return m_surfaces.count(*it) ? *it : 0;  // a foreign window hides ours
    return 0;
}

// A grab wins even when the pointer is over another window or over none.
NativeId MemoryBackend::Target(int x, int y) const { return m_grab ? m_grab : SurfaceAt(x, y); }

// Paints from bottom to top, shifted so that the top-left corner of area lands on pixel (0, 0).
void MemoryBackend::Compose(cairo_t* cr, const RECT& area) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_translate(cr, -area.left, -area.top);
    for (NativeId id : StackingOrder()) {
        auto f = m_foreign.find(id);
        if (f != m_foreign.end()) {
            const RECT& r = f->second.rect;
            if (Empty(r)) continue;
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_fill(cr);
            continue;
        }
        Surface* s = Find(id);
        if (!s) continue;
        const SurfaceState& st = s->state;
        // A surface that was never presented has no image yet and leaves what is below it visible.
        if (!st.mapped || st.iconic || Empty(st.rect) || !s->image || st.opacity == 0) continue;
        cairo_save(cr);
        cairo_translate(cr, st.rect.left, st.rect.top);
        cairo_rectangle(cr, 0, 0, st.rect.right - st.rect.left, st.rect.bottom - st.rect.top);
        cairo_clip(cr);
        // Clips intersect, so the shape is cut to the window rectangle set above. The restore at
        // the end drops both before the next window.
        if (st.shaped) {
            cairo_new_path(cr);
            for (const RECT& r : st.shape) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_clip(cr);
        }
        cairo_surface_t* src = s->image.get();
        // Wraps the image's own pixels without copying them, so the image must outlive this
        // wrapper. Present ends with a flush, which cairo requires before the data is accessed
        // directly.
        CairoSurfacePtr opaque;
        if (!st.perPixelAlpha) {
            // Without per-pixel alpha the picture's alpha channel is ignored.
            opaque.reset(cairo_image_surface_create_for_data(cairo_image_surface_get_data(src), CAIRO_FORMAT_RGB24,
                                                             cairo_image_surface_get_width(src),
                                                             cairo_image_surface_get_height(src),
                                                             cairo_image_surface_get_stride(src)));
            src = opaque.get();
        }
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_paint_with_alpha(cr, st.opacity / 255.0);
        cairo_restore(cr);
    }
}

CairoSurfacePtr MemoryBackend::CaptureScreen(const RECT& r) {
    // An empty or inverted rectangle still yields a picture of at least 1 x 1.
    int w = std::max<int>(1, r.right - r.left), h = std::max<int>(1, r.bottom - r.top);
    CairoSurfacePtr out = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    CairoPtr context = MakeCairo(out.get());
    cairo_t* cr = context.get();
    Compose(cr, r);
    // Outside the screen stays black.
    cairo_identity_matrix(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Even-odd leaves the overlap of the two rectangles untouched and fills what just one covers.
    // Capturing from x = -10 puts the screen rectangle at x = 10, so columns 0 to 9 turn black.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_rectangle(cr, -r.left, -r.top, m_screen.cx, m_screen.cy);
    cairo_fill(cr);
    context.reset();
    cairo_surface_flush(out.get());
    return out;
}

// Goes through a full 1 x 1 capture, so stacking, shape and opacity all count. A point outside the
// screen gives 0xFF000000.
uint32_t MemoryBackend::Pixel(int x, int y) {
    CairoSurfacePtr s = CaptureScreen(Rect(x, y, x + 1, y + 1));
    uint32_t v = *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s.get()));
    return v | 0xFF000000u;
}

// ---- other processes ----

NativeId MemoryBackend::FindWindowByTitle(const std::wstring& title) {
    // Foreign windows are searched first, and among equal titles the lowest id wins. Hidden and
    // iconified surfaces are found too.
    for (auto& kv : m_foreign)
        if (kv.second.title == title) return kv.first;
    for (auto& kv : m_surfaces)
        if (kv.second.state.title == title) return kv.first;
    return 0;
}

bool MemoryBackend::PostToWindow(NativeId id, UINT message, WPARAM wParam, LPARAM lParam) {
    // The same 32-bit truncation as a ClientMessage.
    WPARAM w = static_cast<uint32_t>(wParam);
    // The cast through int32_t extends the sign: 0xFFFFFFFF arrives as -1 here, while the same
    // value in wParam stays 4294967295.
    LPARAM l = static_cast<int32_t>(static_cast<uint32_t>(lParam));
    auto f = m_foreign.find(id);
    // Messages to a foreign window are just recorded for ForeignMessages. For our own surfaces the
    // result says that the target exists, even when no sink is set.
    if (f != m_foreign.end()) {
        f->second.messages.push_back({message, w, l});
        return true;
    }
    if (!Find(id)) return false;
    if (m_sink) m_sink->MessageReceived(id, message, w, l);
    return true;
}

// Activating a foreign window takes the focus from ours, and the sink hears of that loss. For our
// own surface the sink hears of the restored state first and then of the focus.
bool MemoryBackend::RestoreAndActivate(NativeId id) {
    auto f = m_foreign.find(id);
    if (f != m_foreign.end()) {
        ++f->second.restores;
        Raise(id);
        NativeId old = m_focused;
        m_focused = 0;
        if (old && m_sink) m_sink->FocusChanged(old, false);
        return true;
    }
    Surface* s = Find(id);
    if (!s) return false;
    s->state.mapped = true;
    s->state.iconic = false;
    Raise(id);
    if (m_sink) {
        m_sink->StateChanged(id, WindowState::Normal);
        m_sink->FocusChanged(id, true);
    }
    m_focused = id;
    return true;
}

bool MemoryBackend::WindowExists(NativeId id) { return m_foreign.count(id) || m_surfaces.count(id); }

void MemoryBackend::SetClipboardText(const std::wstring* text) {
    // Null empties the clipboard, while an empty string still counts as text and makes
    // GetClipboardText succeed.
    m_hasClipboard = text != nullptr;
    m_clipboard = text ? *text : std::wstring();
}

bool MemoryBackend::GetClipboardText(std::wstring* text) {
    if (!m_hasClipboard) return false;
    *text = m_clipboard;
    return true;
}

NativeId MemoryBackend::AddForeignWindow(const std::wstring& title, const RECT& rect) {
    NativeId id = ++m_nextId;
    Foreign& f = m_foreign[id];
    f.title = title;
    f.rect = rect;
    m_stack.push_back(id);
    return id;
}

void MemoryBackend::RemoveForeignWindow(NativeId id) {
    m_foreign.erase(id);
    m_stack.erase(std::remove(m_stack.begin(), m_stack.end(), id), m_stack.end());
}

std::vector<MemoryBackend::ForeignMessage> MemoryBackend::ForeignMessages(NativeId id) const {
    auto f = m_foreign.find(id);
    return f == m_foreign.end() ? std::vector<ForeignMessage>() : f->second.messages;
}

int MemoryBackend::ForeignRestores(NativeId id) const {
    auto f = m_foreign.find(id);
    return f == m_foreign.end() ? 0 : f->second.restores;
}

bool MemoryBackend::State(NativeId id, SurfaceState* out) const {
    const Surface* s = Find(id);
    if (!s) return false;
    if (out) *out = s->state;
    return true;
}

// Unlike SetGeometry, this reports the new rectangle to the sink, because the change did not come
// from the core.
void MemoryBackend::ExternalMove(NativeId id, const RECT& r) {
    Surface* s = Find(id);
    if (!s) return;
    s->state.rect = r;
    if (m_sink) m_sink->Configured(id, r);
}

void MemoryBackend::ExternalState(NativeId id, WindowState state) {
    Surface* s = Find(id);
    if (!s) return;
    // An iconified surface stays mapped; only Hidden clears the flag. Returning to Normal does not
    // give the focus back.
    s->state.mapped = state != WindowState::Hidden;
    s->state.iconic = state == WindowState::Iconic;
    if (state != WindowState::Normal && m_focused == id) m_focused = 0;
    if (m_sink) m_sink->StateChanged(id, state);
}

void MemoryBackend::ExternalClose(NativeId id) {
    // This is a request only: the surface stays until DestroySurface is called.
    if (m_sink && Find(id)) m_sink->CloseRequested(id);
}

void MemoryBackend::ExternalFocusOut() {
    NativeId old = m_focused;
    // Cleared before the sink is told, so a handler that asks for the focus already sees none.
    m_focused = 0;
    if (old && m_sink) m_sink->FocusChanged(old, false);
}

void MemoryBackend::ExternalPost(NativeId id, UINT message, WPARAM wParam, LPARAM lParam) {
    PostToWindow(id, message, wParam, lParam);
}

// ---- injected input ----

void MemoryBackend::MovePointer(int x, int y, Modifiers mods) {
    if (m_confine) {
        // The far edges are exclusive, hence the -1: confined to 0..100, x = 150 becomes 99. The
        // max is applied last, so the left and top edges win if the rectangle is empty.
        x = std::max<int>(m_confineRect.left, std::min<int>(x, m_confineRect.right - 1));
        y = std::max<int>(m_confineRect.top, std::min<int>(y, m_confineRect.bottom - 1));
    }
    m_pointer.x = x;
    m_pointer.y = y;
    if (m_sink) m_sink->PointerMoved(Target(x, y), x, y, mods | m_buttons);
}

void MemoryBackend::Press(MouseButton b, Modifiers mods) {
    NativeId target = Target(m_pointer.x, m_pointer.y);
    // The focus loss is reported before the press, and the target was already chosen above.
    if (!target && m_focused) ExternalFocusOut();  // a click into another program
    if (m_sink) m_sink->PointerButton(target, m_pointer.x, m_pointer.y, b, true, mods | m_buttons);
    // Added after the event, so a press reports the buttons held before it: the first left press
    // carries no MK_LBUTTON.
    m_buttons |= Bit(b);
}

void MemoryBackend::Release(MouseButton b, Modifiers mods) {
    NativeId target = Target(m_pointer.x, m_pointer.y);
    if (m_sink) m_sink->PointerButton(target, m_pointer.x, m_pointer.y, b, false, mods | m_buttons);
    // Removed after the event, so a release still reports its own button as held.
    m_buttons &= ~Bit(b);
}

void MemoryBackend::Click(int x, int y, MouseButton b) {
    MovePointer(x, y);
    Press(b);
    Release(b);
}

void MemoryBackend::Wheel(int delta, Modifiers mods) {
    if (m_sink) m_sink->PointerWheel(Target(m_pointer.x, m_pointer.y), m_pointer.x, m_pointer.y, delta, mods);
}

// Keys go to the focused surface, wherever the pointer is; the id is 0 when none has the focus.
void MemoryBackend::KeyDown(UINT vk, const std::wstring& text) {
    if (m_sink) m_sink->Key(m_focused, vk, true, text, 0);
}

void MemoryBackend::KeyUp(UINT vk) {
    if (m_sink) m_sink->Key(m_focused, vk, false, std::wstring(), 0);
}

// The focus is read again for the key-up, so if handling the key-down moves it, the two halves
// reach different surfaces.
void MemoryBackend::Type(UINT vk, const std::wstring& text) {
    KeyDown(vk, text);
    KeyUp(vk);
}

}  // namespace ktwin
