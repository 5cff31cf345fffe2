// The output file: choosing it with the save dialog, keeping its extension
// in step with the output format, and checking it before a recording.

#include "OrvaloDlg.h"

#include "KtComboBox.h"
#include "KtFileDialog.h"
#include "KtMessageDlg.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a path names on disk.
enum class PathKind { Missing, Folder, Other };

// stat follows symbolic links, so a link to a folder counts as Folder. Any failure of stat, a
// refused permission included, counts as Missing.
PathKind KindOf(const CString& path) {
    struct stat st {};
    if (::stat(path.ToAnsi().c_str(), &st) != 0) return PathKind::Missing;
    return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Other;
}

// An absolute path stands for a drive-letter path.
BOOL IsAbsolutePath(const CString& path) { return !path.IsEmpty() && path[0] == L'/'; }

}  // namespace

// HOME comes first, then the home folder of the user database. With neither, home stays empty and
// the result is "/new.avi".
CString COrvaloDlg::DefaultOutputFile() {
    CString home;
    if (const char* env = std::getenv("HOME"); env && *env) {
        home = CString(env);
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = CString(pw->pw_dir);
    }
    while (home.GetLength() > 1 && home[home.GetLength() - 1] == L'/') home = home.Left(home.GetLength() - 1);
    // The loop above keeps a lone "/", so it is emptied here; otherwise the result would be
    // "//new.avi". "/home/u/" has become "/home/u" and gives "/home/u/new.avi".
    if (home == L"/") home.Empty();
    return home + L"/new.avi";
}

// The visible state of the audio format list decides, not GetCaptureMode. Entry 1 is WMA in the
// order PopulateLists fills; any other selection gives ".wav".
CString COrvaloDlg::GetOutputExtension(CString* filter) {
    const wchar_t* ext = L".avi";
    const wchar_t* pattern = L"Video (*.avi)|*.avi|";
    CKtComboBox* audio = Combo(IDC_AUDIO_OUTPUT_FORMAT);
    if (audio && audio->IsVisible()) {
        if (audio->GetCurSel() == 1) {
            ext = L".wma";
            pattern = L"Audio (*.wma)|*.wma|";
        } else {
            ext = L".wav";
            pattern = L"Audio (*.wav)|*.wav|";
        }
    }
    if (filter) *filter = pattern;
    return ext;
}

BOOL COrvaloDlg::HasExtension(const CString& path, const CString& ext) {
    if (path.GetLength() < ext.GetLength()) return FALSE;
    return path.Right(ext.GetLength()).CompareNoCase(ext) == 0;
}

void COrvaloDlg::OnBrowseOutput() {
    CString filter;
    const CString ext = GetOutputExtension(&filter);
    CKtFileDialog dlg(FALSE, nullptr, nullptr, OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, filter, this);
    if (dlg.DoModal() != IDOK) return;
    CString path = dlg.GetPathName();
    // The extension is added, not exchanged as in AdjustOutputExtension: with ".avi", "clip.mp4"
    // becomes "clip.mp4.avi".
    if (!HasExtension(path, ext)) path += ext;
    if (CKtButton* output = Control(IDC_OUTPUT_FILE, CTRLKIND_EDIT)) output->SetText(path, TRUE);
}

void COrvaloDlg::AdjustOutputExtension() {
    CKtButton* output = Control(IDC_OUTPUT_FILE, CTRLKIND_EDIT);
    if (!output) return;
    CString path;
    output->GetText(path);
    if (!IsAbsolutePath(path)) return;
    const CString ext = GetOutputExtension();
    if (HasExtension(path, ext)) return;
    const int nameStart = path.ReverseFind(L'/') + 1;
    // The dot is searched in the file name alone, so a dot in a folder name is not taken for an
    // extension. For "/my.dir/clip.avi" and ".wav", nameStart is 8 and dot is 4, and Left(12)
    // gives "/my.dir/clip.wav".
    const int dot = path.Mid(nameStart).ReverseFind(L'.');
    if (dot >= 0)
        path = path.Left(nameStart + dot) + ext;
    else
        path += ext;
    output->SetText(path, TRUE);
}

BOOL COrvaloDlg::ValidateOutputFile() {
    CKtButton* output = Control(IDC_OUTPUT_FILE, CTRLKIND_EDIT);
    CString path;
    if (output) output->GetText(path);
    if (path.IsEmpty()) {
        ShowMessage(L"Please input a output file path!");
        return FALSE;
    }
    // A path ending in "/" or naming a folder would let the recording run
    // and keep nothing.
    if (!IsAbsolutePath(path) || path[path.GetLength() - 1] == L'/' || KindOf(path) == PathKind::Folder) {
        ShowMessage(L"Invalid output file path!");
        return FALSE;
    }
    const CString ext = GetOutputExtension();
    if (!HasExtension(path, ext)) {
        path += ext;
        // The completed path goes back into the edit because StartRecording reads it from there
        // again.
        if (output) output->SetText(path, TRUE);
    }
    // For "/clip.avi" ReverseFind gives 0; the minimum of 1 keeps "/" as the folder.
    const CString folder = path.Left(std::max(1, path.ReverseFind(L'/')));
    // The path is tested a second time because the added extension may have made it the name of an
    // existing folder.
    if (KindOf(path) == PathKind::Folder || KindOf(folder) != PathKind::Folder) {
        ShowMessage(L"Invalid output file path!");
        return FALSE;
    }
    if (::PathFileExistsW(path)) {
        if (ShowMessage(path + L" already exists,do you want to overwrite it?", 4) != 6) return FALSE;
    }
    return TRUE;
}
