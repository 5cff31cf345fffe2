#pragma once
// The program's icon and cursor pictures, drawn in code with cairo (the
// program carries no resource files). Every call returns a new ARGB32
// (premultiplied) image surface that the caller owns.

#include <cairo.h>

namespace ktwin {

class ResourcePictures {
public:
    // Resource ids.
    static constexpr int kIconProgram = 128;   // idle: red record dot on a dark round badge
    static constexpr int kIconPaused = 130;    // pause bars on the badge
    static constexpr int kIconBlinkOn = 131;   // recording, bright phase: large dot with a ring
    static constexpr int kIconBlinkOff = 132;  // recording, dark phase: small dim dot
    static constexpr int kCursorCrossHair = 134;

    // The cross-hair cursor: 32 x 32, hot spot (8, 8).
    static constexpr int kCursorSize = 32;
    static constexpr int kCrossHairHotX = 8;
    static constexpr int kCrossHairHotY = 8;

    static bool HasIcon(int id);
    // Icon `id` drawn at size x size pixels; null for an id we have no icon for.
    static cairo_surface_t* Icon(int id, int size);
    // A red cross-hair centred on the hot spot with a small red dotted
    // rectangle below and to the right of it; transparent elsewhere.
    static cairo_surface_t* CrossHair();

private:
    static void DrawBadge(cairo_t* cr);
    static void DrawDot(cairo_t* cr, double radius, double r, double g, double b);
};

}  // namespace ktwin
