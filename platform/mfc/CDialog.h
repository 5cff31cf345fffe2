#pragma once
// A dialog built from a registered template (see DialogTemplate.h), modal
// (DoModal) or modeless (Create); an id nobody registered fails both.
//
//     class CMyDlg : public CDialog {
//     public:
//         CMyDlg(CWnd* parent) : CDialog(IDD_MYDIALOG, parent) {}
//     protected:
//         BOOL OnInitDialog() override;   // call CDialog::OnInitDialog() first
//         void OnOK() override;           // ends with IDOK unless replaced
//         afx_msg void OnStart();
//         DECLARE_MESSAGE_MAP()
//     };
//     BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//         ON_COMMAND(49, OnStart)
//     END_MESSAGE_MAP()
//
//     CMyDlg dlg(this);
//     INT_PTR result = dlg.DoModal();     // IDOK, IDCANCEL, or EndDialog's value
//
// DoModal creates the window (WM_INITDIALOG -> OnInitDialog), shows it,
// disables the owner and runs a nested message loop until EndDialog; then
// it re-enables the owner, destroys the window and returns the result.
// Keyboard handling is the standard dialog one: Enter sends IDOK, Esc
// IDCANCEL, Tab moves between WS_TABSTOP children; WM_CLOSE (the window
// manager's close) becomes IDCANCEL. IDOK and IDCANCEL commands reach
// OnOK / OnCancel unless the derived map handles them.

#include "CWnd.h"
#include "DialogTemplate.h"

using INT_PTR = intptr_t;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Runs the dialog modally; -1 when the template is unknown or the window
    // could not be created (or was destroyed without EndDialog).
    virtual INT_PTR DoModal();
    // Creates the dialog modeless; shown when its template says WS_VISIBLE.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Ends the modal loop with `nResult` (also when called from OnInitDialog,
    // in which case the dialog is never shown).
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // The owner a modal dialog disables: the parent given, else the
    // application's main window; a popup that is active on top of that
    // owner is used instead, so nested dialogs stack.
    HWND ModalOwner() const;
    BOOL CreateFromTemplate(const DialogTemplate& t, HWND owner);

    int m_nModalResult = -1;
    bool m_bEndedEarly = false;
};
