/*
 * Runs the file open and save-as dialogs on top of the skinned dialog base. ShowFolder is the one
 * place that changes the folder shown: start-up, the Up button, the list, the filter box and typed
 * folder names all go through it. ResolveTyped turns a typed or listed name into a full path
 * relative to that folder, so the folder must be set first. A file chosen by double click is put
 * into the name field and then takes the same route through OnOK as a typed one. Only OnOK sets
 * the resulting path, after its checks have passed.
 */
#include "KtFileDialog.h"

#include "KtComboBox.h"
#include "KtEdit.h"
#include "KtFileList.h"
#include "KtMessageDlg.h"
#include "KtStatic.h"
#include "KtTextButton.h"

#include "mfc/CaseFold.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr UINT IDD_KTFILEDIALOG = 9201;

// Called from the constructor's initializer list, so the template is registered before the base is
// given its id. The static local makes the registration happen once, however many dialogs are
// built.
UINT FileDialogTemplate() {
    static const bool done = [] {
        DialogTemplate t;
        t.id = IDD_KTFILEDIALOG;
        t.style = WS_POPUP | DS_SETFONT;
        t.cx = CKtFileDialog::Width / kDialogUnitPixelsX;
        t.cy = CKtFileDialog::Height / kDialogUnitPixelsY;
        RegisterDialogTemplate(t);
        return true;
    }();
    (void)done;
    return IDD_KTFILEDIALOG;
}

fs::path ToPath(const CString& s) { return fs::path(s.ToAnsi()); }
CString FromPath(const fs::path& p) { return CString(p.string()); }

CString HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return CString(home);
    return CString(L"/");
}

// The error code overload does not throw when the working folder cannot be read, for instance
// because it was deleted; the home folder stands in.
CString CurrentFolder() {
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    return ec ? HomeFolder() : FromPath(cwd);
}

// Folded for comparison.
wchar_t Fold(wchar_t c) { return static_cast<wchar_t>(afx::SimpleCaseFold(static_cast<char32_t>(c))); }

// "*" and "?" wildcards, case ignored.
bool Wildcard(const wchar_t* p, const wchar_t* s) {
    // Only the last "*" is remembered: on a mismatch it takes one more character and matching
    // resumes after it. With "*.avi" and "a.b.avi", the first "." matches but "b" fails against
    // "a", so the star grows until ".avi" meets the end of the name.
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*s) {
        if (*p == L'*') {
            star = ++p;
            resume = s;
        } else if (*p && (*p == L'?' || Fold(*p) == Fold(*s))) {
            ++p;
            ++s;
        } else if (star) {
            p = star;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*p == L'*') ++p;
    // The name is used up here, so what is left of the pattern must have been stars only: "a?"
    // does not match "a".
    return *p == 0;
}

CString Trimmed(CString s) {
    int start = 0;
    int end = s.GetLength();
    while (start < end && (s[start] == L' ' || s[start] == L'\t')) ++start;
    while (end > start && (s[end - 1] == L' ' || s[end - 1] == L'\t')) --end;
    return s.Mid(start, end - start);
}

// A path that cannot be examined counts as no folder, since the error is dropped and the result is
// then false.
bool IsFolder(const CString& path) {
    std::error_code ec;
    return fs::is_directory(ToPath(path), ec);
}

bool Exists(const CString& path) {
    std::error_code ec;
    return fs::exists(ToPath(path), ec);
}

}  // namespace

CKtFileDialog::CKtFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                             LPCWSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : CKtDialogBase(FileDialogTemplate(), pParentWnd),
      m_bOpen(bOpenFileDialog),
      m_strDefExt(lpszDefExt ? lpszDefExt : L""),
      m_strFileName(lpszFileName ? lpszFileName : L""),
      m_dwFlags(dwFlags),
      m_filters(ParseFilter(lpszFilter)) {
    // The dot is dropped because OnOK adds its own, so ".avi" and "avi" give the same result.
    if (m_strDefExt.GetLength() > 0 && m_strDefExt[0] == L'.') m_strDefExt = m_strDefExt.Mid(1);
}

