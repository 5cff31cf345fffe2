// Leaving the recorder: "Exit", the close button, the tray menu's "Exit" and
// Esc. A recording is stopped (after asking), the host editor's window is
// brought back and told where the last recording is, then the window fades
// out and the program ends.

#include "OrvaloDlg.h"

#include "KtHandoverFile.h"
#include "KtMessageDlg.h"

void COrvaloDlg::OnCancel() {
    // A close that arrives while one of the window's dialogs runs (the
    // window manager's close, a posted Exit) would end the program behind
    // the dialog's back: the dialog is answered first.
    if (IsModalDialogRunning()) return;

    // 1. Recording: ask first; anything but Yes keeps it going.
    if (IsChecked(IDC_RECORD, CTRLKIND_RADIO) &&
        (m_nCaptureState == CAPTURE_RUNNING || m_nCaptureState == CAPTURE_PAUSED) &&
        ShowMessage(L"Now recording, are you sure you want to exit now?", CKtMessageDlg::TypeYesNo) !=
            CKtMessageDlg::ResultYes)
        return;

    // 2. Stop, whatever the state, so the file is complete.
    OnStop();

    // 3 to 5. The host: brought back, and told about the last recording once
    // the hand-over file is complete.
    std::string error;
    if (CKtHandoverFile::HandOver(m_strLastOutputFile, CKtHandoverFile::Path(), &error) ==
        CKtHandoverFile::Result::WriteFailed)
        ShowMessage(CString(L"Cannot hand the recording over: ") + CString(error));

    // 6.
    CKtDialogBase::OnCancel();
}
