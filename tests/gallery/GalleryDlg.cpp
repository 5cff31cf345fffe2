/*
 * Builds the gallery dialog from a template registered in code, fills it with live and frozen
 * controls, and reports what the user does in a result line. Commands pass through OnCommand,
 * which records them before the base class gets them; tabs, radios, message buttons and the menu
 * button have handlers in the message map. Handlers find their controls again by identifier and
 * kind through Control, so both must match what CreateControls registered. The popup menus are
 * built on first use and kept until the window or the dialog object goes away.
 */
#include "GalleryDlg.h"

#include "GalleryCombos.h"
#include "GalleryLists.h"

#include "ColorScheme.h"
#include "KtButton.h"
#include "KtCheck.h"
#include "KtMenuEx.h"
#include "KtMessageDlg.h"
#include "KtProgress.h"
#include "KtRadio.h"
#include "KtSlider.h"
#include "KtStatic.h"
#include "KtTableButton.h"
#include "KtTextButton.h"

#include <cmath>

using namespace gallery;
using namespace Gdiplus;

namespace {

// The gallery's own template: a 606 x 500 popup (dialog units are 2 px).
constexpr UINT IDD_GALLERY = 9101;

// Registers the template once per process; later dialogs find the flag set and return. The flag
// has no lock, which relies on use from the UI thread alone. With 2 pixel units the 606 x 500
// pixels become 303 x 250 dialog units.
void RegisterGalleryTemplate() {
    static bool done = false;
    if (done) return;
    DialogTemplate t;
    t.id = IDD_GALLERY;
    t.style = WS_POPUP | WS_MINIMIZEBOX | DS_SETFONT;
    t.cx = kWidth / kDialogUnitPixelsX;
    t.cy = kHeight / kDialogUnitPixelsY;
    t.caption = kTitle;
    RegisterDialogTemplate(t);
    done = true;
}

// Called in the constructor's initialiser list, so the template is registered before the base
// class receives its identifier.
UINT Gallery() {
    RegisterGalleryTemplate();
    return IDD_GALLERY;
}

// A control frozen in one mouse state, for showing that state's look: it
// ignores the mouse, so nothing moves it out of the pose.
template <class T>
class CPosed : public T {
public:
    // The pose is set once at construction. The this-> is needed because SetState comes from a
    // base class that depends on T.
    explicit CPosed(int state) { this->SetState(state); }
    BOOL OnMouseMessage(HWND, UINT, POINT*) override { return FALSE; }
};

// Row labels: text and top edge of their row.
struct Row {
    // The label's own top edge, which differs from that of the controls beside it: the text
    // buttons start at y 80, their label at 84.
    const wchar_t* label;
    int y;
};
// The order matters: labels get consecutive identifiers from IDC_LABEL_FIRST, so these eleven rows
// take 400 to 410.
constexpr Row kRows[] = {
    {L"Tabs", 46},        {L"Text buttons", 84}, {L"Image buttons", 114}, {L"Check boxes", 143},
    {L"Radio buttons", 171}, {L"Static texts", 202}, {L"Sliders", 233},   {L"Progress bars", 261},
    {L"Messages", 294},   {L"Result", 324},      {L"Composite", 352},
};

// Gives columns at x 105, 203, 301, 399 and 497; controls 95 pixels wide leave gaps of 3.
constexpr int kRowStep = 98;  // spacing of checks and radios

}  // namespace

// The ranges need consecutive identifiers: a control numbered between the first and last of a
// range would reach that handler too. The live text button and check box have no entry because
// OnCommand deals with them.
BEGIN_MESSAGE_MAP(CGalleryDlg, CKtDialogBase)
    ON_COMMAND_RANGE(IDC_TAB_FIRST, IDC_TAB_FIRST + 3, OnTab)
    ON_COMMAND_RANGE(IDC_RADIO_ONE, IDC_RADIO_TWO, OnRadio)
    ON_COMMAND_RANGE(IDC_MESSAGE_OK, IDC_MESSAGE_YESNO, OnMessageButton)
    ON_COMMAND(IDC_MENU, OnMenuButton)
    ON_MESSAGE(UM_SLIDERCHANGED, OnSliderChanged)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CGalleryDlg::CGalleryDlg(CWnd* pParent) : CKtDialogBase(Gallery(), pParent) {}

