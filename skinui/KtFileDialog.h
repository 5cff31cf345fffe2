#pragma once
// The file open and save-as dialogs, as skinned dialogs of our own (no
// desktop program is needed): a "Look in" line with the current folder and
// an "Up" button, the folder list (folders first, then the files that
// match the chosen filter), a file name field, the filter combo box, and
// OK ("Open" or "Save") and Cancel.
//
//     CKtFileDialog dlg(FALSE, nullptr, nullptr, OFN_PATHMUSTEXIST,
//                       L"Video (*.avi)|*.avi|", this);
//     if (dlg.DoModal() == IDOK) path = dlg.GetPathName();
//
// The filter is written as the class library writes it: pairs of a name
// and patterns separated by "|" ("Images|*.png;*.jpg|"); patterns match
// without regard to case. A name typed into the field is taken relative to
// the folder shown; "~/" is the home folder; a folder name opens it.
//
// Flags: OFN_PATHMUSTEXIST (the folder of the file must exist; always
// checked, since nothing could be opened or written otherwise),
// OFN_FILEMUSTEXIST (open dialogs only: the file must exist; a save
// dialog always accepts a new name), OFN_OVERWRITEPROMPT (save dialogs:
// ask before naming an existing file). Other flags are accepted and
// ignored. UI thread only.

#include "KtDialogBase.h"

#include <vector>

class CKtComboBox;
class CKtEdit;
class CKtFileList;

enum : DWORD {
    OFN_READONLY = 0x00000001,
    OFN_OVERWRITEPROMPT = 0x00000002,
    OFN_HIDEREADONLY = 0x00000004,
    OFN_NOCHANGEDIR = 0x00000008,
    OFN_PATHMUSTEXIST = 0x00000800,
    OFN_FILEMUSTEXIST = 0x00001000,
};

class CKtFileDialog : public CKtDialogBase {
public:
    // Control identifiers inside the dialog.
    enum : int {
        IDC_LOOKIN_LABEL = 1101,
        IDC_FOLDER = 1102,
        IDC_UP = 1103,
        IDC_LIST = 1104,
        IDC_NAME_LABEL = 1105,
        IDC_NAME = 1106,
        IDC_TYPE_LABEL = 1107,
        IDC_TYPE = 1108,
    };
    enum : int { Width = 480, Height = 380 };

    // `bVistaStyle` and `dwSize` are accepted for the callers' sake.
    CKtFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt = nullptr, LPCWSTR lpszFileName = nullptr,
                  DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR lpszFilter = nullptr,
                  CWnd* pParentWnd = nullptr, DWORD dwSize = 0, BOOL bVistaStyle = TRUE);
    ~CKtFileDialog() override;

    // The chosen file's full path (after OK).
    CString GetPathName() const { return m_strPathName; }
    // The part after the last "/".
    CString GetFileName() const;
    // The extension without the dot ("" when none).
    CString GetFileExt() const;
    // The folder the dialog shows (also while it runs).
    CString GetFolderPath() const { return m_strFolder; }
    // The folder to start in, instead of the one of the file name or home.
    void SetInitialFolder(LPCWSTR folder) { m_strInitialFolder = folder ? folder : L""; }
    DWORD GetFlags() const { return m_dwFlags; }
    BOOL IsOpenDialog() const { return m_bOpen; }

    // A filter in pipe syntax as (name, patterns) pairs.
    static std::vector<std::pair<CString, CString>> ParseFilter(LPCWSTR filter);
    // Whether a file name matches any of the ";"-separated patterns (case ignored).
    static BOOL MatchesPatterns(const CString& name, const CString& patterns);

    // Shows `folder` (an absolute path) in the list; FALSE when it cannot be read.
    BOOL ShowFolder(const CString& folder);
    // The full path a text typed into the name field stands for.
    CString ResolveTyped(const CString& typed) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnInitDialog() override;
    void CreateControls() override;
    void LayoutControls() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnComboSelChange(WPARAM wParam, LPARAM lParam) override;

    // A message dialog owned by this one; its result.
    int Tell(const CString& text, int type);
    void GoUp();
    void OpenSelected();
    CKtFileList* List() const;
    CKtEdit* NameField() const;
    CKtComboBox* TypeCombo() const;

    BOOL m_bOpen;
    CString m_strDefExt;
    CString m_strFileName;
    DWORD m_dwFlags;
    std::vector<std::pair<CString, CString>> m_filters;
    int m_nFilter = 0;
    CString m_strInitialFolder;
    CString m_strFolder;  // shown now, no trailing "/" (except the root)
    CString m_strPathName;
};
