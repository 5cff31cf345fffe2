// Text drawn on threads that then end: each thread's Pango contexts go with
// it. Pango gives every thread its own default font map, held by the
// thread and by every context made from it; the map is freed at the
// thread's end only when no context of ours still holds it.

#include "cairo/CairoPtr.h"
#include "gdi/TextLayout.h"

#include <glib-object.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <thread>

namespace {

// Lays out, measures and draws a line in every smoothing mode (one context
// each) and with the metrics cache; returns a weak pointer's slot to this
// thread's default font map, which the caller reads after joining.
void DrawTextOnThisThread(gpointer* fontMap, double* width) {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    *fontMap = map;
    g_object_add_weak_pointer(G_OBJECT(map), fontMap);
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, 200, 40);
    CairoPtr cr = MakeCairo(s.get());
    for (TextAntialias aa : {TextAntialias::Default, TextAntialias::None, TextAntialias::Gray, TextAntialias::Subpixel}) {
        FontSpec font;
        font.emPx = 14;
        TextLayout layout(font, L"Recording &paused", PrefixMode::Show, aa);
        layout.drawLine(cr.get(), 0, 2, 20);
        *width = layout.maxLineWidth(false);
    }
    TextLayout::Metrics(FontSpec{});
}

TEST(TextThreads, AThreadThatEndsFreesItsPangoContexts) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        gpointer fontMap = nullptr;
        double width = 0;
        std::thread t(DrawTextOnThisThread, &fontMap, &width);
        t.join();
        EXPECT_GT(width, 50) << "the text was laid out";
        EXPECT_EQ(fontMap, nullptr) << "a context of the ended thread still holds its font map";
    }
}

}  // namespace
