// The gallery program: the skin framework's controls in one window, drawn
// with the colour scheme and skin beside the program.
#include "ColorScheme.h"
#include "GalleryDlg.h"
#include "gdiplus/GdiPlus.h"

int main() {
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    LoadColorScheme();
    {
        CGalleryDlg dlg;
        dlg.DoModal();
    }
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
