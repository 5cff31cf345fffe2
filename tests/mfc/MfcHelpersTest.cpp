// Small helpers: the program folder and the wait cursor.

#include "MfcTestSupport.h"

#include <climits>
#include <unistd.h>

using namespace mfctest;

namespace {

TEST(MfcProgramFolder, IsTheExecutablesFolderWithASlash) {
    char exe[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string folder(exe);
    folder.resize(folder.rfind('/') + 1);
    EXPECT_EQ(folder, GetProgramFolder().ToAnsi());
    // Relative paths written with backslashes use the Linux separator.
    EXPECT_EQ(folder + "skin/uicolors/UIColors.uic", GetProgramPath(L"skin\\uicolors\\UIColors.uic").ToAnsi());
    EXPECT_EQ(folder + "tmp/ktcapout.dat", GetProgramPath(L"\\tmp/ktcapout.dat").ToAnsi());
}

TEST_F(MfcTest, WaitCursorNestsAndHoldsAgainstSetCursor) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    SetCursor(arrow);
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0, arrow), L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                           nullptr));
    {
        CWaitCursor outer;
        EXPECT_EQ(wait, GetCursor());
        w.BeginWaitCursor();
        w.EndWaitCursor();
        EXPECT_EQ(wait, GetCursor());  // the outer one still holds
        // A window asked for its cursor keeps the wait cursor meanwhile.
        w.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(w.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(wait, GetCursor());
    }
    EXPECT_EQ(arrow, GetCursor());
    w.DestroyWindow();
}

}  // namespace