CKtFileDialog::~CKtFileDialog() = default;

// ---- filters ----

std::vector<std::pair<CString, CString>> CKtFileDialog::ParseFilter(LPCWSTR filter) {
    std::vector<std::pair<CString, CString>> out;
    if (!filter) return out;
    std::vector<CString> parts;
    CString current;
    for (const wchar_t* p = filter; *p; ++p) {
        if (*p == L'|') {
            parts.push_back(current);
            current.Empty();
        } else {
            current += *p;
        }
    }
    // A last part without a closing "|" still counts.
    if (!current.IsEmpty()) parts.push_back(current);
    // Parts are taken in twos and a name left without patterns is dropped: "A|*.a|B" gives the one
    // pair A and *.a.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].IsEmpty() || !parts[i + 1].IsEmpty()) out.emplace_back(parts[i], parts[i + 1]);
    return out;
}

BOOL CKtFileDialog::MatchesPatterns(const CString& name, const CString& patterns) {
    int start = 0;
    // For "*.png;*.jpg" (11 characters) the pieces start at 0 and 6; the next start, 12, is past
    // the end and stops the loop. Empty pieces match nothing.
    while (start <= patterns.GetLength()) {
        int semi = patterns.Find(L';', start);
        if (semi < 0) semi = patterns.GetLength();
        CString pattern = Trimmed(patterns.Mid(start, semi - start));
        // Taken literally, "*.*" would leave out names without a dot.
        if (pattern == L"*.*") pattern = L"*";
        if (!pattern.IsEmpty() && Wildcard(pattern.GetString(), name.GetString())) return TRUE;
        start = semi + 1;
    }
    return FALSE;
}

// ---- paths ----

CString CKtFileDialog::GetFileName() const {
    const int slash = m_strPathName.ReverseFind(L'/');
    return slash < 0 ? m_strPathName : m_strPathName.Mid(slash + 1);
}

CString CKtFileDialog::GetFileExt() const {
    // Searching the bare name keeps a dot in a folder name from counting: "/a.b/clip" has no
    // extension, and "x.tar.gz" gives "gz".
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CKtFileDialog::ResolveTyped(const CString& typed) const {
    CString text = Trimmed(typed);
    fs::path p;
    if (text == L"~") {
        p = ToPath(HomeFolder());
    } else if (text.GetLength() >= 2 && text[0] == L'~' && text[1] == L'/') {
        p = ToPath(HomeFolder()) / ToPath(text.Mid(2));
    } else if (text.GetLength() > 0 && text[0] == L'/') {
        p = ToPath(text);
    } else {
        p = ToPath(m_strFolder) / ToPath(text);
    }
    // Normalizing works on the text alone and does not touch the disk, so the path need not exist.
    // In "/home/u", the text "../x/" becomes "/home/x/", and the loop below then drops the slash.
    CString out = FromPath(p.lexically_normal());
    // A folder typed with a trailing "/" keeps none (except the root).
    while (out.GetLength() > 1 && out[out.GetLength() - 1] == L'/') out = out.Left(out.GetLength() - 1);
    return out;
}

BOOL CKtFileDialog::ShowFolder(const CString& folder) {
    std::error_code ec;
    fs::directory_iterator it(ToPath(folder), fs::directory_options::skip_permission_denied, ec);
    // Nothing has been changed yet, so after a failure the previous folder and its list stay in
    // place.
    if (ec) return FALSE;
    // An index without a filter shows all files; this covers the "All files" entry that
    // CreateControls adds when there are no filters.
    const CString patterns = m_nFilter >= 0 && m_nFilter < static_cast<int>(m_filters.size())
                                 ? m_filters[static_cast<size_t>(m_nFilter)].second
                                 : CString(L"*");
    std::vector<CKtFileList::Entry> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const CString name = FromPath(it->path().filename());
        if (name.IsEmpty() || name[0] == L'.') continue;  // hidden
        // A separate error code keeps one unreadable entry, such as a broken link, from ending the
        // loop; it is then treated as a file.
        std::error_code kind;
        const bool folderEntry = it->is_directory(kind);
        // Folders skip the filter, or there would be no way to browse into them.
        if (!folderEntry && !MatchesPatterns(name, patterns)) continue;
        CKtFileList::Entry e;
        e.name = name;
        e.folder = folderEntry ? TRUE : FALSE;
        entries.push_back(e);
    }
    m_strFolder = folder;
    if (CKtFileList* list = List()) {
        list->SetEntries(std::move(entries));
        list->Draw(nullptr, nullptr);
    }
    if (m_pUIManager)
        if (CKtButton* label = m_pUIManager->FindControl(IDC_FOLDER, CTRLKIND_STATIC)) label->SetText(m_strFolder, TRUE);
    return TRUE;
}

