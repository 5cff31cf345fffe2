// Draws the dialog button image strips shipped in skin/btn/:
//   dia-close.png and dia-min.png, each four 16 x 16 frames side by side
//   (normal, hover, pressed, disabled) on a transparent background.
// Usage: skinui_image_gen OUTPUT_FOLDER
// The committed files are this program's output; the skinui_images test
// checks that they still match it.

#include "cairo/CairoPtr.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kFrame = 16;
constexpr int kFrames = 4;

enum Frame { Normal, Hover, Pressed, Disabled };

struct Rgba {
    double r, g, b, a;
};

void SetColor(cairo_t* cr, const Rgba& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The rounded plate behind the glyph in the hover and pressed frames.
void Plate(cairo_t* cr, double x0, const Rgba& fill) {
    const double r = 3, x = x0 + 1, y = 1, w = kFrame - 2, h = kFrame - 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    SetColor(cr, fill);
    cairo_fill(cr);
}

using Glyph = void (*)(cairo_t* cr, double x0, double shift);

void CloseGlyph(cairo_t* cr, double x0, double shift) {
    cairo_move_to(cr, x0 + 4.5 + shift, 4.5 + shift);
    cairo_line_to(cr, x0 + 11.5 + shift, 11.5 + shift);
    cairo_move_to(cr, x0 + 11.5 + shift, 4.5 + shift);
    cairo_line_to(cr, x0 + 4.5 + shift, 11.5 + shift);
}

void MinGlyph(cairo_t* cr, double x0, double shift) {
    cairo_move_to(cr, x0 + 4 + shift, 11 + shift);
    cairo_line_to(cr, x0 + 12 + shift, 11 + shift);
}

bool WriteStrip(const std::string& path, Glyph glyph, const Rgba& hoverPlate, const Rgba& pressedPlate) {
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, kFrame * kFrames, kFrame);
    CairoPtr cr = MakeCairo(s.get());
    cairo_set_line_width(cr.get(), 2.0);
    cairo_set_line_cap(cr.get(), CAIRO_LINE_CAP_ROUND);
    const Rgba light{0.86, 0.86, 0.86, 1.0};
    const Rgba white{1.0, 1.0, 1.0, 1.0};
    const Rgba dim{0.55, 0.55, 0.55, 0.6};
    for (int f = 0; f < kFrames; ++f) {
        const double x0 = f * kFrame;
        double shift = 0;
        Rgba ink = light;
        if (f == Hover) {
            Plate(cr.get(), x0, hoverPlate);
            ink = white;
        } else if (f == Pressed) {
            Plate(cr.get(), x0, pressedPlate);
            ink = white;
            shift = 1;  // the glyph sinks by a pixel
        } else if (f == Disabled) {
            ink = dim;
        }
        glyph(cr.get(), x0, shift);
        SetColor(cr.get(), ink);
        cairo_stroke(cr.get());
    }
    cr.reset();
    cairo_surface_flush(s.get());
    bool ok = cairo_surface_write_to_png(s.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = WriteStrip(dir + "/dia-close.png", CloseGlyph, Rgba{0.78, 0.18, 0.16, 1.0}, Rgba{0.55, 0.10, 0.09, 1.0});
    ok = WriteStrip(dir + "/dia-min.png", MinGlyph, Rgba{0.45, 0.45, 0.45, 1.0}, Rgba{0.30, 0.30, 0.30, 1.0}) && ok;
    if (!ok) std::fprintf(stderr, "cannot write the images into %s\n", dir.c_str());
    return ok ? 0 : 1;
}
