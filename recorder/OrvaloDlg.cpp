#include "OrvaloDlg.h"

#include "KtButton.h"
#include "OrvaloApp.h"

COrvaloDlg::COrvaloDlg(CWnd* pParent)
    : CKtDialogBase(IDD_ORVALO_DIALOG, pParent),
      m_hIcon(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kIconProgram))) {}

BEGIN_MESSAGE_MAP(COrvaloDlg, CKtDialogBase)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

BOOL COrvaloDlg::OnInitDialog() {
    CKtDialogBase::OnInitDialog();
    MoveWindow(0, 0, kWidth, kHeight);
    CenterWindow();
    ModifyStyle(0, WS_SYSMENU);
    SetWindowText(kOrvaloTitle);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    return TRUE;
}

void COrvaloDlg::OnPaint() {
    if (!IsIconic()) {
        CKtDialogBase::OnPaint();
        return;
    }
    // Minimised: the program icon centred in the client area.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int size = 32;
    ::DrawIcon(dc, (client.Width() - size + 1) / 2, (client.Height() - size + 1) / 2, m_hIcon);
}

HCURSOR COrvaloDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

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