// Covers a dialog whose window never received WM_DESTROY; after OnDestroy it finds both pointers
// empty and does nothing. It is defined here because the header only forward-declares CKtMenuEx,
// and unique_ptr needs the full type to delete it.
CGalleryDlg::~CGalleryDlg() { DestroyMenus(); }

// Returns null while there is no UI manager, so handlers test the result. They also downcast it
// according to the kind they asked for, so a control must be registered under the kind that fits
// its class.
CKtButton* CGalleryDlg::Control(int id, UINT kind) const {
    return m_pUIManager ? m_pUIManager->FindControl(id, kind) : nullptr;
}

// Returning TRUE leaves the choice of the initial focus to Windows.
BOOL CGalleryDlg::OnInitDialog() {
    CKtDialogBase::OnInitDialog();
    SetWindowText(kTitle);
    CenterWindow();
    return TRUE;
}

// The base class runs first, and m_pUIManager must exist once it returns, since it is dereferenced
// straight away.
void CGalleryDlg::CreateControls() {
    CKtDialogBase::CreateControls();
    CKtUIManager& ui = *m_pUIManager;
    // Registers, places and optionally labels a control, then returns the same pointer so that
    // calls can be chained. The result is typed CKtButton, hence the casts below wherever a method
    // of the derived class is needed. A null text skips SetText.
    auto add = [&ui](int id, UINT kind, CKtButton* c, int x, int y, int w, int h, const wchar_t* text) {
        ui.AddControl(id, c, kind);
        c->Move(x, y, w, h, FALSE);
        if (text) c->SetText(text, FALSE);
        return c;
    };

    // Row labels.
    int label = IDC_LABEL_FIRST;
    for (const Row& row : kRows) add(label++, CTRLKIND_STATIC, new CKtStatic(), 10, row.y, 92, 20, row.label);

    // Tabs: two with the large caption, two with the small one; the first is checked.
    const wchar_t* tabs[] = {L"Screen", L"Video", L"Audio", L"Effects"};
    // Tabs are 95 pixels wide at a step of 96, so they start at x 105, 201, 297 and 393 with one
    // pixel between them.
    for (int i = 0; i < 4; ++i) {
        auto* tab = new CKtTableButton();
        add(IDC_TAB_FIRST + i, CTRLKIND_TABLEBUTTON, tab, 105 + i * 96, 40, 95, 30, tabs[i]);
        tab->SetLargeCaption(i < 2);
        tab->SetCheck(i == 0, FALSE);
    }

    // Text buttons: live, hover, pressed, disabled.
    CKtButton* live = add(IDC_TEXT_LIVE, CTRLKIND_TEXTBUTTON, new CKtTextButton(), kTextLive.x, kTextLive.y,
                          kTextLive.w, kTextLive.h, L"Click me");
    live->SetTooltip(L"A text button\r\nwith a tooltip");
    add(IDC_TEXT_HOVER, CTRLKIND_TEXTBUTTON, new CPosed<CKtTextButton>(CKtButton::StateHover), 205, 80, 90, 24,
        L"Hover");
    add(IDC_TEXT_PRESSED, CTRLKIND_TEXTBUTTON, new CPosed<CKtTextButton>(CKtButton::StatePressed), 305, 80, 90, 24,
        L"Pressed");
    add(IDC_TEXT_DISABLED, CTRLKIND_TEXTBUTTON, new CKtTextButton(), 405, 80, 90, 24, L"Disabled")
        ->Enable(FALSE, FALSE);

    // Image buttons: the close strip in its four looks, a live minimise
    // button, and the minimise strip in its four looks.
    const CString close = CKtUIManager::ProgramFolder() + L"skin/btn/dia-close.png";
    const CString minimise = CKtUIManager::ProgramFolder() + L"skin/btn/dia-min.png";
    // The -1 is not a control state but a marker for the disabled look, which the helper below
    // produces with Enable.
    const int looks[] = {CKtButton::StateNormal, CKtButton::StateHover, CKtButton::StatePressed, -1};
    auto image = [&](int id, int x, const CString& path, int look) {
        // The disabled copy is posed as well, in the normal state, so all four copies ignore the
        // mouse.
        CKtButton* b = look < 0 ? new CPosed<CKtButton>(CKtButton::StateNormal) : new CPosed<CKtButton>(look);
        add(id, CTRLKIND_BUTTON, b, x, 114, 16, 16, nullptr);
        b->SetKeepBackground(TRUE);
        b->LoadImage(path.GetString());
        if (look < 0) b->Enable(FALSE, FALSE);
    };
    for (int i = 0; i < 4; ++i) image(IDC_IMAGE_FIRST + i, 105 + i * 24, close, looks[i]);
    CKtButton* liveImage = add(IDC_IMAGE_LIVE, CTRLKIND_BUTTON, new CKtButton(), 213, 114, 16, 16, nullptr);
    liveImage->SetKeepBackground(TRUE);
    liveImage->LoadImage(minimise.GetString());
    liveImage->SetTooltip(L"An image button");
    // The second strip continues the identifiers after the first: 321 to 324 show the close image,
    // 325 to 328 the minimise image.
    for (int i = 0; i < 4; ++i) image(IDC_IMAGE_FIRST + 4 + i, 245 + i * 24, minimise, looks[i]);

    // Check boxes: live, hover, checked, disabled, disabled and checked.
    CKtButton* check = add(IDC_CHECK_LIVE, CTRLKIND_CHECK, new CKtCheck(), kCheckLive.x, kCheckLive.y, kCheckLive.w,
                           kCheckLive.h, L"Check me");
    check->SetTooltip(L"A check box");
    add(IDC_CHECK_HOVER, CTRLKIND_CHECK, new CPosed<CKtCheck>(CKtButton::StateHover), 105 + kRowStep, 140, 95, 22,
        L"Hover");
    // The cast is valid because the object is created as a CKtCheck in the same expression.
    static_cast<CKtCheck*>(add(IDC_CHECK_CHECKED, CTRLKIND_CHECK, new CKtCheck(), 105 + 2 * kRowStep, 140, 95, 22,
                               L"Checked"))
        ->SetCheck(1, FALSE);
    add(IDC_CHECK_DISABLED, CTRLKIND_CHECK, new CKtCheck(), 105 + 3 * kRowStep, 140, 95, 22, L"Disabled")
        ->Enable(FALSE, FALSE);
    auto* disabledChecked = static_cast<CKtCheck*>(
        add(IDC_CHECK_DISABLED_CHECKED, CTRLKIND_CHECK, new CKtCheck(), 105 + 4 * kRowStep, 140, 95, 22, L"Dis. on"));
    disabledChecked->SetCheck(1, FALSE);
    disabledChecked->Enable(FALSE, FALSE);

    // Radio buttons: a live group of two, hover, disabled, disabled and checked.
    static_cast<CKtRadio*>(add(IDC_RADIO_ONE, CTRLKIND_RADIO, new CKtRadio(), 105, 168, 95, 22, L"One"))
        ->SetCheck(1, FALSE);
    add(IDC_RADIO_TWO, CTRLKIND_RADIO, new CKtRadio(), 105 + kRowStep, 168, 95, 22, L"Two");
    add(IDC_RADIO_HOVER, CTRLKIND_RADIO, new CPosed<CKtRadio>(CKtButton::StateHover), 105 + 2 * kRowStep, 168, 95, 22,
        L"Hover");
    add(IDC_RADIO_DISABLED, CTRLKIND_RADIO, new CKtRadio(), 105 + 3 * kRowStep, 168, 95, 22, L"Disabled")
        ->Enable(FALSE, FALSE);
    auto* radioOn = static_cast<CKtRadio*>(
        add(IDC_RADIO_DISABLED_CHECKED, CTRLKIND_RADIO, new CKtRadio(), 105 + 4 * kRowStep, 168, 95, 22, L"Dis. on"));
    radioOn->SetCheck(1, FALSE);
    radioOn->Enable(FALSE, FALSE);

    // Static texts: left, centred, right, disabled.
    const wchar_t* statics[] = {L"Left aligned", L"Centred", L"Right aligned", L"Disabled"};
    // Index 0 keeps the control's default alignment; only the centred and right-aligned ones set
    // it.
    for (int i = 0; i < 4; ++i) {
        CKtButton* s = add(IDC_STATIC_FIRST + i, CTRLKIND_STATIC, new CKtStatic(), 105 + i * 122, 202, 118, 22,
                           statics[i]);
        if (i == 1) s->SetTextAlign(CKtButton::AlignCenter);
        if (i == 2) s->SetTextAlign(CKtButton::AlignRight);
        if (i == 3) s->Enable(FALSE, FALSE);
    }

    // Sliders: live (drives the value and the second progress bar),
    // disabled, thumb shown only under the mouse.
    auto* slider = static_cast<CKtSlider*>(add(IDC_SLIDER_LIVE, CTRLKIND_SLIDER, new CKtSlider(), kSliderLive.x,
                                               kSliderLive.y, kSliderLive.w, kSliderLive.h, nullptr));
    slider->SetNotifyWhileDragging(TRUE);
    // The start value is written out separately for the slider, the label beside it and the second
    // progress bar's position and text. Change them together, or the row disagrees until
    // OnSliderChanged next runs.
    slider->SetPos(40, FALSE);
    add(IDC_SLIDER_VALUE, CTRLKIND_STATIC, new CKtStatic(), 262, 232, 38, 20, L"40");
    auto* disabledSlider = static_cast<CKtSlider*>(
        add(IDC_SLIDER_DISABLED, CTRLKIND_SLIDER, new CKtSlider(), 305, 232, 130, 18, nullptr));
    disabledSlider->SetPos(30, FALSE);
    disabledSlider->Enable(FALSE, FALSE);
    auto* hoverSlider = static_cast<CKtSlider*>(
        add(IDC_SLIDER_HOVER_THUMB, CTRLKIND_SLIDER, new CKtSlider(), 445, 232, 150, 18, nullptr));
    hoverSlider->SetPos(70, FALSE);
    hoverSlider->SetThumbOnHover(TRUE);

    // Progress bars: empty, live with its value, full, disabled.
    const double positions[] = {0, 40, 100, 60};
    // Index 1 is the bar that OnSliderChanged looks up as IDC_PROGRESS_FIRST + 1, so its place in
    // the row must not change.
    for (int i = 0; i < 4; ++i) {
        auto* bar = static_cast<CKtProgress*>(
            add(IDC_PROGRESS_FIRST + i, CTRLKIND_PROGRESS, new CKtProgress(), 105 + i * 124, 262, 118, 16, nullptr));
        bar->SetPos(positions[i], FALSE);
        if (i == 1) bar->SetText(L"40 %", FALSE);
        if (i == 3) bar->Enable(FALSE, FALSE);
    }

    // Message dialogs of each type, and the menu.
    add(IDC_MESSAGE_OK, CTRLKIND_TEXTBUTTON, new CKtTextButton(), 105, 290, 92, 24, L"OK");
    add(IDC_MESSAGE_OKCANCEL, CTRLKIND_TEXTBUTTON, new CKtTextButton(), 205, 290, 92, 24, L"OK / Cancel");
    add(IDC_MESSAGE_YESNO, CTRLKIND_TEXTBUTTON, new CKtTextButton(), 305, 290, 92, 24, L"Yes / No");
    add(IDC_MENU, CTRLKIND_TEXTBUTTON, new CKtTextButton(), kMenuButton.x, kMenuButton.y, kMenuButton.w,
        kMenuButton.h, L"Menu...");

    add(IDC_RESULT, CTRLKIND_STATIC, new CKtStatic(), 105, 324, 480, 20, L"Nothing chosen yet");

    CreateCompositeControls();
}

