// The tray icon and its menu, the global F12 / F11 hot keys and the blinking
// recording indicators of the main window. The recording steps call these
// at fixed points; each is empty until the tray and hot keys are built.

#include "OrvaloDlg.h"

void COrvaloDlg::InitTray() {}

void COrvaloDlg::OnRecordIndicatorsStart() {}

void COrvaloDlg::OnPreviewIndicatorsStart() {}

void COrvaloDlg::OnPausedIndicators() {}

void COrvaloDlg::OnResumedIndicators() {}

void COrvaloDlg::OnStopIndicators(BOOL) {}

void COrvaloDlg::OnBlinkTimer() {}

void COrvaloDlg::DestroyTray() {}
