// One full off-screen composition of a 606 x 500 skinned window: background,
// caption gradient, caption line pens, title as a gradient-filled path,
// border, settings frame lines and 60 short text labels; then the copy of
// the picture to a window-sized DC as the UI manager makes it (LockBits in
// 32bppRGB + SetDIBitsToDevice). Beside it the same picture drawn with cairo
// and Pango directly, to show what the layer costs.
//
// Run: build/bin/ui_bench (reports mean, median and stddev of 9 runs).
#include "gdi/Gdi.h"
#include "gdiplus/GdiPlus.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include "cairo/CairoPtr.h"
#include "pango/PangoPtr.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace Gdiplus;

namespace {

constexpr int W = 606, H = 500;
const COLORREF kDlgBK = RGB(230, 234, 240), kDlgEdge = RGB(120, 140, 170), kText = RGB(40, 50, 60);

Color Adjust(COLORREF c, int d) {
    auto ch = [d](int v) { return BYTE(std::min(255, std::max(0, v + d))); };
    return Color(255, ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

std::vector<std::wstring> Labels() {
    std::vector<std::wstring> out;
    for (int i = 0; i < 60; ++i) out.push_back(L"Label " + std::to_wstring(i + 1));
    return out;
}

void Compose(Bitmap& canvas, const std::vector<std::wstring>& labels) {
    Graphics g(&canvas);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
    SolidBrush bk(Adjust(kDlgBK, 0));
    g.FillRectangle(&bk, 0, 0, W, H);

    LinearGradientBrush caption(Point(0, 0), Point(0, 36), Adjust(kDlgBK, -30), Adjust(kDlgBK, 5));
    g.FillRectangle(&caption, 0, 0, W, 34);
    LinearGradientBrush left(Point(0, 0), Point(W / 2, 0), Adjust(kDlgBK, 0), Adjust(kDlgEdge, 0));
    LinearGradientBrush right(Point(W / 2 - 1, 0), Point(W, 0), Adjust(kDlgEdge, 0), Adjust(kDlgBK, 0));
    Pen leftPen(&left, 1), rightPen(&right, 1);
    g.DrawLine(&leftPen, 0, 34, W / 2, 34);
    g.DrawLine(&rightPen, W / 2, 34, W, 34);

    FontFamily arial(L"Arial");
    StringFormat vcentre;
    vcentre.SetLineAlignment(StringAlignmentCenter);
    GraphicsPath title;
    title.AddString(L"Orvalo", -1, &arial, FontStyleBold, 16, RectF(33, 0, 200, 34), &vcentre);
    LinearGradientBrush titleBrush(Point(0, 0), Point(0, 17), Adjust(kText, -30), Adjust(kText, 50));
    g.FillPath(&titleBrush, &title);

    Pen edge(Adjust(kDlgEdge, 0), 1);
    g.DrawRectangle(&edge, 0, 0, W - 1, H - 1);
    g.DrawLine(&edge, 10, 79, 10, 253);
    g.DrawLine(&edge, 10, 253, W - 11, 253);
    g.DrawLine(&edge, W - 11, 79, W - 11, 253);
    g.DrawLine(&edge, 420, 79, W - 11, 79);

    g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    Font font(&arial, 13, FontStyleRegular, UnitPixel);
    SolidBrush text(Adjust(kText, 0));
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    for (size_t i = 0; i < labels.size(); ++i) {
        RectF box(REAL(15 + (i % 6) * 97), REAL(45 + (i / 6) * 44), 90, 22);
        g.DrawString(labels[i].c_str(), -1, &font, box, &centred, &text);
    }
}

// The copy of the whole picture to the window as the UI manager makes it.
void CopyToWindow(Bitmap& canvas, HDC window) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = W;
    bmi.bmiHeader.biHeight = -H;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biSizeImage = W * H * 4;
    bmi.bmiHeader.biXPelsPerMeter = bmi.bmiHeader.biYPelsPerMeter = 3780;
    BitmapData data;
    Rect all(0, 0, W, H);
    canvas.LockBits(&all, ImageLockModeRead, PixelFormat32bppRGB, &data);
    SetDIBitsToDevice(window, 0, 0, W, H, 0, 0, 0, H, data.Scan0, &bmi, DIB_RGB_COLORS);
    canvas.UnlockBits(&data);
}

void BM_Composition(benchmark::State& state) {
    auto labels = Labels();
    Bitmap canvas(W, H, PixelFormat32bppARGB);
    for (auto _ : state) {
        Compose(canvas, labels);
        benchmark::ClobberMemory();
    }
}

void BM_CompositionAndCopy(benchmark::State& state) {
    auto labels = Labels();
    Bitmap canvas(W, H, PixelFormat32bppARGB);
    CairoSurfacePtr window = MakeImageSurface(CAIRO_FORMAT_ARGB32, W, H);
    DeviceContext dc(window.get());
    for (auto _ : state) {
        Compose(canvas, labels);
        CopyToWindow(canvas, &dc);
        benchmark::ClobberMemory();
    }
}

// The same picture with cairo and Pango called directly (no text layout
// rules, one Pango layout reused), as a floor for the layer's cost.
void BM_PlainCairo(benchmark::State& state) {
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, W, H);
    PangoFontDescriptionPtr desc(pango_font_description_from_string("Arial 13px"));
    PangoFontDescriptionPtr bold(pango_font_description_from_string("Arial Bold 16px"));
    for (auto _ : state) {
        CairoPtr cr = MakeCairo(s.get());
        cairo_set_source_rgb(cr.get(), 230 / 255.0, 234 / 255.0, 240 / 255.0);
        cairo_paint(cr.get());
        CairoPatternPtr cap(cairo_pattern_create_linear(0, 0, 0, 36));
        cairo_pattern_add_color_stop_rgb(cap.get(), 0, 0.8, 0.8, 0.82);
        cairo_pattern_add_color_stop_rgb(cap.get(), 1, 0.92, 0.94, 0.96);
        cairo_pattern_set_extend(cap.get(), CAIRO_EXTEND_REPEAT);
        cairo_set_source(cr.get(), cap.get());
        cairo_rectangle(cr.get(), 0, 0, W, 34);
        cairo_fill(cr.get());
        cairo_set_line_width(cr.get(), 1);
        cairo_set_source_rgb(cr.get(), 0.47, 0.55, 0.67);
        cairo_rectangle(cr.get(), 0.5, 0.5, W - 1, H - 1);
        cairo_move_to(cr.get(), 10.5, 79.5);
        cairo_line_to(cr.get(), 10.5, 253.5);
        cairo_line_to(cr.get(), W - 10.5, 253.5);
        cairo_line_to(cr.get(), W - 10.5, 79.5);
        cairo_line_to(cr.get(), 420.5, 79.5);
        cairo_stroke(cr.get());
        PangoLayoutPtr title(pango_cairo_create_layout(cr.get()));
        pango_layout_set_font_description(title.get(), bold.get());
        pango_layout_set_text(title.get(), "Orvalo", -1);
        cairo_move_to(cr.get(), 33, 8);
        pango_cairo_layout_path(cr.get(), title.get());
        cairo_fill(cr.get());
        PangoLayoutPtr layout(pango_cairo_create_layout(cr.get()));
        pango_layout_set_font_description(layout.get(), desc.get());
        cairo_set_source_rgb(cr.get(), 0.16, 0.2, 0.24);
        char buf[32];
        for (int i = 0; i < 60; ++i) {
            std::snprintf(buf, sizeof buf, "Label %d", i + 1);
            pango_layout_set_text(layout.get(), buf, -1);
            cairo_move_to(cr.get(), 15 + (i % 6) * 97 + 20, 45 + (i / 6) * 44 + 3);
            pango_cairo_show_layout(cr.get(), layout.get());
        }
        cr.reset();
        cairo_surface_flush(s.get());
        benchmark::ClobberMemory();
    }
}

// The copy of the composed picture to a real X window under Xvfb belongs
// here, beside BM_CompositionAndCopy, once the X11 backend can present a
// window's picture (GetDC on a shown window, SetDIBitsToDevice, ReleaseDC).

}  // namespace

BENCHMARK(BM_Composition)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_CompositionAndCopy)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainCairo)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
