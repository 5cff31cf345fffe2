/*
 * Draws the recorder's icons and cursor as vector shapes and registers them with the window layer,
 * next to two dialog templates. Registration passes drawing functions instead of finished
 * pictures, so Icon() works at whatever size its caller passes. Icon() scales the context once,
 * paints the shared badge, then adds the mark that tells one state from another. CrossHair() skips
 * the scaling and works in real pixels.
 */
#include "OrvaloResources.h"

#include "cairo/CairoPtr.h"
#include "mfc/DialogTemplate.h"
#include "resources/Resources.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {
// Icons are designed on a 32-unit grid and scaled to the size asked for.
constexpr double kGrid = 32.0;
constexpr double kCentre = 16.0;
}  // namespace

void COrvaloResources::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        DialogTemplate main;
        main.id = kMainDialog;
        main.style = WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX | DS_SETFONT;
        main.exStyle = WS_EX_APPWINDOW;
        // Template sizes are half the pixel sizes: 303 x 250 here stands for 606 x 500.
        main.cx = 303;  // 606 x 500 px
        main.cy = 250;
        RegisterDialogTemplate(main);

        DialogTemplate region;
        region.id = kRegionDialog;
        region.style = WS_POPUP | WS_VISIBLE;
        region.cx = 187;  // 374 x 188 px
        region.cy = 94;
        RegisterDialogTemplate(region);

        // The id is captured by value because the drawing function may outlive the loop variable.
        for (int id : {kIconProgram, kIconPaused, kIconBlinkOn, kIconBlinkOff})
            ktwin::RegisterIconResource(id, [id](int size) { return Icon(id, size); });
        ktwin::RegisterCursorResource(kCursorCrossHair, [] {
            return ktwin::CursorPicture{CrossHair(), kCrossHairHotX, kCrossHairHotY};
        });
    });
}

void COrvaloResources::DrawBadge(cairo_t* cr) {
    // A dark disc lit from the top left, with a darker rim.
    cairo_arc(cr, kCentre, kCentre, 15.0, 0, 2 * M_PI);
    // The last stop lies at radius 16, just beyond the disc's 15, so the gradient covers the whole
    // disc.
    CairoPatternPtr pattern(cairo_pattern_create_radial(11, 10, 2, kCentre, kCentre, 16));
    cairo_pattern_t* body = pattern.get();
    cairo_pattern_add_color_stop_rgb(body, 0, 0x50 / 255.0, 0x56 / 255.0, 0x60 / 255.0);
    cairo_pattern_add_color_stop_rgb(body, 1, 0x1a / 255.0, 0x1d / 255.0, 0x22 / 255.0);
    cairo_set_source(cr, body);
    // The path is kept so that the stroke below can trace the same circle as the rim.
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.03, 0.03, 0.04, 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void COrvaloResources::DrawDot(cairo_t* cr, double radius, double r, double g, double b) {
    // A flat dot with a soft highlight towards the top left.
    cairo_arc(cr, kCentre, kCentre, radius, 0, 2 * M_PI);
    CairoPatternPtr pattern(
        cairo_pattern_create_radial(kCentre - radius * 0.35, kCentre - radius * 0.4, 0, kCentre, kCentre, radius));
    cairo_pattern_t* fill = pattern.get();
    // The highlight is clamped to full intensity: a red of 0.88 would otherwise become 1.13.
    cairo_pattern_add_color_stop_rgb(fill, 0, std::min(1.0, r + 0.25), std::min(1.0, g + 0.25),
                                     std::min(1.0, b + 0.25));
    cairo_pattern_add_color_stop_rgb(fill, 0.45, r, g, b);
    cairo_pattern_add_color_stop_rgb(fill, 1, r * 0.8, g * 0.8, b * 0.8);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
}

CairoSurfacePtr COrvaloResources::Icon(int id, int size) {
    const bool ours = id == kIconProgram || id == kIconPaused || id == kIconBlinkOn || id == kIconBlinkOff;
    // Rejected before anything is allocated, so the switch below meets only known ids.
    if (!ours || size <= 0) return nullptr;
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, size, size);
    CairoPtr context = MakeCairo(s.get());
    cairo_t* cr = context.get();
    // From here on coordinates are grid units: at size 16 the factor is 0.5 and a radius of 7.5
    // covers 3.75 pixels.
    cairo_scale(cr, size / kGrid, size / kGrid);
    DrawBadge(cr);
    switch (id) {
    case kIconProgram: DrawDot(cr, 7.5, 0.88, 0.16, 0.13); break;
    case kIconPaused:
        cairo_set_source_rgb(cr, 0.96, 0.72, 0.16);
        // The bars span 10 to 14.5 and 17.5 to 22, which is symmetrical about the centre at 16.
        cairo_rectangle(cr, 10, 9, 4.5, 14);
        cairo_rectangle(cr, 17.5, 9, 4.5, 14);
        cairo_fill(cr);
        break;
    case kIconBlinkOn:
        DrawDot(cr, 7.5, 1.0, 0.2, 0.16);
        // Two units wide at radius 11.5, the ring covers 10.5 to 12.5 and leaves a dark gap around
        // the dot.
        cairo_arc(cr, kCentre, kCentre, 11.5, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 1.0, 0.3, 0.24);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
        break;
    case kIconBlinkOff: DrawDot(cr, 4.5, 0.42, 0.1, 0.09); break;
    default: break;
    }
    // The context is released before the flush, which completes the pixels for code that reads the
    // surface's memory directly.
    context.reset();
    cairo_surface_flush(s.get());
    return s;
}

CairoSurfacePtr COrvaloResources::CrossHair() {
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, kCursorSize, kCursorSize);
    CairoPtr context = MakeCairo(s.get());
    cairo_t* cr = context.get();
    // Whole pixels only: a cursor must be crisp.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgb(cr, 1, 0, 0);
    const int hx = kCrossHairHotX, hy = kCrossHairHotY;
    cairo_rectangle(cr, hx - 7, hy, 15, 1);  // arms 7 px each side of the hot spot
    cairo_rectangle(cr, hx, hy - 7, 1, 15);
    // The dotted rectangle: every other pixel of its outline.
    const int left = 12, top = 12, right = 27, bottom = 23;  // inclusive
    for (int x = left; x <= right; ++x)
        for (int y = top; y <= bottom; ++y) {
            bool edge = x == left || x == right || y == top || y == bottom;
            // An even coordinate sum picks alternate pixels: (12, 12) is painted, (13, 12) is not.
            if (edge && (x + y) % 2 == 0) cairo_rectangle(cr, x, y, 1, 1);
        }
    // One fill paints both arms and all the dots gathered in the path.
    cairo_fill(cr);
    context.reset();
    cairo_surface_flush(s.get());
    return s;
}
