// Skinned dialogs with no skin beside the program (this test runs from a
// folder without one): no fonts, no close button image. The dialogs still
// work: the close button is invisible but clickable, the buttons answer,
// and the message dialog, which cannot measure its text, is 100 pixels high.

#include "DialogTestSupport.h"

#include "KtMessageDlg.h"

using dlgtest::Script;

namespace {

class DialogsNoSkin : public dlgtest::DialogTest {};

TEST_F(DialogsNoSkin, MessageDialogStillAnswers) {
    struct Case {
        const char* what;
        int fromRight;  // client x from the right edge
        int y;          // client y, negative from the bottom
        int result;
    };
    const Case cases[] = {
        {"close button (no image)", 12, 11, 2},
        {"Yes", 42, -20, 6},
        {"No", 117, -20, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKtMessageDlg dlg(L"Stop the recording?", 4, nullptr);
        int height = 0;
        bool fonts = true;
        Script script({[&] {
            if (!dlg.m_hWnd || !dlg.IsWindowVisible()) return false;
            fonts = CKtUIManager::FindFont(6) != nullptr;
            CRect r;
            dlg.GetClientRect(&r);
            height = r.Height();
            ClickClient(dlg, r.right - c.fromRight, c.y < 0 ? r.bottom + c.y : c.y);
            return true;
        }});
        dlg.DoModal();
        ASSERT_FALSE(fonts) << "a skin was found beside the test";
        EXPECT_EQ(height, 100) << "nothing measured: 100 pixels";
        EXPECT_EQ(dlg.GetResult(), c.result);
    }
}

TEST_F(DialogsNoSkin, DialogDrawsInTheSchemeColours) {
    clrDlgBK = RGB(30, 90, 150);
    dlgtest::CRecordingDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_KTDIALOG));
    dlg.ShowWindow(SW_SHOW);
    Wait(300);
    dlg.RedrawWindow();
    Pump();
    EXPECT_EQ(Pixel(dlg, 100, 100), 0xFF1E5A96u) << "filled with the window colour";
    // Where OK would show its text, only its face and border are drawn.
    EXPECT_NE(Pixel(dlg, 374 - 75, 188 - 30), Pixel(dlg, 100, 100)) << "the OK button's border";
    dlg.DestroyWindow();
}

}  // namespace
