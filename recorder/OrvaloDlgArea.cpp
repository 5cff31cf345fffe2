// Choosing the capture rectangle by dragging over the frozen screen.

#include "OrvaloDlg.h"

// Not built yet: the button does nothing.
void COrvaloDlg::OnManualArea() {}
