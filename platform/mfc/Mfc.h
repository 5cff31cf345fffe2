#pragma once
// The application framework in one include: strings, windows, dialogs,
// message maps, the application object and helpers.

#include "Windows.h"
#include "mfc/CDC.h"
#include "mfc/CDialog.h"
#include "mfc/CEdit.h"
#include "mfc/CObject.h"
#include "mfc/CPoint.h"
#include "mfc/CRect.h"
#include "mfc/CSize.h"
#include "mfc/CStatic.h"
#include "mfc/CString.h"
#include "mfc/CWaitCursor.h"
#include "mfc/CWinApp.h"
#include "mfc/CWnd.h"
#include "mfc/DialogTemplate.h"
#include "mfc/ProgramFolder.h"
