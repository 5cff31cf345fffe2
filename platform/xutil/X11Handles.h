#pragma once
// Owners for Xlib resources. Each owner frees its resource on the display it
// was made on; the display must outlive them (X11Backend declares its
// display first so it is closed last).

#include <X11/Xlib.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace ktx11 {

struct XDisplayCloser {
    void operator()(Display* d) const {
        if (d) XCloseDisplay(d);
    }
};
using XDisplayPtr = std::unique_ptr<Display, XDisplayCloser>;

// Memory that Xlib hands out and XFree releases (property data, query-tree
// lists, visual info).
struct XFreeDeleter {
    void operator()(void* p) const {
        if (p) XFree(p);
    }
};
template <typename T>
using XFreePtr = std::unique_ptr<T, XFreeDeleter>;

// An XID-like resource of a display, released by `Free(display, id)`.
template <typename Id, void (*Free)(Display*, Id)>
class XResource {
public:
    XResource() = default;
    XResource(Display* d, Id id) : m_display(d), m_id(id) {}
    ~XResource() { reset(); }
    XResource(XResource&& o) noexcept : m_display(o.m_display), m_id(std::exchange(o.m_id, Id())) {}
    XResource& operator=(XResource&& o) noexcept {
        if (this != &o) {
            reset();
            m_display = o.m_display;
            m_id = std::exchange(o.m_id, Id());
        }
        return *this;
    }
    XResource(const XResource&) = delete;
    XResource& operator=(const XResource&) = delete;

    Id get() const { return m_id; }
    explicit operator bool() const { return m_id != Id(); }
    void reset() {
        if (m_id != Id() && m_display) Free(m_display, m_id);
        m_id = Id();
    }

private:
    Display* m_display = nullptr;
    Id m_id = Id();
};

namespace xfree {
inline void Window_(Display* d, ::Window w) { XDestroyWindow(d, w); }
inline void Pixmap_(Display* d, ::Pixmap p) { XFreePixmap(d, p); }
inline void Cursor_(Display* d, ::Cursor c) { XFreeCursor(d, c); }
inline void Colormap_(Display* d, ::Colormap c) { XFreeColormap(d, c); }
inline void Gc_(Display* d, ::GC gc) { XFreeGC(d, gc); }
}  // namespace xfree

using XWindowHandle = XResource<::Window, xfree::Window_>;
using XPixmapHandle = XResource<::Pixmap, xfree::Pixmap_>;
using XCursorHandle = XResource<::Cursor, xfree::Cursor_>;
using XColormapHandle = XResource<::Colormap, xfree::Colormap_>;
using XGcHandle = XResource<::GC, xfree::Gc_>;

struct XimCloser {
    void operator()(XIM im) const {
        if (im) XCloseIM(im);
    }
};
using XimPtr = std::unique_ptr<std::remove_pointer_t<XIM>, XimCloser>;

struct XicDestroyer {
    void operator()(XIC ic) const {
        if (ic) XDestroyIC(ic);
    }
};
using XicPtr = std::unique_ptr<std::remove_pointer_t<XIC>, XicDestroyer>;

}  // namespace ktx11