void CGalleryDlg::CreateCompositeControls() {
    // The composite controls inside kCompositeArea (491 x 106 pixels): edit
    // fields, the list control and the list boxes in the upper 70 pixels,
    // the combo boxes and the link, colour and menu buttons in the row below.
    AddListRows(*m_pUIManager, kCompositeArea.x + 5, kCompositeArea.y + 4);
    // Measured from the bottom edge: 352 + 106 - 27 puts the row at y 431. The lists above start
    // at 356 and are 70 high, ending at 426, which leaves 5 pixels between the two.
    AddComboRow(*m_pUIManager, kCompositeArea.x + 5, kCompositeArea.y + kCompositeArea.h - 27);
}

// The frame is drawn after the base class has painted, or the background would cover it. wParam
// carries a GDI+ Graphics pointer; when it is null, only the base class's part runs.
LRESULT CGalleryDlg::OnPaintBackground(WPARAM wParam, LPARAM lParam) {
    CKtDialogBase::OnPaintBackground(wParam, lParam);
    if (auto* g = reinterpret_cast<Graphics*>(wParam)) {
        Pen room(KtColor(AdjustColor(clrDlgEdge, -60)), 1);
        g->DrawRectangle(&room, kCompositeArea.x, kCompositeArea.y, kCompositeArea.w, kCompositeArea.h);
    }
    return 0;
}

