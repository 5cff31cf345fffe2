/*
 * Shows a skinned modal message box that fits its height to the text. CreateControls adds the
 * message and the Yes and No buttons, and LayoutControls pins those buttons to the lower right
 * corner. OnInitDialog then measures the message, resizes the window and hides the buttons that
 * the type does not use. ShowMessage runs the dialog on the stack and reads the result after the
 * modal loop ends.
 */
#include "KtMessageDlg.h"

#include "KtStatic.h"
#include "KtTextButton.h"

using namespace Gdiplus;

namespace {

constexpr int kButtonWidth = 65;
constexpr int kButtonHeight = 20;
constexpr int kLongMessage = 257;  // characters from which the dialog is wider
constexpr int kWiderBy = 120;
constexpr int kFirstHeight = 600;  // height before the text is measured
constexpr int kMessageFontId = 6;

// Height of `text` wrapped in the layout box, in font 6 of the skin; 0
// without that font.
int MeasureMessage(HWND hwnd, const CString& text, const RectF& box) {
    const tagKtFontData* record = CKtUIManager::FindFont(kMessageFontId);
    if (!record) return 0;
    INT style = FontStyleRegular;
    if (record->bold) style |= FontStyleBold;
    if (record->italic) style |= FontStyleItalic;
    if (record->underline) style |= FontStyleUnderline;
    // Font size and page unit are both pixels, so the measured height can be used directly as a
    // window size.
    Font font(record->name, static_cast<REAL>(record->size), style, UnitPixel);
    RectF bounds;
    HDC dc = ::GetDC(hwnd);
    if (dc) {
        Graphics g(dc);
        g.SetPageUnit(UnitPixel);
        g.MeasureString(text.GetString(), -1, &font, box, &bounds);
        ::ReleaseDC(hwnd, dc);
    } else {
        // Measuring needs some Graphics object; without a window DC a one-pixel bitmap serves, as
        // nothing is drawn on it.
        Bitmap scratch(1, 1, PixelFormat32bppARGB);
        Graphics g(&scratch);
        g.SetPageUnit(UnitPixel);
        g.MeasureString(text.GetString(), -1, &font, box, &bounds);
    }
    return static_cast<int>(bounds.Height);
}

}  // namespace

BEGIN_MESSAGE_MAP(CKtMessageDlg, CKtDialogBase)
    ON_COMMAND(CKtMessageDlg::IDC_YES, OnYes)
    ON_COMMAND(CKtMessageDlg::IDC_NO, OnNo)
END_MESSAGE_MAP()

CKtMessageDlg::CKtMessageDlg(LPCWSTR lpszMessage, int nType, CWnd* pParent)
    : CKtDialogBase(IDD_KTDIALOG, pParent), m_strTitle(L"Tips"), m_strMessage(lpszMessage ? lpszMessage : L""),
      m_nType(nType) {}

void CKtMessageDlg::CreateControls() {
    CKtDialogBase::CreateControls();
    // The controls live in the UI manager, so without one there is nothing to add; the other
    // methods check for it too.
    if (!m_pUIManager) return;
    auto* message = new CKtStatic();
    m_pUIManager->AddControl(IDC_MESSAGE, message, CTRLKIND_STATIC);
    message->SetFontId(kMessageFontId);

    auto* yes = new CKtTextButton();
    m_pUIManager->AddControl(IDC_YES, yes, CTRLKIND_TEXTBUTTON);
    yes->SetFontId(2);
    yes->SetText(L"Yes", FALSE);

    auto* no = new CKtTextButton();
    m_pUIManager->AddControl(IDC_NO, no, CTRLKIND_TEXTBUTTON);
    no->SetFontId(2);
    no->SetText(L"No", FALSE);
}

void CKtMessageDlg::LayoutControls() {
    CKtDialogBase::LayoutControls();
    if (!m_pUIManager) return;
    CRect client;
    GetClientRect(&client);
    // Yes ends 10 pixels from the right edge (75 - 65) and No ends 10 pixels left of Yes (150 - 65
    // = 85); both stay 10 pixels above the bottom.
    if (CKtButton* yes = m_pUIManager->FindControl(IDC_YES, CTRLKIND_TEXTBUTTON))
        yes->Move(client.right - 75, client.bottom - 30, kButtonWidth, kButtonHeight, TRUE);
    if (CKtButton* no = m_pUIManager->FindControl(IDC_NO, CTRLKIND_TEXTBUTTON))
        no->Move(client.right - 150, client.bottom - 30, kButtonWidth, kButtonHeight, TRUE);
}

BOOL CKtMessageDlg::OnInitDialog() {
    CKtDialogBase::OnInitDialog();

    CRect client;
    GetClientRect(&client);
    int width = client.Width();
    // 256 characters keep the normal width, 257 add 120 pixels. This comes before measuring
    // because the width decides where the lines wrap.
    if (m_strMessage.GetLength() >= kLongMessage) width += kWiderBy;
    // The tall first size gives the measuring box room: its height is the client height less 100,
    // and text is measured only within that box.
    SetWindowPos(nullptr, 0, 0, width, kFirstHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    if (!m_strMessage.IsEmpty()) {
        GetClientRect(&client);
        const RectF box(10, 40, static_cast<REAL>(client.Width() - 20), static_cast<REAL>(client.Height() - 100));
        const int height = MeasureMessage(m_hWnd, m_strMessage, box);
        // The extra 100 covers the 40 pixels above the message and the button row below it: a text
        // 60 high gives a window 160 high. Centring has to follow, since it depends on the final
        // size.
        SetWindowPos(nullptr, 0, 0, width, height + 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CenterWindow();
        GetClientRect(&client);
        if (CKtButton* message = m_pUIManager ? m_pUIManager->FindControl(IDC_MESSAGE, CTRLKIND_STATIC) : nullptr) {
            message->SetText(m_strMessage.GetString(), FALSE);
            message->Move(10, 40, client.Width() - 20, height, FALSE);
        }
    }

    SetWindowText(m_strTitle);

    // A button that is not found is skipped, so the cases below may name any identifier.
    auto show = [this](int id, BOOL visible) {
        if (CKtButton* b = m_pUIManager ? m_pUIManager->FindControl(id, CTRLKIND_TEXTBUTTON) : nullptr)
            b->Show(visible, FALSE);
    };
    if (m_nType == TypeYesNo) {
        show(IDOK, FALSE);
        show(IDCANCEL, FALSE);
    } else if (m_nType == TypeOKCancel) {
        show(IDC_YES, FALSE);
        show(IDC_NO, FALSE);
    } else {
        // Any type other than the two above, TypeOK included, leaves OK as the only one of the
        // four not hidden.
        show(IDCANCEL, FALSE);
        show(IDC_YES, FALSE);
        show(IDC_NO, FALSE);
    }
    return TRUE;
}

void CKtMessageDlg::OnYes() {
    CKtDialogBase::OnOK();
    // Stored after the base call, so ResultYes stands even if OnOK sets a result of its own; OnNo
    // keeps the same order.
    m_nResult = ResultYes;
}

void CKtMessageDlg::OnNo() {
    CKtDialogBase::OnCancel();
    m_nResult = ResultNo;
}

// Blocks until the dialog closes. The dialog gets no parent, and a null message is shown as empty
// text.
int ShowMessage(LPCWSTR lpszMessage, int nType) {
    CKtMessageDlg dlg(lpszMessage, nType, nullptr);
    dlg.DoModal();
    return dlg.GetResult();
}

int ShowMessage(LPCWSTR lpszMessage) { return ShowMessage(lpszMessage, CKtMessageDlg::TypeOK); }
