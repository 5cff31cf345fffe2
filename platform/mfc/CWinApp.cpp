/*
 * Registers the first application object built as the global one and drives it: the command line
 * is stored, initialisation runs, then messages are fetched until WM_QUIT or an error. Each
 * message is offered to PreTranslateMessage before it is translated and dispatched. Failed
 * initialisation and a finished loop both end in ExitInstance.
 */
#include "CWinApp.h"

#include "CWnd.h"
#include "Message.h"

namespace {
CWinApp* g_app = nullptr;
}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

CWinApp::CWinApp(LPCWSTR lpszAppName) : m_pszAppName(lpszAppName) {
    if (!g_app) g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

void CWinApp::SetCommandLine(int argc, char** argv) {
    m_argv.assign(argv, argv + (argc > 0 ? argc : 0));
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    m_lpCmdLine = CString::FromAnsi(line);
    if (m_pszAppName.IsEmpty() && argc > 0) {
        CString exe = CString::FromAnsi(argv[0]);
        // With no separator ReverseFind gives -1, so Mid(0) keeps the whole name; "/bin/tool"
        // gives 4 + 1 = 5, hence "tool".
        m_pszAppName = exe.Mid(exe.ReverseFind(L'/') + 1);
    }
}

int CWinApp::Run() {
    for (;;) {
        const BOOL got = ::GetMessageW(&m_msgCur, nullptr, 0, 0);
        // GetMessageW returns -1 on error; without that test the loop would dispatch a message
        // that was not fetched.
        if (got == 0 || got == -1) break;
        if (!PreTranslateMessage(&m_msgCur)) {
            ::TranslateMessage(&m_msgCur);
            ::DispatchMessageW(&m_msgCur);
        }
    }
    return ExitInstance();
}

int CWinApp::ExitInstance() { return m_msgCur.message == WM_QUIT ? static_cast<int>(m_msgCur.wParam) : 0; }

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) { return AfxWalkPreTranslateTree(pMsg); }

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app) return -1;
    app->SetCommandLine(argc, argv);
    if (!app->InitApplication() || !app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd()) app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

void AfxEnableControlContainer() {}

BOOL AfxOleInit() { return TRUE; }