// LOWORD drops the notification code and keeps the identifier. Recording comes before the base
// call that leads to the mapped handlers, so a click on "Yes / No" stores 382 before its message
// dialog opens.
BOOL CGalleryDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    m_commands.push_back(LOWORD(static_cast<uintptr_t>(wParam)));
    if (LOWORD(static_cast<uintptr_t>(wParam)) == IDC_TEXT_LIVE) SetResultText(L"Clicked: Click me");
    if (LOWORD(static_cast<uintptr_t>(wParam)) == IDC_CHECK_LIVE) {
        // The text reflects the state the check box has when its command arrives; a control that
        // can't be found reads as off.
        auto* c = static_cast<CKtCheck*>(Control(IDC_CHECK_LIVE, CTRLKIND_CHECK));
        SetResultText(c && c->GetCheck() ? L"Check box: on" : L"Check box: off");
    }
    return CKtDialogBase::OnCommand(wParam, lParam);
}

// Comparing each tab with the clicked identifier sets one and clears the rest: for 302 the third
// tab is checked and the other three are not. Only the check marks change.
void CGalleryDlg::OnTab(UINT id) {
    for (int i = 0; i < 4; ++i)
        if (auto* tab = static_cast<CKtTableButton*>(Control(IDC_TAB_FIRST + i, CTRLKIND_TABLEBUTTON)))
            tab->SetCheck(static_cast<UINT>(IDC_TAB_FIRST + i) == id, TRUE);
}

