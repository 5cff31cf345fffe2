#pragma once
// Owners for GLib and GObject values, the release function in the type:
// any GObject (g_object_unref), GError, GVariant, GMainContext, GSource
// and g_malloc'ed memory, and GOut() to fill one from an out-parameter.
// Header-only. Include it from .cpp files only: GLib's TRUE and FALSE would
// clash with the window layer's.

#include <glib-object.h>

#include <memory>

struct GObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GVariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GMainContextUnref {
    void operator()(GMainContext* c) const { g_main_context_unref(c); }
};
using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextUnref>;

struct GSourceUnref {
    void operator()(GSource* s) const { g_source_unref(s); }
};
using GSourcePtr = std::unique_ptr<GSource, GSourceUnref>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
template <typename T>
using GMallocPtr = std::unique_ptr<T, GFree>;

// Lends an owner to a GLib out-parameter (GError**, GVariant**, ...) for one
// full expression: `call(..., GOut(error))`. What the call stores there is
// the owner's when the expression ends. Whatever the owner held is released
// first, so an error from an earlier call is neither leaked nor passed in
// again (GLib refuses a GError** that already holds an error, and warns).
template <typename Ptr>
class GOutParam {
public:
    explicit GOutParam(Ptr& owner) : m_owner(owner) { owner.reset(); }
    ~GOutParam() { m_owner.reset(m_raw); }
    GOutParam(const GOutParam&) = delete;
    GOutParam& operator=(const GOutParam&) = delete;
    operator typename Ptr::pointer*() { return &m_raw; }

private:
    Ptr& m_owner;
    typename Ptr::pointer m_raw = nullptr;
};
template <typename Ptr>
GOutParam<Ptr> GOut(Ptr& owner) {
    return GOutParam<Ptr>(owner);
}
