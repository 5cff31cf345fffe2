// The link, colour and menu buttons on the in-memory backend: menu
// placement, the menu button's and colour button's menus and dialogs with
// their notifications, drawing, and the skin elements.

#include "ComboTestHost.h"

#include "ColorScheme.h"
#include "KtColorButton.h"
#include "KtColorDialog.h"
#include "KtEdit.h"
#include "KtFileDialog.h"
#include "KtLinkButton.h"
#include "KtMenuButton.h"
#include "KtMenuEx.h"
#include "KtMenuPlacement.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using combotest::Host;
using combotest::Received;
using combotest::Script;

namespace {

// The backend's work area and the colour scheme outlast a single test, so TearDown restores both
// and then pumps messages; a test may change them without affecting the next one.
class CombosButtons : public ::testing::Test {
protected:
    void TearDown() override {
        combotest::Backend().SetWorkArea(RECT{0, 0, 1920, 1080});
        ResetColorScheme();
        Host::Pump();
    }
    testsupport::Watchdog dog{60, "button test"};
};

// A control that counts its self-redraws.
template <class T>
class Counted : public T {
public:
    int selfRedraws = 0;
    void Draw(Gdiplus::Graphics* g, Gdiplus::Bitmap* canvas) override {
        // A null graphics is how a control redraws itself on its owner. Compose passes a real one,
        // so its calls do not add to the count.
        if (!g) ++selfRedraws;
        T::Draw(g, canvas);
    }
};

// A COLORREF keeps red in its lowest byte, a GDI+ colour keeps it above green and blue, so the
// channels are put in reverse order and made opaque: RGB(10, 200, 30) becomes 0xFF0AC81E.
uint32_t Argb(COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Draws a control alone on a black picture of w x h (full repaint).
std::unique_ptr<Gdiplus::Bitmap> Compose(CKtButton& c, int w, int h) {
    auto bmp = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(bmp.get());
    // Pixels the control leaves alone stay opaque black, which the tests read as "nothing drawn
    // here".
    g.Clear(Gdiplus::Color(0xFF000000));
    c.Draw(&g, bmp.get());
    return bmp;
}

// The value has the same alpha, red, green, blue layout as Argb, so the two can be compared
// directly.
uint32_t Px(Gdiplus::Bitmap& b, int x, int y) {
    Gdiplus::Color c;
    b.GetPixel(x, y, &c);
    return c.GetValue();
}


// ---- placement ----

TEST_F(CombosButtons, MenusDropBelowAboveOrBesideTheButton) {
    // Lower than the 1080-pixel client area, so a button can lie inside its window and still have
    // no room for a menu below it.
    combotest::Backend().SetWorkArea(RECT{0, 0, 1920, 1040});  // a 40-pixel task bar
    Host host(300, 1080, 200, 0);  // client (x, y) = screen (200 + x, y)
    struct Case {
        int top;          // the 80 x 20 button's client top
        int estimate;     // estimated menu height
        BOOL topRight;    // the menu button's rule
        POINT expected;   // screen point of the menu
    };
    // A menu stays below while its estimated bottom is at most 1035, five pixels short of the work
    // area. With top 969 it would end at 969 + 19 + 48 = 1036, so it moves up to y = 916. With top
    // 900 and height 200 it moves to 695. With top 100 and height 1000 the place above would be
    // -905: the menu button's rule then takes the screen top and x = 281, the other rule keeps
    // -905.
    const Case cases[] = {
        {100, 48, FALSE, {198, 119}},                  // below: (x - 2, y + height - 1)
        {968, 48, FALSE, {198, 987}},                  // 987 + 48 = 1035 = 1040 - 5: still below
        {969, 48, FALSE, {198, 969 + 19 - 20 - 48 - 4}},  // would pass the task bar: above
        {30, 200, TRUE, {198, 49}},                    // below fits
        {900, 200, TRUE, {198, 900 + 19 - 20 - 200 - 4}},  // above
        {100, 1000, TRUE, {200 + 80 + 1, 0}},         // above would leave the screen: top edge, to the right
        {100, 1000, FALSE, {198, 100 + 19 - 20 - 1000 - 4}},  // the colour button does not move right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        const RECT button{0, c.top, 80, c.top + 20};
        const POINT at = KtPlaceButtonMenu(host.hwnd(), button, c.estimate, c.topRight);
        EXPECT_EQ(at.x, c.expected.x);
        EXPECT_EQ(at.y, c.expected.y);
    }
    CKtMenuEx menu;
    menu.Create();
    menu.AppendItem(1, L"One");
    menu.AppendSeparator();
    menu.AppendItem(2, L"Two");
    // A text item counts 24 pixels and a separator 5, so this menu is estimated at 53.
    EXPECT_EQ(KtEstimateMenuHeight(&menu), 24 + 5 + 24);
    menu.Destroy();
}

TEST_F(CombosButtons, AColourButtonNearTheBottomOpensItsMenuAboveItself) {
    // The client area starts at screen y 980, so the button at client y 60 lies at 1040. Below it
    // the menu would end at 1040 + 19 + 48 = 1107, past the default work area of 1080.
    Host host(300, 100, 100, 980);
    auto* button = host.Add<CKtColorButton>(21, CTRLKIND_COLORBUTTON, 10, 60, 40, 20);
    RECT menuRect{0, 0, 0, 0};
    // The step runs while the click is still inside the open menu. It has to read the rectangle
    // before it types Escape, because the menu window is gone once the click returns, and it
    // answers false while no menu is open.
    Script script({[&] {
        HWND menu = combotest::OpenMenu();
        if (!menu) return false;
        GetWindowRect(menu, &menuRect);
        combotest::Backend().Type(VK_ESCAPE);
        return true;
    }});
    host.Click(20, 70);
    // No message pump is needed before this check: the menu opens and closes within the click
    // itself.
    EXPECT_TRUE(script.done());
    // Button at screen y 1040, 20 high; the menu's estimated height is 2 x 24.
    EXPECT_EQ(menuRect.top, 1040 + 19 - 20 - 48 - 4) << "above the button";
    EXPECT_TRUE(Host::Only(host.Take(), UM_MENUCOMMAND).empty()) << "nothing chosen, nothing sent";
    (void)button;
}

// ---- menu button ----

TEST_F(CombosButtons, MenuButtonAnnouncesItsMenuAndReportsTheChoice) {
    Host host;
    auto* button = host.Add<CKtMenuButton>(33, CTRLKIND_MENUBUTTON, 20, 20, 90, 24);
    button->SetText(L"Menu", FALSE);
    CKtMenuEx menu;
    menu.Create();
    menu.AppendItem(501, L"&First");
    menu.AppendItem(502, L"&Second");
    button->SetMenu(&menu);

    std::vector<Received> during;
    // Taking the owner's messages inside the step separates what arrived before the choice from
    // what follows it. The first Down selects the first item and the second Down the second, so
    // Return chooses command 502.
    Script script({[&] {
        if (!combotest::OpenMenu()) return false;
        during = host.Take();  // what the owner had before the menu returned
        combotest::Backend().Type(VK_DOWN);
        combotest::Backend().Type(VK_DOWN);
        combotest::Backend().Type(VK_RETURN);
        return true;
    }});
    host.Click(50, 30);
    // The button's own command may still be queued when the click returns, so the queue is emptied
    // before the messages are examined.
    Host::Pump();
    ASSERT_TRUE(script.done());
    // Exactly one message may precede the choice: the announcement, carrying the button and its
    // menu as pointers.
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(during[0].message, static_cast<UINT>(UM_MENUBUTTONOPEN));
    EXPECT_EQ(during[0].wParam, reinterpret_cast<WPARAM>(button));
    EXPECT_EQ(during[0].lParam, reinterpret_cast<LPARAM>(&menu));

    const std::vector<Received> after = host.Take();
    // The order matters as well as the number: the chosen item is reported first, the button's
    // WM_COMMAND second.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].message, static_cast<UINT>(UM_MENUCOMMAND));
    EXPECT_EQ(after[0].lParam, 502);
    EXPECT_EQ(after[1].message, static_cast<UINT>(WM_COMMAND)) << "the click cycle ends with the button's own command";
    EXPECT_EQ(LOWORD(after[1].wParam), 33);
    // The mouse has not left the button, so the finished cycle ends in the hover state and not in
    // the normal one.
    EXPECT_EQ(button->GetMouseState(), CKtButton::StateHover);
    EXPECT_FALSE(GetCapture());
    menu.Destroy();
}

TEST_F(CombosButtons, MenuButtonWithoutMenuIsAPlainButton) {
    Host host;
    auto* button = host.Add<CKtMenuButton>(34, CTRLKIND_MENUBUTTON, 20, 20, 90, 24);
    host.Click(50, 30);
    const std::vector<Received> got = host.Take();
    // With no menu set, neither the announcement nor a menu command may appear; a single
    // WM_COMMAND is the whole outcome.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(LOWORD(got[0].wParam), 34);
    EXPECT_TRUE(button->IsFocused());
}

TEST_F(CombosButtons, MenuButtonDrawsItsTriangleOnlyUnderTheMouse) {
    Host host;
    auto* button = host.Add<CKtMenuButton>(35, CTRLKIND_MENUBUTTON, 0, 0, 60, 24);
    auto normal = Compose(*button, 60, 24);
    // t = (24 - 12) / 2 + 3 = 9: the triangle's top edge at y = 9 from x = 46 to 56.
    EXPECT_EQ(Px(*normal, 51, 10), 0xFF000000u) << "no triangle while normal";
    // Hover comes from a real mouse move here, so the state change is tested along with the
    // drawing.
    host.MoveTo(10, 10);
    ASSERT_EQ(button->GetMouseState(), CKtButton::StateHover);
    auto hover = Compose(*button, 60, 24);
    EXPECT_EQ(Px(*hover, 51, 10), Argb(AdjustColor(clrDlgEdge, 40)));
    EXPECT_EQ(Px(*hover, 0, 12), Argb(AdjustColor(clrDlgEdge, 40))) << "the frame";
}

// ---- colour button ----

TEST_F(CombosButtons, ColourButtonDrawsItsColourOrItsPictureInsideAFrame) {
    Host host;
    auto* button = host.Add<Counted<CKtColorButton>>(22, CTRLKIND_COLORBUTTON, 0, 0, 30, 20);
    button->SetColor(RGB(10, 200, 30), FALSE);
    auto plain = Compose(*button, 30, 20);
    // From the edge inwards: frame at 0, background at 1, colour from 2. On the far side the
    // colour still covers (27, 17), which is width - 3 and height - 3 of the 30 x 20 button.
    EXPECT_EQ(Px(*plain, 0, 0), Argb(AdjustColor(clrDlgEdge, -30)));
    EXPECT_EQ(Px(*plain, 1, 1), 0xFF000000u) << "one pixel of background between frame and swatch";
    EXPECT_EQ(Px(*plain, 2, 2), Argb(RGB(10, 200, 30)));
    EXPECT_EQ(Px(*plain, 27, 17), Argb(RGB(10, 200, 30)));

    testsupport::TempDir dir;
    combotest::WritePng(dir / "red.png", 8, 8, 0xFFFF0000);
    const CString path((dir / "red.png").c_str());
    button->SetFillImage(path, FALSE);
    EXPECT_TRUE(button->HasFillImage());
    EXPECT_EQ(button->GetFillImagePath(), path);
    auto picture = Compose(*button, 30, 20);
    // The centre pixel is enough to tell the two apart, as the picture is pure red and the
    // button's colour is mostly green.
    EXPECT_EQ(Px(*picture, 15, 10), 0xFFFF0000u) << "the picture instead of the colour";

    // The current colour again: the picture goes, and nothing is redrawn.
    const int before = button->selfRedraws;
    // Removing the picture and redrawing are separate matters: setting an equal colour drops the
    // picture and its path but asks for no redraw even with TRUE, while a different colour causes
    // exactly one.
    button->SetColor(RGB(10, 200, 30), TRUE);
    EXPECT_FALSE(button->HasFillImage());
    EXPECT_TRUE(button->GetFillImagePath().IsEmpty());
    EXPECT_EQ(button->selfRedraws, before);
    button->SetColor(RGB(1, 2, 3), TRUE);
    EXPECT_EQ(button->selfRedraws, before + 1);

    button->SetFillImage(L"/nonexistent/picture.png", FALSE);
    EXPECT_FALSE(button->HasFillImage()) << "a missing file leaves the colour";
    // The path is kept although nothing could be loaded from it, so a path alone does not show
    // that there is a picture; HasFillImage does.
    EXPECT_EQ(button->GetFillImagePath(), CString(L"/nonexistent/picture.png"));
}

TEST_F(CombosButtons, FillWithImageCancelledStillReportsTheChoice) {
    Host host;
    auto* button = host.Add<CKtColorButton>(23, CTRLKIND_COLORBUTTON, 20, 20, 40, 20);
    bool sawDialog = false;
    // Two steps for two nested modal loops: the first chooses the menu's second item, the second
    // cancels the file dialog this opens. Each answers false until its window is there.
    Script script({
        [&] {
            if (!combotest::OpenMenu()) return false;
            combotest::Backend().Type(VK_DOWN);
            combotest::Backend().Type(VK_DOWN);
            combotest::Backend().Type(VK_RETURN);  // "Fill With &Image"
            return true;
        },
        [&] {
            auto* dlg = combotest::ActiveAs<CKtFileDialog>();
            if (!dlg) return false;
            sawDialog = dlg->IsOpenDialog() && (dlg->GetFlags() & OFN_FILEMUSTEXIST);
            combotest::Backend().Type(VK_ESCAPE);
            return true;
        },
    });
    host.Click(30, 30);
    // Gives the posted messages time to arrive, since the checks below need the end of the click
    // cycle as well as the choice.
    Host::Wait(100);
    ASSERT_TRUE(script.done());
    EXPECT_TRUE(sawDialog) << "an open dialog for existing files";
    const std::vector<Received> got = host.Take();
    ASSERT_EQ(Host::Only(got, UM_MENUCOMMAND).size(), 1u);
    // The choice is reported by its command number, 101 for the picture, whether or not a file was
    // picked; an owner cannot read success from it.
    EXPECT_EQ(Host::Only(got, UM_MENUCOMMAND)[0].lParam, 101);
    EXPECT_TRUE(Host::Only(got, WM_COMMAND).empty()) << "the colour button posts no WM_COMMAND";
    EXPECT_FALSE(button->HasFillImage());
    EXPECT_EQ(button->GetMouseState(), CKtButton::StateHover) << "the posted release ended the click cycle";
    EXPECT_FALSE(GetCapture());
}

// Sets the colour dialog's fields and ends it with OK or Cancel.
Script::Step AnswerColourDialog(COLORREF color, bool ok, bool* seen) {
    // The step outlives this call, so it captures copies of the colour, the flag and the pointer.
    // The bool behind the pointer belongs to the test and has to live as long as its script.
    return [=] {
        auto* dlg = combotest::ActiveAs<CKtColorDialog>();
        if (!dlg) return false;
        *seen = true;
        const int values[] = {GetRValue(color), GetGValue(color), GetBValue(color)};
        const int ids[] = {CKtColorDialog::IDC_RED, CKtColorDialog::IDC_GREEN, CKtColorDialog::IDC_BLUE};
        for (int i = 0; i < 3; ++i) {
            auto* field = static_cast<CKtEdit*>(dlg->GetUIManager()->FindControl(ids[i], CTRLKIND_EDIT));
            // Filling the three fields goes through the dialog's own edit controls, so the
            // resulting colour is what the dialog reads from their text.
            field->SetText(std::to_wstring(values[i]).c_str(), TRUE);
        }
        combotest::Backend().Type(ok ? VK_RETURN : VK_ESCAPE);
        return true;
    };
}

TEST_F(CombosButtons, WithoutTheMenuAClickOpensTheColourDialog) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        // Each pass gets a new host and button, so messages and the colour from the OK pass cannot
        // reach the Cancel pass.
        Host host;
        auto* button = host.Add<CKtColorButton>(24, CTRLKIND_COLORBUTTON, 20, 20, 40, 20);
        button->EnableChoiceMenu(FALSE);
        // The starting colour differs from the answered one in all channels, so the cancelled pass
        // would show any change.
        button->SetColor(RGB(1, 2, 3), FALSE);
        bool seen = false;
        Script script({AnswerColourDialog(RGB(200, 100, 50), ok, &seen)});
        host.Click(30, 30);
        Host::Wait(100);
        ASSERT_TRUE(seen);
        const std::vector<Received> got = host.Take();
        EXPECT_TRUE(Host::Only(got, WM_COMMAND).empty());
        EXPECT_TRUE(Host::Only(got, UM_MENUCOMMAND).empty());
        if (ok) {
            EXPECT_EQ(button->GetColor(), RGB(200, 100, 50));
            // Without the choice menu this notification is the only sign of a new colour, sent
            // once with the button as wParam; neither a menu command nor a WM_COMMAND goes with
            // it.
            ASSERT_EQ(Host::Only(got, UM_COLORCHANGED).size(), 1u);
            EXPECT_EQ(Host::Only(got, UM_COLORCHANGED)[0].wParam, reinterpret_cast<WPARAM>(button));
        } else {
            EXPECT_EQ(button->GetColor(), RGB(1, 2, 3)) << "a cancelled dialog changes nothing";
            EXPECT_TRUE(Host::Only(got, UM_COLORCHANGED).empty());
        }
    }
}

