// The gallery program: the skin framework's controls in one window, drawn
// with the colour scheme and skin beside the program.
//
//   gallery                 shows the gallery on the display
//   gallery --png FILE      draws it off screen (no display needed) and
//                           writes the picture to FILE
#include "ColorScheme.h"
#include "GalleryDlg.h"
#include "backend/MemoryBackend.h"
#include "gdiplus/GdiPlus.h"

#include <cairo.h>

#include <cstdio>
#include <cstring>

namespace {

int WritePicture(const char* path) {
    ktwin::MemoryBackend& screen = ktwin::UseMemoryBackend();
    CGalleryDlg dlg;
    if (!dlg.Create(dlg.m_nIDTemplate)) return 1;
    dlg.ShowWindow(SW_SHOW);
    screen.AdvanceClock(400);  // the fade-in
    dlg.RedrawWindow();
    ktwin::PumpPendingMessages();
    RECT r;
    dlg.GetWindowRect(&r);
    CairoSurfacePtr picture(screen.CaptureScreen(r));
    const bool ok = picture && cairo_surface_write_to_png(picture.get(), path) == CAIRO_STATUS_SUCCESS;
    dlg.DestroyWindow();
    if (!ok) std::fprintf(stderr, "gallery: cannot write %s\n", path);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    LoadColorScheme();
    int status = 0;
    if (argc == 3 && std::strcmp(argv[1], "--png") == 0) {
        status = WritePicture(argv[2]);
    } else {
        CGalleryDlg dlg;
        dlg.DoModal();
    }
    Gdiplus::GdiplusShutdown(token);
    return status;
}
