// Leaving the recorder: "Exit", the close button and Esc.

#include "OrvaloDlg.h"

void COrvaloDlg::OnCancel() {
    // A recording or preview still running is finished first, so its file is complete.
    if (m_nCaptureState != CAPTURE_IDLE) OnStop();
    CKtDialogBase::OnCancel();
}
