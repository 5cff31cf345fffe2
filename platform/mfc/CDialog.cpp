/*
 * Creates dialogs from registered templates and runs them modally or modeless. DoModal and Create
 * both use CreateFromTemplate, which makes the window hidden, sends WM_INITDIALOG, and only then
 * sets the focus and shows it. OnInitDialog may already call EndDialog, so the result and the
 * early-end flag are reset before the window is created.
 */
#include "CDialog.h"

#include "CWinApp.h"

namespace {

const wchar_t kDialogClass[] = L"KtAfxDialog";

void EnsureDialogClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSEXW wc;
    wc.style = CS_DBLCLKS;  // as the system's dialog class: dialogs get double-clicks
    wc.lpfnWndProc = &::DefDlgProcW;
    wc.lpszClassName = kDialogClass;
    ::RegisterClassExW(&wc);
    done = true;
}

bool IsDialogInput(UINT message) {
    // Messages outside these two ranges, such as WM_PAINT, skip the dialog keyboard handling in
    // PreTranslateMessage.
    return (message >= WM_KEYDOWN && message <= 0x0109) || (message >= WM_MOUSEMOVE && message <= 0x020E);
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

HWND CDialog::ModalOwner() const {
    HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!owner) {
        CWnd* main = AfxGetMainWnd();
        if (main && main != this) owner = main->GetSafeHwnd();
    }
    if (!owner || !::IsWindow(owner)) return nullptr;
    owner = ::GetAncestor(owner, GA_ROOT);
    HWND active = ::GetActiveWindow();
    // If dialog A, owned by the main window, is active and B is opened with the main window as
    // parent, both share a root owner, so B is owned by A.
    if (active && active != owner && active != m_hWnd && ::GetAncestor(active, GA_ROOTOWNER) == ::GetAncestor(owner, GA_ROOTOWNER))
        owner = active;
    return owner;
}

BOOL CDialog::CreateFromTemplate(const DialogTemplate& t, HWND owner) {
    EnsureDialogClass();
    // At the template's origin (0, 0), relative to the owner's client area.
    POINT origin{0, 0};
    if (owner) ::ClientToScreen(owner, &origin);
    // WS_VISIBLE is held back so that the window does not appear before OnInitDialog has run. The
    // template's size is in dialog units and is scaled to pixels.
    if (!CreateEx(t.exStyle, kDialogClass, t.caption, t.style & ~WS_VISIBLE, origin.x, origin.y,
                  t.cx * kDialogUnitPixelsX, t.cy * kDialogUnitPixelsY, owner, nullptr))
        return FALSE;
    HWND first = ::GetNextDlgTabItem(m_hWnd, nullptr, FALSE);
    // The result is what OnInitDialog returns: TRUE gives the focus to the first tab stop, FALSE
    // leaves it where the handler put it.
    const LRESULT setFocus = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    if (!m_hWnd) return FALSE;  // destroyed during initialisation
    if (setFocus && first && ::IsWindow(first)) ::SetFocus(first);
    if ((t.style & WS_VISIBLE) && !m_bEndedEarly) ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    const std::optional<DialogTemplate> t = FindDialogTemplate(m_nIDTemplate);
    // A dialog object that already has a window cannot be run a second time.
    if (!t || m_hWnd) return -1;
    m_nModalResult = -1;
    m_bEndedEarly = false;
    // Must be set before creation: EndDialog called from OnInitDialog finds no loop yet and uses
    // this flag to record the early end.
    m_bModal = true;
    INT_PTR result = -1;
    if (CreateFromTemplate(*t, ModalOwner())) {
        if (m_bEndedEarly) {
            result = m_nModalResult;
        } else {
            // A modal dialog is shown even if its template lacks WS_VISIBLE.
            if (!IsWindowVisible()) ShowWindow(SW_SHOWNORMAL);
            result = ::RunModalLoop(m_hWnd, [](MSG& msg) { return AfxPreTranslateMessage(&msg) != FALSE; });
        }
        // The handle may be gone already if the window was destroyed while the loop ran.
        if (m_hWnd) {
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            DestroyWindow();
        }
    }
    m_bModal = false;
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    const std::optional<DialogTemplate> t = FindDialogTemplate(nIDTemplate);
    if (!t || m_hWnd) return FALSE;
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    m_bEndedEarly = false;
    HWND owner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    // Without a parent the dialog has no owner; the fallback to the main window applies to DoModal
    // only.
    return CreateFromTemplate(*t, owner ? ::GetAncestor(owner, GA_ROOT) : nullptr);
}

void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    // The loop is tested first because m_bModal is also true while it runs.
    if (m_hWnd && ::InModalLoop(m_hWnd)) {
        ::EndModalLoop(m_hWnd, nResult);
    } else if (m_bModal) {
        m_bEndedEarly = true;  // before the loop started: it never will
    } else if (m_hWnd) {
        ShowWindow(SW_HIDE);  // modeless: hidden; its owner destroys it
    }
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    // The default processing comes first, so OnInitDialog runs after it and supplies the result.
    Default();
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    if (!m_hWnd || !IsDialogInput(pMsg->message)) return FALSE;
    return ::IsDialogMessageW(m_hWnd, pMsg);
}
