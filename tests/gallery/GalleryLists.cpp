#include "GalleryLists.h"

#include "KtEdit.h"
#include "KtHListBox.h"
#include "KtListCtrl.h"
#include "KtVListBox.h"

#include <string>

namespace gallery {

void AddListRows(CKtUIManager& ui, int x, int y) {
    // Edit fields, 22 pixels high, 2 pixels apart: text, number only, disabled.
    struct Field {
        int id;
        const wchar_t* text;
        BOOL numberOnly;
        BOOL enabled;
    };
    const Field fields[] = {
        {IDC_EDIT_TEXT, L"Edit me", FALSE, TRUE},
        {IDC_EDIT_NUMBER, L"320", TRUE, TRUE},
        {IDC_EDIT_DISABLED, L"Disabled", FALSE, FALSE},
    };
    for (int i = 0; i < 3; ++i) {
        auto* field = new CKtEdit();
        field->SetNumberOnly(fields[i].numberOnly);  // before registering
        ui.AddControl(fields[i].id, field, CTRLKIND_EDIT);
        field->Move(x, y + i * 24, 100, 22, FALSE);
        field->SetText(fields[i].text, FALSE);
        if (!fields[i].enabled) field->Enable(FALSE, FALSE);
    }

    // The list control: more rows than fit, so it shows its vertical bar;
    // the columns (plus the 20 pixels it keeps spare) fit beside the bar,
    // so no horizontal one. The middle column is edited in place on a click.
    auto* list = new CKtListCtrl();
    ui.AddControl(IDC_LIST_CTRL, list, CTRLKIND_LISTCTRL);
    list->Move(x + 107, y, 180, 70, FALSE);
    list->AddColumn(CKtListCtrl::ColumnText, 30, L"No.", FALSE);
    list->AddColumn(CKtListCtrl::ColumnEdit, 46, L"Value", FALSE);
    list->AddColumn(CKtListCtrl::ColumnText, 64, L"Name", FALSE);
    const wchar_t* names[] = {L"Screen", L"Camera", L"Sound", L"Mouse", L"Keys"};
    for (int i = 0; i < 5; ++i) {
        list->AddRow(std::to_wstring(i + 1).c_str(), i);
        list->SetCellText(1, i, std::to_wstring((i + 1) * 10).c_str(), FALSE);
        list->SetCellText(2, i, names[i], FALSE);
    }
    list->RecalcScroll();

    // The list boxes have no entries yet: an empty cell area each.
    auto* vbox = new CKtVListBox();
    ui.AddControl(IDC_VLISTBOX, vbox, CTRLKIND_VLISTBOX);
    vbox->Move(x + 293, y, 90, 70, FALSE);
    vbox->RecalcScroll();

    auto* hbox = new CKtHListBox();
    ui.AddControl(IDC_HLISTBOX, hbox, CTRLKIND_HLISTBOX);
    hbox->Move(x + 389, y, 92, 70, FALSE);
    hbox->RecalcScroll();
}

}  // namespace gallery