// ---- building ----

CKtFileList* CKtFileDialog::List() const {
    // The cast relies on CreateControls having registered this very class under the id and kind;
    // the same holds for the two lookups below.
    return m_pUIManager ? static_cast<CKtFileList*>(m_pUIManager->FindControl(IDC_LIST, CTRLKIND_BUTTON)) : nullptr;
}

CKtEdit* CKtFileDialog::NameField() const {
    return m_pUIManager ? static_cast<CKtEdit*>(m_pUIManager->FindControl(IDC_NAME, CTRLKIND_EDIT)) : nullptr;
}

CKtComboBox* CKtFileDialog::TypeCombo() const {
    return m_pUIManager ? static_cast<CKtComboBox*>(m_pUIManager->FindControl(IDC_TYPE, CTRLKIND_COMBOBOX))
                        : nullptr;
}

void CKtFileDialog::CreateControls() {
    // Must come first: the manager is used right after it, and the OK button renamed at the end is
    // not made here.
    CKtDialogBase::CreateControls();
    CKtUIManager& ui = *m_pUIManager;
    auto label = [&ui](int id, const wchar_t* text) {
        auto* s = new CKtStatic();
        ui.AddControl(id, s, CTRLKIND_STATIC);
        s->SetText(text, FALSE);
        return s;
    };
    label(IDC_LOOKIN_LABEL, L"Look in:");
    label(IDC_FOLDER, L"");
    auto* up = new CKtTextButton();
    ui.AddControl(IDC_UP, up, CTRLKIND_TEXTBUTTON);
    up->SetFontId(2);
    up->SetText(L"Up", FALSE);
    up->SetTooltip(L"Parent folder");
    auto* list = new CKtFileList();
    ui.AddControl(IDC_LIST, list, CTRLKIND_BUTTON);
    list->SetFontId(3);
    label(IDC_NAME_LABEL, L"File name:");
    auto* name = new CKtEdit();
    // Has to precede AddControl, which calls Create. A persistent field has its window from then
    // on, and OnInitDialog needs that window to give it the focus.
    name->SetEditOnFocus(FALSE);
    ui.AddControl(IDC_NAME, name, CTRLKIND_EDIT);
    label(IDC_TYPE_LABEL, L"Files of type:");
    auto* type = new CKtComboBox();
    ui.AddControl(IDC_TYPE, type, CTRLKIND_COMBOBOX);
    // Added in the order of m_filters, because the index chosen in the box is used directly as an
    // index into it.
    for (const auto& f : m_filters) type->AddString(f.first);
    if (m_filters.empty()) type->AddString(L"All files");
    if (CKtButton* ok = ui.FindControl(IDOK, CTRLKIND_TEXTBUTTON)) ok->SetText(m_bOpen ? L"Open" : L"Save", FALSE);
}

