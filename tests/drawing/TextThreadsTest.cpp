// Text drawn on threads that then end: each thread's Pango contexts go with
// it. Pango gives every thread its own default font map, held by the
// thread and by every context made from it; the map is freed once the
// thread has ended only when no context of ours still holds it. (Pango's
// own start-up work for a new map may hold it a little longer, on a worker
// thread of its own: the test waits for the map to go.)

#include "cairo/CairoPtr.h"
#include "gdi/TextLayout.h"

#include <glib-object.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Lays out, measures and draws a line in every smoothing mode (one context
// each) and with the metrics cache; `mapGone` is set when this thread's
// default font map is finalised, on whichever thread drops it last.
void DrawTextOnThisThread(std::atomic<bool>* mapGone, double* width) {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    g_object_weak_ref(
        G_OBJECT(map), [](gpointer data, GObject*) { static_cast<std::atomic<bool>*>(data)->store(true); }, mapGone);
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
    static std::atomic<bool> mapGone[3];  // outlive the test: a leaked map never reports
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        double width = 0;
        std::thread t(DrawTextOnThisThread, &mapGone[round], &width);
        t.join();
        EXPECT_GT(width, 50) << "the text was laid out";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!mapGone[round] && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(mapGone[round]) << "a context of the ended thread still holds its font map";
    }
}

}  // namespace
