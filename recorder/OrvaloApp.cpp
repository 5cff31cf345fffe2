#include "OrvaloApp.h"

#include "ColorScheme.h"
#include "OrvaloDlg.h"
#include "OrvaloResources.h"
#include "gdiplus/GdiPlus.h"

HANDLE g_hOrvaloMutex = nullptr;

COrvaloApp theApp;

// The program's resources are registered with the application object, at
// start-up, before InitInstance makes any window.
COrvaloApp::COrvaloApp() : CWinApp(L"Orvalo") { COrvaloResources::Register(); }

BOOL COrvaloApp::InitInstance() {
    // Another recorder runs: bring its window forward and end, silently.
    g_hOrvaloMutex = ::CreateMutexW(nullptr, TRUE, kOrvaloMutexName);
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        if (HWND other = ::FindWindowW(nullptr, kOrvaloTitle)) {
            ::ShowWindow(other, SW_RESTORE);
            ::SetForegroundWindow(other);
        }
        ::CloseHandle(g_hOrvaloMutex);
        g_hOrvaloMutex = nullptr;
        return FALSE;
    }

    AfxEnableControlContainer();

    Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);

    LoadColorScheme();

    {
        COrvaloDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
    }
    return FALSE;
}

int COrvaloApp::ExitInstance() {
    if (m_gdiplusToken) {
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        m_gdiplusToken = 0;
    }
    if (g_hOrvaloMutex) {
        ::CloseHandle(g_hOrvaloMutex);
        g_hOrvaloMutex = nullptr;
    }
    return CWinApp::ExitInstance();
}
