// The file and colour dialogs on the in-memory backend, driven by input
// from a script while they run modally.

#include "ComboTestHost.h"

#include "KtColorDialog.h"
#include "KtColorGrid.h"
#include "KtEdit.h"
#include "KtFileDialog.h"
#include "KtFileList.h"
#include "KtMessageDlg.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

using combotest::Host;
using combotest::Script;

namespace {

// Runs the dialogs against a small folder tree made anew for each test. DoModal blocks, so a test
// hands its input to a Script beforehand; the steps run while the dialog is open and store what
// they see in local variables, which are checked after DoModal has returned.
class CombosDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<Host>(600, 500, 50, 50);
        // The folders must come first, because ofstream does not create the missing folder for
        // "clips/old.avi". The names mix upper and lower case and include a dot file, so that
        // sorting, matching and hiding can all be checked.
        mkdir((dir / "clips").c_str(), 0755);
        mkdir((dir / "Archive").c_str(), 0755);
        for (const char* f : {"a.avi", "B.AVI", "notes.txt", ".hidden.avi", "clips/old.avi"})
            std::ofstream(dir / f) << "x";
    }
    void TearDown() override {
        // The owner window goes first; the pump then handles messages still waiting after that.
        host.reset();
        Host::Pump();
    }
    // The list is registered under the button kind, so it has to be looked up with that kind. The
    // static_cast does not check the type.
    static CKtFileList* ListOf(CKtFileDialog* dlg) {
        return static_cast<CKtFileList*>(dlg->GetUIManager()->FindControl(CKtFileDialog::IDC_LIST, CTRLKIND_BUTTON));
    }
    // Folders get a trailing slash, so one comparison checks names, order and kind together.
    static std::vector<std::wstring> Rows(CKtFileList* list) {
        std::vector<std::wstring> rows;
        for (int i = 0; i < list->GetCount(); ++i)
            rows.push_back(list->GetEntry(i)->name.str() + (list->GetEntry(i)->folder ? L"/" : L""));
        return rows;
    }
    // Types into the focused field and presses Enter, once the dialog runs.
    static Script::Step TypeAndEnter(const std::wstring& text) {
        // The step runs after this function has returned, so it keeps its own copy of the text. It
        // returns false as long as no file dialog is active and true once the input has been
        // given.
        return [text] {
            if (!combotest::ActiveAs<CKtFileDialog>()) return false;
            Host::TypeText(text);
            combotest::Backend().Type(VK_RETURN);
            return true;
        };
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the objects
    // below it.
    testsupport::TempDir dir;
    std::unique_ptr<Host> host;
    testsupport::Watchdog dog{60, "dialog test"};
};

// A filter string is a chain of description and pattern pairs divided by bars; the closing bars
// must not produce a third, empty pair. A pattern has to match the whole name, so "take1.avi.txt"
// fails "*.avi". A question mark stands for exactly one character, and "*.*" also takes a name
// without a dot.
TEST_F(CombosDialogs, FiltersParseAndMatchWithoutCase) {
    const auto filters = CKtFileDialog::ParseFilter(L"Still Images(*.bmp;*.jpg)|*.bmp;*.jpg|All|*.*||");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].first, CString(L"Still Images(*.bmp;*.jpg)"));
    EXPECT_EQ(filters[0].second, CString(L"*.bmp;*.jpg"));
    EXPECT_EQ(filters[1].second, CString(L"*.*"));
    struct Case {
        const wchar_t* name;
        const wchar_t* patterns;
        bool match;
    };
    const Case cases[] = {
        {L"take1.avi", L"*.avi", true},     {L"TAKE1.AVI", L"*.avi", true},   {L"take1.avi.txt", L"*.avi", false},
        {L"photo.JPG", L"*.bmp;*.jpg", true}, {L"photo.jpeg", L"*.bmp; *.jpg", false},
        {L"noext", L"*.*", true},           {L"a.b", L"?.b", true},           {L"ab.b", L"?.b", false},
        {L"ÄBC.avi", L"äbc.*", true},
    };
    for (const Case& c : cases) EXPECT_EQ(CKtFileDialog::MatchesPatterns(c.name, c.patterns) != FALSE, c.match) << c.name;
}

// A typed name is taken relative to the folder on show, so "clips/take3.avi" ends up in the clips
// folder. OFN_FILEMUSTEXIST is passed as well, yet new names are accepted when saving.
TEST_F(CombosDialogs, SaveDialogReturnsATypedNewPath) {
    struct Case {
        const wchar_t* typed;
        std::string expected;  // relative to dir
    };
    const Case cases[] = {
        {L"take1", "take1"},                 // no default extension: the caller adds one
        {L"take2.avi", "take2.avi"},
        {L"clips/take3.avi", "clips/take3.avi"},
        {L"a.avi", "a.avi"},                 // an existing file: the caller asks about overwriting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // As the recorder's Browse button opens it.
        CKtFileDialog dlg(FALSE, nullptr, nullptr, OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                          L"Video (*.avi)|*.avi|", CWnd::FromHandle(host->hwnd()));
        dlg.SetInitialFolder(CString(dir.path().c_str()));
        // The script has to exist before DoModal is called, since that call returns only when the
        // dialog has closed.
        Script script({TypeAndEnter(c.typed)});
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetPathName(), CString((dir / c.expected).c_str()));
    }
}

