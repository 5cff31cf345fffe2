// Presenting a composed 606 x 500 window picture (the main window's size)
// on an X window under a private Xvfb:
//   Present/full     our backend, the whole picture (MIT-SHM, synchronous)
//   Present/control  our backend, a 120 x 30 control's rectangle
//   XPutImage/full   what plain Xlib code would do instead: XPutImage of the
//                    same pixels, then XSync so the picture is on the screen
// Each run is repeated; look at the median lines.

#include "XvfbServer.h"
#include "x11/X11Backend.h"
#include "x11/X11BackendFactory.h"

#include <benchmark/benchmark.h>
#include "cairo/CairoPtr.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kW = 606, kH = 500;

// A picture like the main window's: caption gradient, frame lines, panels.
CairoSurfacePtr ComposedPicture() {
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, kW, kH);
    CairoPtr cr = MakeCairo(s.get());
    cairo_set_source_rgb(cr.get(), 0.93, 0.94, 0.96);
    cairo_paint(cr.get());
    CairoPatternPtr gradient(cairo_pattern_create_linear(0, 0, 0, 36));
    cairo_pattern_t* g = gradient.get();
    cairo_pattern_add_color_stop_rgb(g, 0, 0.25, 0.35, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.55, 0.65, 0.85);
    cairo_set_source(cr.get(), g);
    cairo_rectangle(cr.get(), 0, 0, kW, 34);
    cairo_fill(cr.get());
    cairo_set_line_width(cr.get(), 1);
    cairo_set_source_rgb(cr.get(), 0.4, 0.45, 0.5);
    for (int i = 0; i < 12; ++i) {
        cairo_rectangle(cr.get(), 10.5 + (i % 3) * 196, 45.5 + (i / 3) * 110, 186, 100);
        cairo_stroke(cr.get());
    }
    cr.reset();
    cairo_surface_flush(s.get());
    return s;
}

struct Fixture {
    testsupport::XvfbServer xvfb;
    std::unique_ptr<ktwin::Backend> backend;
    ktwin::NativeId surface = 0;
    CairoSurfacePtr picture;

    Fixture() {
        if (!xvfb.ok()) return;
        backend = ktwin::CreateX11Backend();
        if (!backend) return;
        ktwin::SurfaceParams p;
        p.rect = {100, 100, 100 + kW, 100 + kH};
        p.title = L"present bench";
        surface = backend->CreateSurface(p);
        backend->Show(surface, false);
        for (int i = 0; i < 50; ++i) backend->Wait(10);  // mapped and exposed
        picture = ComposedPicture();
    }
    ~Fixture() {
        picture.reset();
        backend.reset();
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

void Present(benchmark::State& state, RECT area) {
    Fixture& f = F();
    if (!f.backend) {
        state.SkipWithError("no X server");
        return;
    }
    for (auto _ : state) f.backend->Present(f.surface, f.picture.get(), area);
    state.SetItemsProcessed(state.iterations());
}

void BM_PresentFull(benchmark::State& state) { Present(state, {0, 0, kW, kH}); }
void BM_PresentControl(benchmark::State& state) { Present(state, {200, 300, 320, 330}); }

void BM_XPutImageFull(benchmark::State& state) {
    Fixture& f = F();
    if (!f.backend) {
        state.SkipWithError("no X server");
        return;
    }
    auto& x = static_cast<ktwin::X11Backend&>(*f.backend);
    Display* d = x.display();
    Window w = x.XWindowOf(f.surface);
    ktwin::XGcHandle gc(d, XCreateGC(d, w, 0, nullptr));
    XImage* img = XCreateImage(d, DefaultVisual(d, DefaultScreen(d)), DefaultDepth(d, DefaultScreen(d)), ZPixmap, 0,
                               reinterpret_cast<char*>(cairo_image_surface_get_data(f.picture.get())), kW, kH, 32,
                               cairo_image_surface_get_stride(f.picture.get()));
    for (auto _ : state) {
        XPutImage(d, w, gc.get(), img, 0, 0, 0, 0, kW, kH);
        XSync(d, False);
    }
    img->data = nullptr;  // the picture owns its pixels
    XDestroyImage(img);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PresentFull)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_PresentControl)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_XPutImageFull)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
