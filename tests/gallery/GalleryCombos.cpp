/*
 * Fills one row of the gallery with two combo boxes, a link, a colour button and a menu button.
 * Each control is allocated with new, registered with the UI manager under its identifier and
 * kind, then placed relative to the row's origin; nothing here deletes it.
 */
#include "GalleryCombos.h"

#include "KtColorButton.h"
#include "KtComboBox.h"
#include "KtLinkButton.h"
#include "KtMenuButton.h"
#include "KtMenuEx.h"

#include <memory>
#include <string>

namespace gallery {
namespace {

// A menu button that owns the menu it drops.
class CGalleryMenuButton : public CKtMenuButton {
public:
    CGalleryMenuButton() {
        m_menu.Create();
        m_menu.AppendItem(ID_MENU_BUTTON_FIRST, L"&First choice");
        m_menu.AppendSeparator();
        m_menu.AppendItem(ID_MENU_BUTTON_SECOND, L"&Second choice");
        // The button gets a pointer to its own member, so the menu lives exactly as long as the
        // button.
        SetMenu(&m_menu);
    }
    ~CGalleryMenuButton() override {
        if (m_menu.GetSafeHmenu()) m_menu.Destroy();
    }

private:
    CKtMenuEx m_menu;
};

}  // namespace

void AddComboRow(CKtUIManager& ui, int x, int y) {
    const wchar_t* formats[] = {L"WAV", L"WMA", L"AVI"};
    auto* choice = new CKtComboBox();
    ui.AddControl(IDC_COMBO_CHOICE, choice, CTRLKIND_COMBOBOX);
    choice->Move(x, y, 110, 22, FALSE);
    // The format cycles while the number runs on: "WAV 0", "WMA 1", "AVI 2", "WAV 3", up to "AVI
    // 23".
    for (int i = 0; i < 24; ++i) choice->AddString((std::wstring(formats[i % 3]) + L" " + std::to_wstring(i)).c_str());
    choice->SetCurSel(0, FALSE);

    auto* editable = new CKtComboBox();
    editable->SetEditable(TRUE);
    ui.AddControl(IDC_COMBO_EDITABLE, editable, CTRLKIND_COMBOBOX);
    editable->Move(x + 118, y, 110, 22, FALSE);
    for (int fps = 1; fps <= 30; ++fps) editable->AddString(std::to_wstring(fps).c_str());
    // Indexes start at 0 but the entries at 1, so index 14 selects "15".
    editable->SetCurSel(14, FALSE);

    auto* link = new CKtLinkButton();
    ui.AddControl(IDC_LINK, link, CTRLKIND_LINKBUTTON);
    link->Move(x + 236, y, 70, 22, FALSE);
    link->SetText(L"Web link", FALSE);
    link->SetLink(L"https://example.org/");
    link->SetTooltip(L"Opens a web page");

    auto* color = new CKtColorButton();
    ui.AddControl(IDC_COLOR, color, CTRLKIND_COLORBUTTON);
    color->Move(x + 312, y + 1, 40, 20, FALSE);
    color->SetColor(RGB(236, 143, 9), FALSE);

    auto* menu = new CGalleryMenuButton();
    ui.AddControl(IDC_MENU_BUTTON, menu, CTRLKIND_MENUBUTTON);
    menu->Move(x + 360, y, 90, 22, FALSE);
    menu->SetFontId(1);
    menu->SetText(L"Options", FALSE);
}

}  // namespace gallery