TEST_F(CombosButtons, FillWithColourSetsTheColourFromTheDialog) {
    Host host;
    auto* button = host.Add<CKtColorButton>(25, CTRLKIND_COLORBUTTON, 20, 20, 40, 20);
    bool seen = false;
    Script script({
        [&] {
            if (!combotest::OpenMenu()) return false;
            // One Down selects the first item, the colour; the picture test needs two to reach the
            // second.
            combotest::Backend().Type(VK_DOWN);
            combotest::Backend().Type(VK_RETURN);  // "Fill With &Color"
            return true;
        },
        AnswerColourDialog(RGB(9, 99, 199), true, &seen),
    });
    host.Click(30, 30);
    Host::Wait(100);
    ASSERT_TRUE(seen);
    EXPECT_EQ(button->GetColor(), RGB(9, 99, 199));
    const std::vector<Received> got = host.Take();
    ASSERT_EQ(Host::Only(got, UM_MENUCOMMAND).size(), 1u);
    // Command 100 stands for the colour, against 101 for the picture.
    EXPECT_EQ(Host::Only(got, UM_MENUCOMMAND)[0].lParam, 100);
    EXPECT_TRUE(Host::Only(got, UM_COLORCHANGED).empty()) << "only the menu's notification in choice-menu mode";
}

