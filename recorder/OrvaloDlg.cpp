#include "OrvaloDlg.h"

#include "KtButton.h"
#include "OrvaloApp.h"

COrvaloDlg::COrvaloDlg(CWnd* pParent) : CKtDialogBase(IDD_ORVALO_DIALOG, pParent) {}

BOOL COrvaloDlg::OnInitDialog() {
    CKtDialogBase::OnInitDialog();
    MoveWindow(0, 0, kWidth, kHeight);
    CenterWindow();
    ModifyStyle(0, WS_SYSMENU);
    SetWindowText(kOrvaloTitle);
    return TRUE;
}

void COrvaloDlg::CreateControls() {
    CKtDialogBase::CreateControls();
    // The main window has no OK and Cancel buttons.
    if (CKtButton* ok = m_pUIManager->FindControl(IDOK, CTRLKIND_TEXTBUTTON)) ok->Show(FALSE, FALSE);
    if (CKtButton* cancel = m_pUIManager->FindControl(IDCANCEL, CTRLKIND_TEXTBUTTON)) cancel->Show(FALSE, FALSE);
}

void COrvaloDlg::LayoutControls() {
    CKtDialogBase::LayoutControls();
    if (!m_pUIManager) return;
    CRect client;
    GetClientRect(&client);
    if (CKtButton* close = m_pUIManager->FindControl(IDC_KTCLOSE, CTRLKIND_BUTTON))
        close->Move(client.Width() - 22, 7, 16, 16, TRUE);
}
