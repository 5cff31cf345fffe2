#pragma once
// The colour dialog, a skinned dialog of our own: a grid of 48 basic
// colours, a preview of the chosen colour, and red, green and blue number
// fields (0..255) that show and set it. OK ends with the colour of the
// fields.
//
//     CKtColorDialog dlg(current, CC_RGBINIT | CC_FULLOPEN, this);
//     if (dlg.DoModal() == IDOK) color = dlg.GetColor();
//
// The custom-colour part is always open. UI thread only.

#include "KtDialogBase.h"

class CKtColorGrid;
class CKtEdit;

enum : DWORD {
    CC_RGBINIT = 0x00000001,  // start with the given colour (else black)
    CC_FULLOPEN = 0x00000002,
};

class CKtColorDialog : public CKtDialogBase {
public:
    enum : int { IDC_GRID = 1201, IDC_RED = 1202, IDC_GREEN = 1203, IDC_BLUE = 1204, IDC_LABEL_FIRST = 1210 };
    enum : int { Width = 340, Height = 240 };
    // The preview box, in client coordinates.
    static constexpr RECT PreviewRect{215, 40, 330, 92};

    explicit CKtColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    ~CKtColorDialog() override;

    // The chosen colour (after OK; the starting colour before).
    COLORREF GetColor() const { return m_clrColor; }
    // Shows a colour in the fields, the grid and the preview.
    void SetCurrentColor(COLORREF color);

protected:
    BOOL OnInitDialog() override;
    void CreateControls() override;
    void LayoutControls() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnPaintBackground(WPARAM wParam, LPARAM lParam) override;

    // The colour the three fields hold (each clamped to 0..255).
    COLORREF FieldsColor() const;
    CKtEdit* Field(int id) const;

    COLORREF m_clrColor;
    DWORD m_dwFlags;
    BOOL m_bUpdating = FALSE;  // the fields are being set by code
};