void CKtFileDialog::LayoutControls() {
    CKtDialogBase::LayoutControls();
    if (!m_pUIManager) return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    CKtUIManager& ui = *m_pUIManager;
    auto place = [&ui](int id, UINT kind, int x, int y, int cw, int ch) {
        if (CKtButton* c = ui.FindControl(id, kind)) c->Move(x, y, cw, ch, TRUE);
    };
    // For a client area of 480 by 380 the list spans y 66 to 270, the name field starts at 278 and
    // the type box ends at 330, leaving 50 pixels below. Extra width and height go to the list,
    // while the lower rows keep their distance from the bottom.
    place(IDC_LOOKIN_LABEL, CTRLKIND_STATIC, 10, 42, 75, 20);
    place(IDC_FOLDER, CTRLKIND_STATIC, 90, 42, w - 175, 20);
    place(IDC_UP, CTRLKIND_TEXTBUTTON, w - 75, 38, 65, 22);
    place(IDC_LIST, CTRLKIND_BUTTON, 10, 66, w - 20, h - 176);
    place(IDC_NAME_LABEL, CTRLKIND_STATIC, 10, h - 100, 80, 20);
    place(IDC_NAME, CTRLKIND_EDIT, 100, h - 102, w - 110, 22);
    place(IDC_TYPE_LABEL, CTRLKIND_STATIC, 10, h - 70, 90, 20);
    place(IDC_TYPE, CTRLKIND_COMBOBOX, 100, h - 72, w - 110, 22);
}

BOOL CKtFileDialog::OnInitDialog() {
    CKtDialogBase::OnInitDialog();
    SetWindowText(m_bOpen ? L"Open" : L"Save As");
    CenterWindow();

    // The starting folder is the one set by the caller, else the one in the file name, else home.
    CString folder = m_strInitialFolder;
    CString name = m_strFileName;
    const int slash = m_strFileName.ReverseFind(L'/');
    if (slash >= 0) {
        name = m_strFileName.Mid(slash + 1);
        if (folder.IsEmpty()) {
            // ResolveTyped works from m_strFolder, so it is set first. With "/home/u" as current
            // folder, "clips/a.avi" starts in "/home/u/clips" with "a.avi" in the field.
            m_strFolder = CurrentFolder();
            folder = ResolveTyped(slash == 0 ? CString(L"/") : m_strFileName.Left(slash));
        }
    }
    if (folder.IsEmpty()) folder = HomeFolder();
    if (!IsFolder(folder)) folder = CurrentFolder();
    m_nFilter = 0;
    if (CKtComboBox* type = TypeCombo()) type->SetCurSel(0, FALSE);
    // A folder may exist and still be unreadable; the root is then shown instead.
    if (!ShowFolder(folder)) ShowFolder(CString(L"/"));
    if (CKtEdit* field = NameField()) field->SetText(name, FALSE);
    if (CKtEdit* field = NameField())
        if (HWND edit = field->GetEditWnd()) ::SetFocus(edit);
    return FALSE;  // the focus is set
}

// ---- commands ----

void CKtFileDialog::GoUp() {
    const fs::path current = ToPath(m_strFolder);
    const fs::path parent = current.parent_path();
    // The parent of "/" is "/" itself, so Up does nothing at the root.
    if (parent.empty() || parent == current) return;
    ShowFolder(FromPath(parent));
}

void CKtFileDialog::OpenSelected() {
    CKtFileList* list = List();
    const CKtFileList::Entry* e = list ? list->GetEntry(list->GetSel()) : nullptr;
    if (!e) return;
    if (e->folder) {
        ShowFolder(ResolveTyped(e->name));
        return;
    }
    if (CKtEdit* field = NameField()) field->SetText(e->name, TRUE);
    OnOK();
}

