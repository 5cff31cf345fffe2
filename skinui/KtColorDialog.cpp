/*
 * Lets the user pick a colour from a grid or type its red, green and blue parts, with a preview of
 * the result. m_clrColor is the shared value: a grid pick goes through SetCurrentColor, which
 * rewrites the fields, while typing goes through FieldsColor and leaves the fields alone. Both
 * then update the grid selection and repaint the preview. OnOK reads the fields once more, so a
 * caller should take the colour only after DoModal has returned IDOK.
 */
#include "KtColorDialog.h"

#include "ColorScheme.h"
#include "KtColorGrid.h"
#include "KtEdit.h"
#include "KtStatic.h"

#include <algorithm>
#include <cwchar>

using namespace Gdiplus;

namespace {

constexpr UINT IDD_KTCOLORDIALOG = 9202;

UINT ColorDialogTemplate() {
    // The static local makes the registration happen once, on the first call. The constructor
    // calls this function while building the argument for its base class, so the template is
    // registered before the base receives its identifier.
    static const bool done = [] {
        DialogTemplate t;
        t.id = IDD_KTCOLORDIALOG;
        t.style = WS_POPUP | DS_SETFONT;
        t.cx = CKtColorDialog::Width / kDialogUnitPixelsX;
        t.cy = CKtColorDialog::Height / kDialogUnitPixelsY;
        RegisterDialogTemplate(t);
        return true;
    }();
    (void)done;
    return IDD_KTCOLORDIALOG;
}

const int kFieldIds[] = {CKtColorDialog::IDC_RED, CKtColorDialog::IDC_GREEN, CKtColorDialog::IDC_BLUE};
const wchar_t* const kFieldNames[] = {L"Red:", L"Green:", L"Blue:"};

}  // namespace

// Without CC_RGBINIT the initial colour is ignored and black is used. The mask keeps the three
// colour bytes and clears the top one.
CKtColorDialog::CKtColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
    : CKtDialogBase(ColorDialogTemplate(), pParentWnd),
      m_clrColor((dwFlags & CC_RGBINIT) ? (clrInit & 0xFFFFFF) : 0),
      m_dwFlags(dwFlags) {}

CKtColorDialog::~CKtColorDialog() = default;

// Null when there is no manager or no such field, so callers must test the result.
CKtEdit* CKtColorDialog::Field(int id) const {
    return m_pUIManager ? static_cast<CKtEdit*>(m_pUIManager->FindControl(id, CTRLKIND_EDIT)) : nullptr;
}

void CKtColorDialog::CreateControls() {
    CKtDialogBase::CreateControls();
    CKtUIManager& ui = *m_pUIManager;
    // The grid is registered as CTRLKIND_BUTTON, and each later lookup must pass that kind; the
    // casts to CKtColorGrid rely on this identifier belonging to the grid.
    ui.AddControl(IDC_GRID, new CKtColorGrid(), CTRLKIND_BUTTON);
    for (int i = 0; i < 3; ++i) {
        auto* label = new CKtStatic();
        ui.AddControl(IDC_LABEL_FIRST + i, label, CTRLKIND_STATIC);
        label->SetText(kFieldNames[i], FALSE);
        auto* field = new CKtEdit();
        field->SetEditOnFocus(FALSE);
        field->SetNumberOnly(TRUE);
        ui.AddControl(kFieldIds[i], field, CTRLKIND_EDIT);
        // Three characters are enough for 0 to 255 but still admit 999, which is why FieldsColor
        // clamps.
        if (HWND edit = field->GetEditWnd()) ::SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    }
}

void CKtColorDialog::LayoutControls() {
    CKtDialogBase::LayoutControls();
    if (!m_pUIManager) return;
    const SIZE grid = CKtColorGrid::GridSize();
    if (CKtButton* g = m_pUIManager->FindControl(IDC_GRID, CTRLKIND_BUTTON)) g->Move(10, 40, grid.cx, grid.cy, TRUE);
    for (int i = 0; i < 3; ++i) {
        // Rows are 28 pixels apart, starting 10 below the preview. A field is 22 high, which
        // leaves 6 pixels between rows.
        const int y = PreviewRect.bottom + 10 + i * 28;
        if (CKtButton* label = m_pUIManager->FindControl(IDC_LABEL_FIRST + i, CTRLKIND_STATIC))
            label->Move(PreviewRect.left, y + 2, 50, 20, TRUE);
        if (CKtEdit* field = Field(kFieldIds[i])) field->Move(PreviewRect.left + 55, y, 60, 22, TRUE);
    }
}