// ---- link button ----

TEST_F(CombosButtons, LinkTextIsUnderlinedInTheEdgeColourOfItsState) {
    Host host;
    auto* link = host.Add<CKtLinkButton>(26, CTRLKIND_LINKBUTTON, 0, 0, 120, 20);
    link->SetText(L"Home page", FALSE);
    struct Poser : CKtLinkButton {
        using CKtLinkButton::SetState;
    };
    // The same coverage in every state: the ink scales with the colour.
    auto ink = [&](int state, BOOL enabled, int* longestRun) {
        static_cast<Poser*>(link)->SetState(state);
        link->Enable(enabled, FALSE);
        auto bmp = Compose(*link, 120, 20);
        link->Enable(TRUE, FALSE);
        double total = 0;
        *longestRun = 0;
        for (int y = 0; y < 20; ++y) {
            int run = 0;
            for (int x = 0; x < 120; ++x) {
                const uint32_t p = Px(*bmp, x, y);
                const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
                total += sum;  // sub-pixel text: the channels differ, their sum does not
                // Counts neighbouring pixels that are not black. Gaps between letters reset the
                // run, so a long one can only come from the underline.
                run = sum ? run + 1 : 0;
                *longestRun = std::max(*longestRun, run);
            }
        }
        return total;
    };
    struct Case {
        int state;
        BOOL enabled;
        int delta;
    };
    // The last case shows that being disabled outweighs the hover state: it expects the same
    // shade, -20, as the normal one.
    const Case cases[] = {{CKtButton::StateNormal, TRUE, -20},
                          {CKtButton::StateHover, TRUE, 30},
                          {CKtButton::StatePressed, TRUE, -40},
                          {CKtButton::StateHover, FALSE, -20}};
    int run = 0;
    // The baseline for all cases. The first case repeats the same state, so its expected ratio is
    // 1 and it checks that the measurement is repeatable.
    const double normal = ink(CKtButton::StateNormal, TRUE, &run);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const double got = ink(c.state, c.enabled, &run);
        EXPECT_GE(run, 50) << "underlined: an unbroken line below the words";
        // Equal coverage makes the total proportional to the text colour, so the baseline is
        // scaled by the ratio of the red channels: were they 200 and 150, the total should be 4/3
        // of normal. The 2 percent margin absorbs rounding.
        const double expected = normal * GetRValue(AdjustColor(clrDlgEdge, c.delta)) / GetRValue(AdjustColor(clrDlgEdge, -20));
        EXPECT_NEAR(got, expected, expected * 0.02);
    }
}