BOOL CKtFileDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(static_cast<uintptr_t>(wParam));
    const WORD code = HIWORD(static_cast<uintptr_t>(wParam));
    // Code 0 is a plain button click.
    if (id == IDC_UP && code == 0) {
        GoUp();
        return TRUE;
    }
    if (id == IDC_LIST) {
        if (code == CKtFileList::LBN_SELCHANGE) {
            CKtFileList* list = List();
            const CKtFileList::Entry* e = list ? list->GetEntry(list->GetSel()) : nullptr;
            // Selecting a folder leaves the field alone, so a name typed for saving survives
            // browsing.
            if (e && !e->folder)
                if (CKtEdit* field = NameField()) field->SetText(e->name, TRUE);
        } else if (code == CKtFileList::LBN_DBLCLK) {
            OpenSelected();
        } else if (code == CKtFileList::FileListUp) {
            GoUp();
        }
        return TRUE;
    }
    return CKtDialogBase::OnCommand(wParam, lParam);
}

LRESULT CKtFileDialog::OnComboSelChange(WPARAM, LPARAM lParam) {
    // `lParam` carries the new index; the same folder is then read again with the new patterns.
    m_nFilter = static_cast<int>(lParam);
    ShowFolder(m_strFolder);
    return 0;
}

BOOL CKtFileDialog::PreTranslateMessage(MSG* pMsg) {
    // While the folder list was clicked last, its keys go to it, whichever
    // window of the dialog has the keyboard focus (a dialog hands that to
    // a child).
    if (pMsg && pMsg->message == WM_KEYDOWN && m_pUIManager &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        if (CKtFileList* list = List())
            if (m_pUIManager->GetFocusControl() == list && list->OnKeyMessage(pMsg)) return TRUE;
    return CKtDialogBase::PreTranslateMessage(pMsg);
}

int CKtFileDialog::Tell(const CString& text, int type) {
    // Owned by this dialog, so that the focus comes back here afterwards.
    CKtMessageDlg message(text, type, this);
    message.DoModal();
    return message.GetResult();
}

// Each return before the base call leaves the dialog open, with m_strPathName untouched.
void CKtFileDialog::OnOK() {
    CString typed;
    if (CKtEdit* field = NameField()) field->GetText(typed);
    typed = Trimmed(typed);
    if (typed.IsEmpty()) {
        // OK on a selected folder opens it.
        CKtFileList* list = List();
        const CKtFileList::Entry* e = list ? list->GetEntry(list->GetSel()) : nullptr;
        if (e && e->folder) ShowFolder(ResolveTyped(e->name));
        return;
    }
    CString path = ResolveTyped(typed);
    // Tested before the default extension is added, so that a folder's name is not taken for a
    // file's.
    if (IsFolder(path)) {
        ShowFolder(path);
        // Left in place, the name would be looked up inside the folder just opened at the next OK.
        if (CKtEdit* field = NameField()) field->SetText(L"", TRUE);
        return;
    }
    const int slash = path.ReverseFind(L'/');
    // A file directly in the root, such as "/a", has its slash at 0, and Left(0) would give an
    // empty folder.
    const CString folder = slash <= 0 ? CString(L"/") : path.Left(slash);
    CString name = path.Mid(slash + 1);
    if (!IsFolder(folder)) {
        Tell(CString(L"The folder ") + folder + L" does not exist.", CKtMessageDlg::TypeOK);
        return;
    }
    // Done before the existence checks, so that they and the question about replacing concern the
    // final path. With "avi", "clip" becomes "clip.avi", while "clip.old" stays as typed.
    if (!m_strDefExt.IsEmpty() && name.Find(L'.') < 0) path += CString(L".") + m_strDefExt;
    const bool exists = Exists(path);
    if (m_bOpen && (m_dwFlags & OFN_FILEMUSTEXIST) && !exists) {
        Tell(path + L" was not found.", CKtMessageDlg::TypeOK);
        return;
    }
    // The question is asked only when the three tests before it hold; any answer but Yes goes back
    // to the dialog.
    if (!m_bOpen && (m_dwFlags & OFN_OVERWRITEPROMPT) && exists &&
        Tell(path + L" already exists. Do you want to replace it?", CKtMessageDlg::TypeYesNo) != CKtMessageDlg::ResultYes)
        return;
    m_strPathName = path;
    CKtDialogBase::OnOK();
}
