// The message dialog: buttons and results by type, the height taken from
// the measured text, the wider dialog for long texts, the layout of Yes and
// No, and ShowMessage end to end.

#include "DialogTestSupport.h"

#include "KtMessageDlg.h"
#include "KtStatic.h"

#include <set>
#include <string>

using dlgtest::ControlRect;
using dlgtest::Script;

namespace {

// Checks CKtMessageDlg and ShowMessage on the in-memory backend in two ways. Tests of a choice run
// the real modal loop: a Script is armed first, waits until the dialog is visible and clicks a
// button, and the result is read once the loop has ended. Tests of layout create the dialog
// modeless, compare its window and control rectangles with expected numbers or with a separate
// text measurement, and destroy it. Text heights depend on font 6 of the skin, so that font must
// be present.
class DialogsMessage : public dlgtest::DialogTest {};

// What font 6 of the skin measures for `text` in the dialog's layout box.
int Measured(const std::wstring& text, int clientWidth) {
    const tagKtFontData* f = CKtUIManager::FindFont(6);
    // The -1 cannot pass for a height: the caller asserts a result above 0.
    if (!f) return -1;
    Gdiplus::Font font(f->name, static_cast<Gdiplus::REAL>(f->size), f->bold ? Gdiplus::FontStyleBold : 0,
                       Gdiplus::UnitPixel);
    // Only there to give a Graphics to measure with; nothing is drawn on it.
    Gdiplus::Bitmap scratch(1, 1, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&scratch);
    g.SetPageUnit(Gdiplus::UnitPixel);
    Gdiplus::RectF bounds;
    // The box must match the message control: left 10, top 40 and 10 pixels free on the right, so
    // a 374-pixel dialog wraps its text at 354.
    g.MeasureString(text.c_str(), -1, &font,
                    Gdiplus::RectF(10, 40, static_cast<Gdiplus::REAL>(clientWidth - 20), 500), &bounds);
    // The fraction is cut off, not rounded, and the tests compare this height exactly with the
    // dialog's.
    return static_cast<int>(bounds.Height);
}

// The text buttons of a message dialog that are shown.
std::set<int> ShownButtons(CKtUIManager* ui) {
    std::set<int> shown;
    for (int id : {static_cast<int>(IDOK), static_cast<int>(IDCANCEL), 6, 7})
        if (CKtButton* b = ui->FindControl(id, CTRLKIND_TEXTBUTTON))
            if (b->IsVisible()) shown.insert(id);
    return shown;
}

// A click on the centre of a control of the active dialog.
void ClickControl(ktwin::MemoryBackend& mem, CKtDialogBase& dlg, int id, UINT kind) {
    const RECT r = ControlRect(dlg.GetUIManager(), id, kind);
    // ControlRect gives an empty rectangle for a missing control, so the click would then land on
    // the client origin.
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(dlg, &p);
    mem.Click(p.x, p.y);
}

TEST_F(DialogsMessage, ButtonsAndResultsByType) {
    struct Case {
        int type;
        int click;  // identifier of the text button, or 0 for the close button
        int result;
        std::set<int> shown;
    };
    // The close button gives 2 for each type tried, even type 4, which shows no Cancel button.
    const Case cases[] = {
        {4, 6, 6, {6, 7}},      {4, 7, 7, {6, 7}},   {4, 0, 2, {6, 7}},
        {0, IDOK, 1, {IDOK}},   {0, 0, 2, {IDOK}},   {1, IDOK, 1, {IDOK, IDCANCEL}},
        {1, IDCANCEL, 2, {IDOK, IDCANCEL}},          {2, IDOK, 1, {IDOK}},  // any other type: OK only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << ", click " << c.click);
        CKtMessageDlg dlg(L"Keep the recording?", c.type, nullptr);
        std::set<int> shown;
        // Armed before DoModal, which blocks until the dialog ends. The step holds references to
        // dlg and shown, so both are declared ahead of it.
        Script script({[&] {
            if (!dlg.m_hWnd || !dlg.IsWindowVisible()) return false;
            // Read before the click, because the click ends the dialog.
            shown = ShownButtons(dlg.GetUIManager());
            if (c.click) ClickControl(*mem, dlg, c.click, CTRLKIND_TEXTBUTTON);
            else ClickControl(*mem, dlg, CKtDialogBase::IDC_KTCLOSE, CTRLKIND_BUTTON);
            return true;
        }});
        dlg.DoModal();
        EXPECT_EQ(dlg.GetResult(), c.result);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(dlg.GetTitle(), CString(L"Tips"));
    }
}

TEST_F(DialogsMessage, ShowMessageReturnsTheChoice) {
    auto clickInActive = [&](int fromRight) {
        // fromRight is captured by value because the step runs after clickInActive has returned.
        return [this, fromRight] {
            // ShowMessage exposes no dialog object, so the step finds the window through its
            // activation.
            HWND active = ::GetActiveWindow();
            if (!active || !::IsWindowVisible(active)) return false;
            RECT r;
            ::GetClientRect(active, &r);
            // Buttons start 30 pixels above the bottom and are 20 high, so 20 hits their middle.
            // Yes spans 75 to 10 pixels from the right edge, centre about 42; No starts at 150,
            // centre about 117.
            ClickClient(active, r.right - fromRight, r.bottom - 20);
            return true;
        };
    };
    {
        Script yes({clickInActive(42)});  // Yes sits where OK would be
        EXPECT_EQ(ShowMessage(L"Overwrite the file?", 4), 6);
    }
    {
        Script no({clickInActive(117)});
        EXPECT_EQ(ShowMessage(L"Overwrite the file?", 4), 7);
    }
    {
        Script ok({clickInActive(42)});
        EXPECT_EQ(ShowMessage(L"The file was saved."), 1);
    }
}

TEST_F(DialogsMessage, SizeFollowsTheMeasuredText) {
    const std::wstring line = L"The output file name is not valid.";
    const std::wstring paragraph =
        L"The recording could not be started because the output folder cannot be written. Choose another "
        L"folder in the output file field and start again.";
    struct Case {
        const char* what;
        std::wstring text;
        int width;
    };
    // The one-line case must come before the paragraph, which is compared with its height. The
    // last two cases pin the limit: 256 characters keep the narrow width, 257 take the wide one.
    const Case cases[] = {
        {"one line", line, 374},
        {"several lines", paragraph, 374},
        {"256 characters", std::wstring(256, L'x'), 374},
        {"257 characters", std::wstring(257, L'x'), 494},
    };
    int oneLine = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKtMessageDlg dlg(c.text.c_str(), 0, nullptr);
        ASSERT_TRUE(dlg.Create(IDD_KTDIALOG));
        ASSERT_NE(CKtUIManager::FindFont(6), nullptr) << "the skin beside the tests defines font 6";
        const int measured = Measured(c.text, c.width);
        ASSERT_GT(measured, 0);
        CRect r;
        dlg.GetWindowRect(&r);
        EXPECT_EQ(r.Width(), c.width);
        // The 100 is 40 above the text and 60 below. A measured 34 gives a height of 134, with the
        // text ending at 74 and OK starting at 104.
        EXPECT_EQ(r.Height(), measured + 100);
        RECT work;
        ::GetWorkArea(&work);
        // The tolerance covers the half pixel left over when the free space is odd.
        EXPECT_NEAR((r.left + r.right) / 2.0, (work.left + work.right) / 2.0, 1.0) << "centred";
        EXPECT_NEAR((r.top + r.bottom) / 2.0, (work.top + work.bottom) / 2.0, 1.0);

        const RECT text = ControlRect(dlg.GetUIManager(), CKtMessageDlg::IDC_MESSAGE, CTRLKIND_STATIC);
        EXPECT_EQ(text.left, 10);
        EXPECT_EQ(text.top, 40);
        EXPECT_EQ(text.right, c.width - 10);
        EXPECT_EQ(text.bottom - text.top, measured);
        CString shown;
        dlg.GetUIManager()->FindControl(CKtMessageDlg::IDC_MESSAGE, CTRLKIND_STATIC)->GetText(shown);
        EXPECT_EQ(std::wstring(shown.GetString()), c.text);
        CString caption;
        dlg.GetWindowText(caption);
        EXPECT_EQ(caption, CString(L"Tips"));

        // OK stays 30 pixels above the bottom edge of the final size.
        const RECT ok = ControlRect(dlg.GetUIManager(), IDOK, CTRLKIND_TEXTBUTTON);
        EXPECT_EQ(ok.top, r.Height() - 30);
        EXPECT_EQ(ok.left, c.width - 75);

        if (c.text == line) oneLine = r.Height();
        if (c.text == paragraph) {
            EXPECT_GT(r.Height(), oneLine) << "more lines, taller";
        }
        dlg.DestroyWindow();
    }
}