BOOL CKtColorDialog::OnInitDialog() {
    CKtDialogBase::OnInitDialog();
    SetWindowText(L"Color");
    CenterWindow();
    SetCurrentColor(m_clrColor);
    return TRUE;
}

void CKtColorDialog::SetCurrentColor(COLORREF color) {
    color &= 0xFFFFFF;
    // Changing a field's text can raise EN_CHANGE. Without this flag OnCommand could read a
    // half-written set: going from (10, 20, 30) to (200, 100, 50), it would see (200, 20, 30)
    // after the first field.
    m_bUpdating = TRUE;
    const BYTE parts[] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    for (int i = 0; i < 3; ++i)
        if (CKtEdit* field = Field(kFieldIds[i])) {
            wchar_t text[8];
            std::swprintf(text, 8, L"%d", parts[i]);
            field->SetText(text, TRUE);
        }
    m_bUpdating = FALSE;
    m_clrColor = color;
    if (m_pUIManager)
        if (auto* grid = static_cast<CKtColorGrid*>(m_pUIManager->FindControl(IDC_GRID, CTRLKIND_BUTTON)))
            grid->SelectColor(color, TRUE);
    // The colour may be set before the window exists, when there is nothing to repaint.
    if (m_hWnd) InvalidateRect(&PreviewRect, FALSE);
}

COLORREF CKtColorDialog::FieldsColor() const {
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        if (CKtEdit* field = Field(kFieldIds[i])) {
            CString text;
            field->GetText(text);
            // Empty text converts to 0, and 300 is clamped to 255. A missing field also counts as
            // 0.
            long v = std::wcstol(text.GetString(), nullptr, 10);
            parts[i] = static_cast<int>(std::clamp<long>(v, 0, 255));
        }
    return RGB(parts[0], parts[1], parts[2]);
}

BOOL CKtColorDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<uintptr_t>(wParam));
    const WORD code = HIWORD(static_cast<uintptr_t>(wParam));
    if (id == IDC_GRID && code == CKtColorGrid::GridPicked) {
        if (auto* grid = static_cast<CKtColorGrid*>(m_pUIManager->FindControl(IDC_GRID, CTRLKIND_BUTTON)))
            SetCurrentColor(CKtColorGrid::CellColor(grid->GetSelectedCell()));
        return TRUE;
    }
    if ((id == IDC_RED || id == IDC_GREEN || id == IDC_BLUE) && code == EN_CHANGE) {
        // The fields are not written back here, since that would change the text under the user's
        // typing: after 300 the field still shows 300 while the colour uses 255.
        if (!m_bUpdating && m_pUIManager) {
            m_clrColor = FieldsColor();
            if (auto* grid = static_cast<CKtColorGrid*>(m_pUIManager->FindControl(IDC_GRID, CTRLKIND_BUTTON)))
                grid->SelectColor(m_clrColor, TRUE);
            InvalidateRect(&PreviewRect, FALSE);
        }
        return TRUE;
    }
    return CKtDialogBase::OnCommand(wParam, lParam);
}

LRESULT CKtColorDialog::OnPaintBackground(WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CKtDialogBase::OnPaintBackground(wParam, lParam);
    // The message carries a Graphics pointer in wParam. The preview is drawn after the base class
    // so that it lies on top of the background.
    auto* g = reinterpret_cast<Graphics*>(wParam);
    if (!g) return result;
    const RECT& r = PreviewRect;
    g->SetSmoothingMode(SmoothingModeNone);
    SolidBrush fill(KtColor(m_clrColor));
    g->FillRectangle(&fill, r.left, r.top, r.right - r.left, r.bottom - r.top);
    Pen frame(KtColor(clrDlgEdge), 1.0f);
    // The - 1 keeps the frame's right and bottom edges inside PreviewRect, the area that colour
    // changes invalidate.
    g->DrawRectangle(&frame, r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
    return result;
}

void CKtColorDialog::OnOK() {
    // Stored before the base class handles OK, so the result matches the fields as they stand at
    // that moment.
    m_clrColor = FieldsColor();
    CKtDialogBase::OnOK();
}