// Makes the two live radios exclude each other. The hover and disabled samples, 342 to 344, lie
// outside the loop and keep their state.
void CGalleryDlg::OnRadio(UINT id) {
    for (int r = IDC_RADIO_ONE; r <= IDC_RADIO_TWO; ++r)
        if (auto* radio = static_cast<CKtRadio*>(Control(r, CTRLKIND_RADIO)))
            radio->SetCheck(static_cast<UINT>(r) == id, TRUE);
}

// The defaults serve IDC_MESSAGE_OK; the message map lets only the three message identifiers
// through, so no other case is needed.
void CGalleryDlg::OnMessageButton(UINT id) {
    int type = CKtMessageDlg::TypeOK;
    const wchar_t* text = L"A message with an OK button.";
    if (id == IDC_MESSAGE_OKCANCEL) {
        type = CKtMessageDlg::TypeOKCancel;
        text = L"A longer message with OK and Cancel. The text wraps at the width of the dialog, and the dialog "
               L"grows with the number of lines it takes.";
    } else if (id == IDC_MESSAGE_YESNO) {
        type = CKtMessageDlg::TypeYesNo;
        text = L"Do you like the gallery?";
    }
    const int result = ShowMessage(text, type);
    m_messageResults.push_back(result);
    CString line;
    line.Format(L"Message type %d: result %d", type, result);
    SetResultText(line);
}

void CGalleryDlg::OnMenuButton() { OpenMenu(); }