// The refused path brings up a message box on top of the file dialog. The second step waits for
// that box, notes whether it names the folder and closes it with Enter; the third waits until the
// file dialog is active again.
TEST_F(CombosDialogs, SaveDialogRefusesAFolderThatDoesNotExist) {
    CKtFileDialog dlg(FALSE, L"avi", nullptr, OFN_PATHMUSTEXIST, L"Video (*.avi)|*.avi|",
                      CWnd::FromHandle(host->hwnd()));
    dlg.SetInitialFolder(CString(dir.path().c_str()));
    bool told = false;
    Script script({
        TypeAndEnter(L"nowhere/take"),
        [&] {
            auto* msg = combotest::ActiveAs<CKtMessageDlg>();
            if (!msg) return false;
            told = msg->GetMessageText().Find(L"nowhere") >= 0;
            combotest::Backend().Type(VK_RETURN);
            return true;
        },
        [&] {
            auto* file = combotest::ActiveAs<CKtFileDialog>();
            if (!file) return false;
            auto* name = static_cast<CKtEdit*>(file->GetUIManager()->FindControl(CKtFileDialog::IDC_NAME, CTRLKIND_EDIT));
            // SetText replaces the refused path as a whole, where typing would depend on the caret
            // and the selection.
            name->SetText(L"take", TRUE);
            combotest::Backend().Type(VK_RETURN);
            return true;
        },
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(told);
    EXPECT_EQ(dlg.GetPathName(), CString((dir / "take.avi").c_str())) << "the default extension is added";
}

// A missing file brings up a message box and leaves the dialog open for another try. The counter
// shows that this happened once and that the second name was accepted without a message. The
// extension comes back without its dot and in the case of the file name.
TEST_F(CombosDialogs, OpenDialogWantsAnExistingFile) {
    CKtFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, L"Video (*.avi)|*.avi|",
                      CWnd::FromHandle(host->hwnd()));
    dlg.SetInitialFolder(CString(dir.path().c_str()));
    int refusals = 0;
    Script script({
        TypeAndEnter(L"missing.avi"),
        [&] {
            if (!combotest::ActiveAs<CKtMessageDlg>()) return false;
            ++refusals;
            combotest::Backend().Type(VK_RETURN);
            return true;
        },
        [&] {
            auto* file = combotest::ActiveAs<CKtFileDialog>();
            if (!file) return false;
            auto* name = static_cast<CKtEdit*>(file->GetUIManager()->FindControl(CKtFileDialog::IDC_NAME, CTRLKIND_EDIT));
            name->SetText(L"B.AVI", TRUE);
            combotest::Backend().Type(VK_RETURN);
            return true;
        },
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(dlg.GetPathName(), CString((dir / "B.AVI").c_str()));
    EXPECT_EQ(dlg.GetFileName(), CString(L"B.AVI"));
    EXPECT_EQ(dlg.GetFileExt(), CString(L"AVI"));
}

TEST_F(CombosDialogs, TheListShowsFoldersThenMatchingFilesAndNavigates) {
    CKtFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, L"Video (*.avi)|*.avi|Text|*.txt|",
                      CWnd::FromHandle(host->hwnd()));
    dlg.SetInitialFolder(CString(dir.path().c_str()));
    std::vector<std::wstring> top, inside, back, text;
    CString folderInside;
    // Looks the dialog up at each call. Only the first step checks that it is active; the later
    // steps rely on it staying so.
    auto list = [&] { return ListOf(combotest::ActiveAs<CKtFileDialog>()); };
    // Works out a screen point inside a row: one pixel of border, the rows above, then 10 pixels
    // into the row. This holds only while the list is not scrolled.
    auto rowPoint = [&](int row) {
        RECT r;
        list()->GetRect(&r);
        return Host::Screen(combotest::ActiveAs<CKtFileDialog>()->GetSafeHwnd(), r.left + 20,
                            r.top + 1 + row * CKtFileList::RowHeight + 10);
    };
    Script script({
        [&] {
            if (!combotest::ActiveAs<CKtFileDialog>()) return false;
            top = Rows(list());
            // Double-click "clips/" (row 1, after "Archive/").
            const POINT p = rowPoint(1);
            // Two clicks on the same point, with no time passing between them, make the
            // double-click that opens the folder. The result is read in the next step, after the
            // clicks have been handled.
            Host::ClickScreen(p.x, p.y);
            Host::ClickScreen(p.x, p.y);
            return true;
        },
        [&] {
            inside = Rows(list());
            folderInside = combotest::ActiveAs<CKtFileDialog>()->GetFolderPath();
            combotest::Backend().Type(VK_BACK);  // the list has the focus: up one folder
            return true;
        },
        [&] {
            back = Rows(list());
            // The second filter.
            auto* dlgNow = combotest::ActiveAs<CKtFileDialog>();
            // Sends the notification that a choice in the type box would send, with index 1 for
            // the text filter. SendMessageW returns after the dialog has handled it, so the rows
            // can be read straight away.
            auto* type = dlgNow->GetUIManager()->FindControl(CKtFileDialog::IDC_TYPE, CTRLKIND_COMBOBOX);
            ::SendMessageW(dlgNow->GetSafeHwnd(), UM_COMBOSELCHANGE, reinterpret_cast<WPARAM>(type), 1);
            text = Rows(list());
            // A single click on a file puts its name in the field.
            const POINT p = rowPoint(2);
            Host::ClickScreen(p.x, p.y);
            return true;
        },
        [&] {
            combotest::Backend().Type(VK_RETURN);
            return true;
        },
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Folders come before files, and case does not count in the order, as "a.avi" stands before
    // "B.AVI". The text file is filtered out, and ".hidden.avi" is left out although it matches
    // the pattern.
    EXPECT_EQ(top, (std::vector<std::wstring>{L"Archive/", L"clips/", L"a.avi", L"B.AVI"}));
    EXPECT_EQ(folderInside, CString((dir / "clips").c_str()));
    EXPECT_EQ(inside, (std::vector<std::wstring>{L"old.avi"}));
    EXPECT_EQ(back, top);
    EXPECT_EQ(text, (std::vector<std::wstring>{L"Archive/", L"clips/", L"notes.txt"}));
    EXPECT_EQ(dlg.GetPathName(), CString((dir / "notes.txt").c_str()));
}

// Text is typed before Escape, so the empty path shows that a cancelled dialog does not hand out
// what was in the field.
TEST_F(CombosDialogs, CancelLeavesNoPath) {
    CKtFileDialog dlg(FALSE, nullptr, nullptr, 0, nullptr, CWnd::FromHandle(host->hwnd()));
    dlg.SetInitialFolder(CString(dir.path().c_str()));
    Script script({[] {
        if (!combotest::ActiveAs<CKtFileDialog>()) return false;
        Host::TypeText(L"ignored");
        combotest::Backend().Type(VK_ESCAPE);
        return true;
    }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.GetPathName().IsEmpty());
}

// The colour passes through three stages: the start value appears in the number fields, a click in
// the grid replaces it, and typing then changes blue alone.
TEST_F(CombosDialogs, ColourDialogShowsAndTakesTheColourFromGridAndFields) {
    CKtColorDialog dlg(RGB(12, 34, 56), CC_RGBINIT | CC_FULLOPEN, CWnd::FromHandle(host->hwnd()));
    CString shown[3];
    COLORREF afterGrid = 0;
    Script script({
        [&] {
            auto* d = combotest::ActiveAs<CKtColorDialog>();
            if (!d) return false;
            const int ids[] = {CKtColorDialog::IDC_RED, CKtColorDialog::IDC_GREEN, CKtColorDialog::IDC_BLUE};
            for (int i = 0; i < 3; ++i) static_cast<CKtEdit*>(d->GetUIManager()->FindControl(ids[i], CTRLKIND_EDIT))->GetText(shown[i]);
            // Click the grid's cell 9 (row 1, column 1).
            auto* grid = static_cast<CKtColorGrid*>(d->GetUIManager()->FindControl(CKtColorDialog::IDC_GRID, CTRLKIND_BUTTON));
            // The grid has eight cells in a row, so cell 9 is 1 * 8 + 1. Its rectangle is in the
            // dialog's client coordinates and is converted to screen coordinates for the click.
            const RECT cell = grid->CellRect(9);
            const POINT p = Host::Screen(d->GetSafeHwnd(), cell.left + 5, cell.top + 5);
            Host::ClickScreen(p.x, p.y);
            return true;
        },
        [&] {
            auto* d = combotest::ActiveAs<CKtColorDialog>();
            // Read in a step of its own, so that the click on the grid has been handled by then.
            afterGrid = d->GetColor();
            // Then the blue field by typing: select all and type 7.
            auto* blue = static_cast<CKtEdit*>(d->GetUIManager()->FindControl(CKtColorDialog::IDC_BLUE, CTRLKIND_EDIT));
            ::SetFocus(blue->GetEditWnd());
            ::SendMessageW(blue->GetEditWnd(), EM_SETSEL, 0, -1);
            // The whole field is selected, so the 7 replaces the old number and is not added to
            // it.
            Host::TypeText(L"7x");  // the letter is refused
            combotest::Backend().Type(VK_RETURN);
            return true;
        },
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown[0], CString(L"12"));
    EXPECT_EQ(shown[1], CString(L"34"));
    EXPECT_EQ(shown[2], CString(L"56"));
    EXPECT_EQ(afterGrid, CKtColorGrid::CellColor(9));
    const COLORREF cell = CKtColorGrid::CellColor(9);
    // Red and green must still be those of the grid cell, which shows that editing one field
    // leaves the other two alone.
    EXPECT_EQ(dlg.GetColor(), RGB(GetRValue(cell), GetGValue(cell), 7));
}

}  // namespace
