// Choosing the capture rectangle by dragging over the frozen screen.

#include "OrvaloDlg.h"

#include "KtEdit.h"
#include "KtFullScreenDlg.h"

#include <cwchar>
#include <utility>

void COrvaloDlg::OnManualArea() {
    // Out of the way (size 0 unmaps it) so it is not on the frozen picture.
    RECT saved;
    GetWindowRect(&saved);
    MoveWindow(0, 0, 0, 0);
    // On a Wayland desktop the frozen copy comes through the desktop's portal,
    // which may take a while (or ask the user) the first time: wait for it
    // here, answering the window manager meanwhile, rather than inside the
    // overlay's first screen copy.
    CVFVideoCaptureX::PrepareScreenReads();

    RECT r{0, 0, 0, 0};
    {
        CKtFullScreenDlg dlg(&r, this);
        dlg.DoModal();
    }
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    MoveWindow(&saved);

    // An empty rectangle (cancelled, a click, no area) keeps the fields.
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return;
    const struct {
        int id;
        LONG value;
    } fields[4] = {{IDC_AREA_X, r.left}, {IDC_AREA_Y, r.top}, {IDC_AREA_WIDTH, r.right - r.left},
                   {IDC_AREA_HEIGHT, r.bottom - r.top}};
    for (const auto& f : fields) {
        CKtEdit* edit = Edit(f.id);
        if (!edit) continue;
        wchar_t text[16];
        swprintf(text, 16, L"%d", static_cast<int>(f.value));
        edit->SetText(text, TRUE);
    }
}
