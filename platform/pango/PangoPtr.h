#pragma once
// Owners for Pango objects, the release function in the type. Layouts,
// contexts and font maps are GObjects (GObjectPtr); the plain records have
// their own free functions. Header-only, for .cpp files (see GObjectPtr.h).

#include "glib/GObjectPtr.h"

#include <pango/pango.h>

#include <memory>

using PangoLayoutPtr = GObjectPtr<PangoLayout>;
using PangoContextPtr = GObjectPtr<PangoContext>;

struct PangoFontDescriptionFree {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct PangoAttrListUnref {
    void operator()(PangoAttrList* l) const { pango_attr_list_unref(l); }
};
struct PangoFontMetricsUnref {
    void operator()(PangoFontMetrics* m) const { pango_font_metrics_unref(m); }
};
struct PangoLayoutIterFree {
    void operator()(PangoLayoutIter* i) const { pango_layout_iter_free(i); }
};

using PangoFontDescriptionPtr = std::unique_ptr<PangoFontDescription, PangoFontDescriptionFree>;
using PangoAttrListPtr = std::unique_ptr<PangoAttrList, PangoAttrListUnref>;
using PangoFontMetricsPtr = std::unique_ptr<PangoFontMetrics, PangoFontMetricsUnref>;
using PangoLayoutIterPtr = std::unique_ptr<PangoLayoutIter, PangoLayoutIterFree>;
