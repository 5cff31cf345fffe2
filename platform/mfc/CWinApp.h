#pragma once
// The application object: one global instance per program, derived from
// CWinApp. The program's main() calls AfxWinMain, which runs
// InitInstance; only when it returns TRUE is the message loop (Run) entered;
// ExitInstance runs in both cases and its result is the exit code.

#include "CCmdTarget.h"
#include "CString.h"
#include "Process.h"
#include "WinTypes.h"
#include "resources/Resources.h"

#include <string>
#include <vector>

class CWnd;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)

public:
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The window the application treats as its main window; cleared when
    // that object goes away.
    CWnd* m_pMainWnd = nullptr;
    CString m_pszAppName;
    // The command line after the program name, words joined by spaces.
    CString m_lpCmdLine;
    std::vector<std::string> m_argv;

    virtual BOOL InitApplication() { return TRUE; }
    virtual BOOL InitInstance() { return TRUE; }
    // The message loop: until WM_QUIT; returns ExitInstance().
    virtual int Run();
    // Returns the exit code: the WM_QUIT code when the loop ran, else 0.
    virtual int ExitInstance();
    // Called for each message of every loop (the application's own and the
    // modal ones) before dispatch. The default walks the windows'
    // PreTranslateMessage (AfxWalkPreTranslateTree).
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    void SetCommandLine(int argc, char** argv);

    // The registered icon `nIDResource` (a shared handle, see LoadIconW).
    HICON LoadIcon(UINT nIDResource) const {
        return ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(static_cast<int>(nIDResource)));
    }

protected:
    MSG m_msgCur;
};

// The program's instance handle: where its icons and cursors are loaded from.
inline HINSTANCE AfxGetInstanceHandle() { return ::GetModuleHandleW(nullptr); }
inline HINSTANCE AfxGetResourceHandle() { return ::GetModuleHandleW(nullptr); }

// The one application object, or null.
CWinApp* AfxGetApp();
// The application's main window, or null.
CWnd* AfxGetMainWnd();
// Runs the application object: call it from main().
int AfxWinMain(int argc, char** argv);

// Hosting outside controls and COM need nothing here: these succeed.
void AfxEnableControlContainer();
BOOL AfxOleInit();
