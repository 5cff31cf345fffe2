#pragma once
// The recorder's resources: its two dialog templates, its four icons and the
// cross-hair cursor, drawn in code with cairo (the program carries no
// resource files). Register() hands them to the window layer; the program
// calls it when its application object is made, before any window exists,
// and tests that make the recorder's windows in-process call it the same
// way. Register() is idempotent and thread-safe.

#include "WinTypes.h"

#include "cairo/CairoPtr.h"

class COrvaloResources {
public:
    // Dialog templates.
    static constexpr UINT kMainDialog = 102;    // 606 x 500 visible popup with a minimise box, in the task bar
    static constexpr UINT kRegionDialog = 136;  // 374 x 188 visible popup; the overlay sizes itself
    // Icons.
    static constexpr int kIconProgram = 128;   // idle: red record dot on a dark round badge
    static constexpr int kIconPaused = 130;    // pause bars on the badge
    static constexpr int kIconBlinkOn = 131;   // recording, bright phase: large dot with a ring
    static constexpr int kIconBlinkOff = 132;  // recording, dark phase: small dim dot
    // The cross-hair cursor: 32 x 32, hot spot (8, 8).
    static constexpr int kCursorCrossHair = 134;
    static constexpr int kCursorSize = 32;
    static constexpr int kCrossHairHotX = 8;
    static constexpr int kCrossHairHotY = 8;

    // Registers the templates, icons and cursor above (once per process).
    static void Register();

    // Icon `id` drawn at size x size pixels: a new ARGB32 (premultiplied)
    // surface; null for an id that is not one of ours.
    static CairoSurfacePtr Icon(int id, int size);
    // A red cross-hair centred on the hot spot with a small red dotted
    // rectangle below and to the right of it; transparent elsewhere.
    static CairoSurfacePtr CrossHair();

private:
    static void DrawBadge(cairo_t* cr);
    static void DrawDot(cairo_t* cr, double radius, double r, double g, double b);
};

// The main window's template.
constexpr UINT IDD_ORVALO_DIALOG = COrvaloResources::kMainDialog;
