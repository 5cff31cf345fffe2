#pragma once
// Owners for GLib and GObject values, the release function in the type:
// any GObject (g_object_unref), GError, GVariant, GMainContext and
// g_malloc'ed memory.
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

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
template <typename T>
using GMallocPtr = std::unique_ptr<T, GFree>;
