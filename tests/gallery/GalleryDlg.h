#pragma once
// The gallery: a skinned dialog that shows every control of the skin
// framework in each of its states. One row per control family: a live
// control that follows the mouse, then copies frozen in the hover, pressed
// and disabled looks. Message box buttons open the message dialog of each
// type, a menu button opens a skinned popup menu with a submenu,
// separators, a disabled and a checked item. The last clicked command and
// the last menu choice show in the result line.
//
// Used by the gallery program, the integration tests and the UI benchmark.
// UI thread only.

#include "KtDialogBase.h"

#include <memory>
#include <vector>

class CKtMenuEx;
class CKtButton;

namespace gallery {

constexpr int kWidth = 606;
constexpr int kHeight = 500;
constexpr wchar_t kTitle[] = L"Gallery";

// Control identifiers (all below 1000, none equal to IDOK / IDCANCEL).
enum : int {
    IDC_TAB_FIRST = 300,  // four tabs, 300..303
    IDC_TEXT_LIVE = 310,  // live text button with a tooltip
    IDC_TEXT_HOVER = 311,
    IDC_TEXT_PRESSED = 312,
    IDC_TEXT_DISABLED = 313,
    IDC_IMAGE_LIVE = 320,   // live image button (minimise strip)
    IDC_IMAGE_FIRST = 321,  // frozen close and minimise strips, 321..328
    IDC_CHECK_LIVE = 330,   // live check box with a tooltip
    IDC_CHECK_HOVER = 331,
    IDC_CHECK_CHECKED = 332,
    IDC_CHECK_DISABLED = 333,
    IDC_CHECK_DISABLED_CHECKED = 334,
    IDC_RADIO_ONE = 340,  // live radio group 340, 341
    IDC_RADIO_TWO = 341,
    IDC_RADIO_HOVER = 342,
    IDC_RADIO_DISABLED = 343,
    IDC_RADIO_DISABLED_CHECKED = 344,
    IDC_STATIC_FIRST = 350,  // left, centred, right, disabled: 350..353
    IDC_SLIDER_LIVE = 360,
    IDC_SLIDER_DISABLED = 361,
    IDC_SLIDER_HOVER_THUMB = 362,
    IDC_SLIDER_VALUE = 363,
    IDC_PROGRESS_FIRST = 370,  // 0 %, live (follows the slider), 100 %, disabled: 370..373
    IDC_MESSAGE_OK = 380,
    IDC_MESSAGE_OKCANCEL = 381,
    IDC_MESSAGE_YESNO = 382,
    IDC_MENU = 383,
    IDC_RESULT = 384,
    IDC_LABEL_FIRST = 400,  // row labels, 400 and up
};

// Items of the menu behind IDC_MENU.
enum : int {
    ID_MENU_FIRST = 201,
    ID_MENU_CHECKED = 202,
    ID_MENU_DISABLED = 203,
    ID_MENU_CUT = 204,
    ID_SUBMENU_ONE = 211,
    ID_SUBMENU_TWO = 212,
};
// Positions in that menu: 0 first, 1 checked, 2 separator, 3 disabled,
// 4 cut, 5 the submenu.
constexpr int kMenuItemCount = 6;

// Where the controls sit (client coordinates): x, y, width, height.
struct Place {
    int x, y, w, h;
};
constexpr Place kTextLive{105, 80, 90, 24};
constexpr Place kCheckLive{105, 140, 95, 22};
constexpr Place kSliderLive{105, 232, 150, 18};
constexpr Place kMenuButton{405, 290, 92, 24};
// Room kept free for the composite controls (edit fields, combo boxes,
// list control, list boxes, link, colour and menu buttons).
constexpr Place kCompositeArea{105, 352, 491, 106};

}  // namespace gallery

class CGalleryDlg : public CKtDialogBase {
public:
    explicit CGalleryDlg(CWnd* pParent = nullptr);
    ~CGalleryDlg() override;

    // Every WM_COMMAND identifier that reached the dialog, in order.
    const std::vector<int>& Commands() const { return m_commands; }
    // The command the menu returned the last time it was tracked (0: none).
    UINT LastMenuCommand() const { return m_nLastMenuCommand; }
    // Results of the message dialogs opened from the gallery, in order.
    const std::vector<int>& MessageResults() const { return m_messageResults; }
    // The control registered with `id` and `kind`, or null.
    CKtButton* Control(int id, UINT kind) const;
    // Opens the menu below its button and returns the chosen command.
    UINT OpenMenu();

protected:
    BOOL OnInitDialog() override;
    void CreateControls() override;
    LRESULT OnPaintBackground(WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The composite controls join here: one row each inside
    // gallery::kCompositeArea.
    void CreateCompositeControls();

    afx_msg void OnTab(UINT id);
    afx_msg void OnRadio(UINT id);
    afx_msg void OnMessageButton(UINT id);
    afx_msg void OnMenuButton();
    afx_msg LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    void SetResultText(const CString& text);
    void DestroyMenus();

    std::vector<int> m_commands;
    std::vector<int> m_messageResults;
    UINT m_nLastMenuCommand = 0;
    std::unique_ptr<CKtMenuEx> m_pMenu;
    std::unique_ptr<CKtMenuEx> m_pSubMenu;
};
