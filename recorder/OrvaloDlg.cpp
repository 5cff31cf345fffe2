#include "OrvaloDlg.h"

#include "ColorScheme.h"
#include "OrvaloApp.h"

BEGIN_MESSAGE_MAP(COrvaloDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

COrvaloDlg::COrvaloDlg(CWnd* pParent) : CDialog(IDD_ORVALO_DIALOG, pParent) {}

BOOL COrvaloDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    MoveWindow(0, 0, kWidth, kHeight);
    CenterWindow();
    ModifyStyle(0, WS_SYSMENU);
    SetWindowText(kOrvaloTitle);
    return TRUE;
}

BOOL COrvaloDlg::OnEraseBkgnd(CDC*) { return TRUE; }  // everything is drawn in OnPaint

void COrvaloDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, clrDlgBK);
}