// Builds both menus on the first call and reuses them afterwards, so the items are appended just
// once. The submenu is made first because the main menu takes a pointer to it.
UINT CGalleryDlg::OpenMenu() {
    if (!m_pMenu) {
        m_pSubMenu = std::make_unique<CKtMenuEx>();
        m_pSubMenu->Create();
        m_pSubMenu->AppendItem(ID_SUBMENU_ONE, L"Sub &one");
        m_pSubMenu->AppendItem(ID_SUBMENU_TWO, L"Sub &two");
        m_pMenu = std::make_unique<CKtMenuEx>();
        m_pMenu->Create();
        m_pMenu->AppendItem(ID_MENU_FIRST, L"&First item");
        m_pMenu->AppendItem(ID_MENU_CHECKED, L"&Checked item");
        m_pMenu->AppendSeparator();
        m_pMenu->AppendItem(ID_MENU_DISABLED, L"&Disabled item");
        m_pMenu->AppendItem(ID_MENU_CUT, L"Cu&t\tCtrl+X");
        m_pMenu->AppendSubMenu(m_pSubMenu.get(), L"&More");
    }
    // Set again at each opening, by zero-based position and not by command. The separator counts
    // as position 2, which makes the disabled item number 3.
    m_pMenu->CheckItemAt(1, TRUE);
    m_pMenu->EnableItemAt(3, FALSE);
    // The button's lower left corner, client (405, 314), converted because popup menus are tracked
    // in screen coordinates.
    POINT at{kMenuButton.x, kMenuButton.y + kMenuButton.h};
    ClientToScreen(&at);
    // TPM_RETURNCMD asks for the choice as the return value instead of a WM_COMMAND, which is why
    // it is kept in m_nLastMenuCommand.
    const UINT cmd = m_pMenu->TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, this);
    m_nLastMenuCommand = cmd;
    CString line;
    line.Format(L"Menu: command %u", cmd);
    SetResultText(line);
    return cmd;
}

LRESULT CGalleryDlg::OnSliderChanged(WPARAM wParam, LPARAM) {
    auto* slider = reinterpret_cast<CKtSlider*>(wParam);
    // The other sliders have no linked controls. The pointer is only compared here and is not used
    // until it has matched the live slider.
    if (!slider || slider != Control(IDC_SLIDER_LIVE, CTRLKIND_SLIDER)) return 0;
    // Rounds to the nearest whole number, so 39.6 shows as 40; label and bar both use this value
    // and can't differ.
    const int value = static_cast<int>(std::lround(slider->GetPos()));
    CString text;
    text.Format(L"%d", value);
    if (CKtButton* label = Control(IDC_SLIDER_VALUE, CTRLKIND_STATIC)) label->SetText(text, TRUE);
    if (auto* bar = static_cast<CKtProgress*>(Control(IDC_PROGRESS_FIRST + 1, CTRLKIND_PROGRESS))) {
        text.Format(L"%d %%", value);
        bar->SetText(text, FALSE);
        bar->SetPos(value, FALSE);
        // One explicit Draw after both changes, so text and position appear together.
        bar->Draw(nullptr, nullptr);
    }
    return 0;
}

// Does nothing when the result line doesn't exist, so callers need no check of their own.
void CGalleryDlg::SetResultText(const CString& text) {
    if (CKtButton* result = Control(IDC_RESULT, CTRLKIND_STATIC)) result->SetText(text, TRUE);
}

// The menus go before the base class handles the message, while the window that tracked them still
// exists.
void CGalleryDlg::OnDestroy() {
    DestroyMenus();
    CKtDialogBase::OnDestroy();
}

void CGalleryDlg::DestroyMenus() {
    // Destroying the menu destroys the submenu it opens as well.
    if (m_pMenu && m_pMenu->GetSafeHmenu()) m_pMenu->Destroy();
    // The handle is tested again because destroying the main menu may already have taken the
    // submenu with it; only a submenu that still has a handle is destroyed here.
    if (m_pSubMenu && m_pSubMenu->GetSafeHmenu()) m_pSubMenu->Destroy();
    // The main menu is released first since it was given a raw pointer to the submenu. Empty
    // pointers make a repeated call harmless and let OpenMenu build the menus afresh.
    m_pMenu.reset();
    m_pSubMenu.reset();
}
