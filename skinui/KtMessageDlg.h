#pragma once
// The skinned message box: a CKtDialogBase captioned "Tips" with a wrapped
// message text and OK, OK and Cancel, or Yes and No. Its height follows the
// text; a message of 257 characters or more makes it 120 pixels wider.
//
//     if (ShowMessage(L"Overwrite the file?", 4) == 6) ...   // Yes
//
// Types and results: 0 (and any type other than 1 and 4) OK: 1, or 2 by
// the close button; 1 OK and Cancel: 1 or 2; 4 Yes and No: 6, 7, or 2 by
// the close button. UI thread only.

#include "KtDialogBase.h"

class CKtMessageDlg : public CKtDialogBase {
public:
    enum : int { IDC_MESSAGE = 48, IDC_YES = 6, IDC_NO = 7 };
    enum : int { TypeOK = 0, TypeOKCancel = 1, TypeYesNo = 4 };
    // Result codes beyond IDOK and IDCANCEL.
    enum : int { ResultYes = 6, ResultNo = 7 };

    CKtMessageDlg(LPCWSTR lpszMessage, int nType, CWnd* pParent = nullptr);

    const CString& GetTitle() const { return m_strTitle; }
    const CString& GetMessageText() const { return m_strMessage; }
    int GetType() const { return m_nType; }

protected:
    BOOL OnInitDialog() override;
    // The base's buttons, then the message static (48, font 6) and the
    // "Yes" (6) and "No" (7) text buttons (font 2).
    void CreateControls() override;
    // The base's layout; Yes and No take the places of OK and Cancel.
    void LayoutControls() override;

    afx_msg void OnYes();
    afx_msg void OnNo();
    DECLARE_MESSAGE_MAP()

    CString m_strTitle;
    CString m_strMessage;
    int m_nType = TypeOK;
};

// Runs a message dialog modally and returns its result (see above).
int ShowMessage(LPCWSTR lpszMessage, int nType);
// The same with type 0 (OK).
int ShowMessage(LPCWSTR lpszMessage);
