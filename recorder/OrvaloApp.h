#pragma once
// The recorder's application object: one running recorder per user
// session, the drawing layer and colour scheme started, and the main window
// run modally. The program ends when the main window closes.

#include "mfc/Mfc.h"

// Name of the single-instance lock, held from start to exit.
inline const wchar_t kOrvaloMutexName[] = L"{A54EFEE8-6DB0-4605-82C2-BF7A17F537D4}";
// Title of the main window: what a second start looks for.
inline const wchar_t kOrvaloTitle[] = L"Orvalo";

// The single-instance lock of this process (null in a second instance and
// after exit).
extern HANDLE g_hOrvaloMutex;

class COrvaloApp : public CWinApp {
public:
    COrvaloApp();

    // The whole run of the program; always FALSE (no loop of its own).
    BOOL InitInstance() override;
    // Releases what InitInstance acquired.
    int ExitInstance() override;

private:
    ULONG_PTR m_gdiplusToken = 0;
};

extern COrvaloApp theApp;