// ---- skin elements ----

TEST_F(CombosButtons, SkinElementsCreateTheButtons) {
    Host host;
    // All three elements carry id 5 on purpose of the lookup: FindControl has to tell them apart
    // by kind, and the casts below confirm that each kind created its own class.
    host.manager().LoadSkinText(
        host.hwnd(),
        "<skin>"
        "<linkbutton x=\"1\" y=\"2\" width=\"80\" height=\"18\" id=\"5\" fontid=\"3\" link=\"https://example.org/a b\">"
        "<text>Web</text><tooltip>Open</tooltip></linkbutton>"
        "<colorbutton x=\"1\" y=\"30\" width=\"30\" height=\"20\" id=\"5\"/>"
        "<menubutton x=\"1\" y=\"60\" width=\"90\" height=\"24\" id=\"5\" state=\"1\"><text>More</text></menubutton>"
        "</skin>");
    auto* link = dynamic_cast<CKtLinkButton*>(host.manager().FindControl(5, CTRLKIND_LINKBUTTON));
    ASSERT_TRUE(link);
    // The link is stored as written; the space in it is neither escaped nor cut off.
    EXPECT_EQ(link->GetLink(), CString(L"https://example.org/a b"));
    CString text;
    link->GetText(text);
    EXPECT_EQ(text, CString(L"Web"));
    EXPECT_TRUE(dynamic_cast<CKtColorButton*>(host.manager().FindControl(5, CTRLKIND_COLORBUTTON)));
    auto* menu = dynamic_cast<CKtMenuButton*>(host.manager().FindControl(5, CTRLKIND_MENUBUTTON));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->GetStateCount(), 1);
    // A skin element creates the button without a menu; that comes only with a later SetMenu call.
    EXPECT_FALSE(menu->GetMenu());
}

}  // namespace