TEST_F(DialogsMessage, EmptyMessageKeepsTheFirstHeight) {
    CKtMessageDlg dlg(L"", 0, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_KTDIALOG));
    CRect r;
    dlg.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 374);
    // An empty text bypasses the measured height plus 100.
    EXPECT_EQ(r.Height(), 600);
    CString shown;
    dlg.GetUIManager()->FindControl(CKtMessageDlg::IDC_MESSAGE, CTRLKIND_STATIC)->GetText(shown);
    EXPECT_TRUE(shown.IsEmpty());
    dlg.DestroyWindow();
}

TEST_F(DialogsMessage, YesAndNoFollowTheSize) {
    CKtMessageDlg dlg(L"Stop the recording?", 4, nullptr);
    ASSERT_TRUE(dlg.Create(IDD_KTDIALOG));
    // This width matches neither 374 nor 494, so buttons left at their initial places would fail
    // the checks below.
    dlg.MoveWindow(100, 100, 480, 260);
    Pump();
    const RECT yes = ControlRect(dlg.GetUIManager(), 6, CTRLKIND_TEXTBUTTON);
    const RECT no = ControlRect(dlg.GetUIManager(), 7, CTRLKIND_TEXTBUTTON);
    // Yes spans 405 to 470 across and 230 to 250 down, leaving 10 pixels to both edges.
    EXPECT_EQ(yes.left, 480 - 75);
    EXPECT_EQ(yes.top, 260 - 30);
    EXPECT_EQ(yes.right - yes.left, 65);
    EXPECT_EQ(yes.bottom - yes.top, 20);
    EXPECT_EQ(no.left, 480 - 150);
    EXPECT_EQ(no.top, 260 - 30);
    dlg.DestroyWindow();
}

}  // namespace
