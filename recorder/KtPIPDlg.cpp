/*
 * Runs a dialog in which a device, format, frame rate and rectangle are chosen in controls,
 * gathered as text rows in a list and saved when the dialog is accepted. Controls are created once
 * and later looked up by id and kind, so both must agree wherever a control is named. The list is
 * the only store of the chosen inserts: ReadFile fills it, the buttons change it, and OnOK turns
 * its cells into items for CKtPipFile. The format and frame rate combos mirror the engine's
 * current device, so that device has to be set before they are filled.
 */
#include "KtPIPDlg.h"

#include "ColorScheme.h"
#include "KtCheck.h"
#include "KtComboBox.h"
#include "KtEdit.h"
#include "KtListCtrl.h"
#include "KtMenuEx.h"
#include "KtMessageDlg.h"
#include "KtPipFile.h"
#include "KtStatic.h"
#include "KtTableButton.h"
#include "KtTextButton.h"
#include "VFVideoCaptureX.h"

#include <array>
#include <vector>

using namespace Gdiplus;

namespace {

// The order must match the ALIGN_ commands, because the menu pairs entry i with ALIGN_LEFT_TOP +
// i: entry 4, "Right - Bottom", becomes command 14, which is ALIGN_RIGHT_BOTTOM.
constexpr const wchar_t* kAlignTexts[] = {L"Left - Top",      L"Top - Center",  L"Right - Top",
                                          L"Right - Center",  L"Right - Bottom", L"Bottom - Center",
                                          L"Left - Bottom",   L"Left - Center", L"Center"};

// List columns: kind, width, title. Kind 2 cells are edited in place.
struct Column {
    int kind;
    int width;
    const wchar_t* title;
};
// A column's position here is its cell number in ReadFile, AddToList and
// CKtPipFile::ItemFromCells, so moving one means changing all of them. The widths add up to 700
// pixels, more than the list is wide, hence the RecalcScroll calls.
constexpr Column kColumns[] = {{0, 60, L"Index"}, {0, 120, L"Input Device"}, {2, 60, L"X"},
                               {2, 60, L"Y"},     {2, 60, L"Width"},         {2, 60, L"Height"},
                               {0, 80, L"Frame Rate"}, {0, 200, L"Input Format"}};

// The right edge of the "Video Source" tab, where the frame's top line starts.
constexpr int kTabRight = 130;

// Rows count from 0 and labels from 1: row 0 gives "01", row 99 gives "100".
CString RowNumber(int row) {
    CString text;
    text.Format(L"%02d", row + 1);
    return text;
}

}  // namespace

// Only button commands are routed here; a change in a combo box arrives through the
// OnComboSelChange override.
BEGIN_MESSAGE_MAP(CKtPIPDlg, CKtDialogBase)
    ON_COMMAND(IDC_SETTINGS, OnSettings)
    ON_COMMAND(IDC_USE_BEST, OnUseBest)
    ON_COMMAND(IDC_ADD, OnAdd)
    ON_COMMAND(IDC_REMOVE, OnRemove)
    ON_COMMAND(IDC_CLEAR, OnClear)
    ON_COMMAND(IDC_ALIGN, OnAlign)
END_MESSAGE_MAP()

CKtPIPDlg::CKtPIPDlg(CVFVideoCaptureX* pCapture, const CString& mainDevice, int baseWidth, int baseHeight,
                     CWnd* pParent)
    : CKtDialogBase(pParent),
      m_pCapture(pCapture),
      m_strMainDevice(mainDevice),
      m_nBaseWidth(baseWidth),
      m_nBaseHeight(baseHeight) {}

// Defaulted here and not in the header because deleting m_pAlignMenu needs the full CKtMenuEx
// type, which the header only declares.
CKtPIPDlg::~CKtPIPDlg() = default;

// Null until the UI manager exists, so callers test the result. The cast holds because the lookup
// asks for the list kind and CreateControls registers IDC_LIST as a CKtListCtrl.
CKtListCtrl* CKtPIPDlg::List() const {
    return m_pUIManager ? static_cast<CKtListCtrl*>(m_pUIManager->FindControl(IDC_LIST, CTRLKIND_LISTCTRL)) : nullptr;
}

CKtComboBox* CKtPIPDlg::Combo(int id) const {
    return m_pUIManager ? static_cast<CKtComboBox*>(m_pUIManager->FindControl(id, CTRLKIND_COMBOBOX)) : nullptr;
}

// A missing control reads as an empty text, the same as an empty edit.
CString CKtPIPDlg::EditText(int id) const {
    CString text;
    if (m_pUIManager)
        if (CKtButton* c = m_pUIManager->FindControl(id, CTRLKIND_EDIT)) c->GetText(text);
    return text;
}

// Registers the controls under the ids and kinds that every later lookup uses. The base call must
// stay first, since m_pUIManager is dereferenced straight after it. The plain numbers (62, 30, 68,
// 70, 72, 74) are labels that only LayoutControls looks up again.
void CKtPIPDlg::CreateControls() {
    CKtDialogBase::CreateControls();
    CKtUIManager& ui = *m_pUIManager;
    // Returns the control as its base type so that a call can be chained, as the "Frame Rate"
    // label does to align its text. A null text leaves the control's own text alone, which the
    // combos, edits and list rely on.
    auto add = [&ui](int id, UINT kind, CKtButton* c, const wchar_t* text) {
        ui.AddControl(id, c, kind);
        if (text) c->SetText(text, FALSE);
        return c;
    };
    auto* tab = new CKtTableButton();
    tab->SetLargeCaption(FALSE);
    add(IDC_TAB_VIDEO, CTRLKIND_TABLEBUTTON, tab, L"Video Source");
    tab->SetCheck(1, FALSE);
    add(62, CTRLKIND_STATIC, new CKtStatic(), L"Input Device");
    auto combo = [&](int id) {
        auto* c = new CKtComboBox();
        c->SetEditable(FALSE);
        add(id, CTRLKIND_COMBOBOX, c, nullptr);
    };
    combo(IDC_DEVICE);
    add(IDC_SETTINGS, CTRLKIND_TEXTBUTTON, new CKtTextButton(), L"Settings");
    add(30, CTRLKIND_STATIC, new CKtStatic(), L"Frame Rate")->SetTextAlign(CKtButton::AlignRight);
    combo(IDC_FRAME_RATE);
    add(IDC_FORMAT_LABEL, CTRLKIND_STATIC, new CKtStatic(), L"Input Format");
    combo(IDC_FORMAT);
    auto* useBest = new CKtCheck();
    add(IDC_USE_BEST, CTRLKIND_CHECK, useBest, L"Use Best");
    useBest->SetCheck(0, FALSE);
    add(68, CTRLKIND_STATIC, new CKtStatic(), L"Target Area:    X");
    auto edit = [&](int id, const wchar_t* text) {
        auto* e = new CKtEdit();
        e->SetEditOnFocus(FALSE);
        e->SetNumberOnly(TRUE);
        add(id, CTRLKIND_EDIT, e, nullptr);
        e->SetText(text, FALSE);
    };
    edit(IDC_X, L"0");
    add(70, CTRLKIND_STATIC, new CKtStatic(), L"Y");
    edit(IDC_Y, L"0");
    add(72, CTRLKIND_STATIC, new CKtStatic(), L"Width");
    edit(IDC_WIDTH, L"120");
    add(74, CTRLKIND_STATIC, new CKtStatic(), L"Height");
    edit(IDC_HEIGHT, L"80");
    add(IDC_ALIGN, CTRLKIND_TEXTBUTTON, new CKtTextButton(), L"Align");
    add(IDC_ADD, CTRLKIND_TEXTBUTTON, new CKtTextButton(), L"Add To List");
    auto* list = new CKtListCtrl();
    list->SetMenusAllowed(FALSE);
    add(IDC_LIST, CTRLKIND_LISTCTRL, list, nullptr);
    // Adding in table order makes the column index equal to the cell number.
    for (const Column& c : kColumns) list->AddColumn(c.kind, c.width, c.title, FALSE);
    list->RecalcScroll();
    add(IDC_REMOVE, CTRLKIND_TEXTBUTTON, new CKtTextButton(), L"Remove");
    add(IDC_CLEAR, CTRLKIND_TEXTBUTTON, new CKtTextButton(), L"Clear");
}

void CKtPIPDlg::LayoutControls() {
    CKtDialogBase::LayoutControls();
    if (!m_pUIManager) return;
    CRect client;
    GetClientRect(&client);
    const int cw = client.Width();
    struct Place {
        int id;
        UINT kind;
        int x, y, w, h;
    };
    // Positions are in client pixels. Entries that use cw follow the right edge: with cw = 562 the
    // device combo runs from 109 to 442 and the Settings button from 452 to 542, leaving a gap of
    // 10 and a margin of 20.
    const Place places[] = {
        {IDC_TAB_VIDEO, CTRLKIND_TABLEBUTTON, 10, 40, 120, 30},
        {62, CTRLKIND_STATIC, 20, 90, 88, 22},
        {IDC_DEVICE, CTRLKIND_COMBOBOX, 109, 88, cw - 229, 22},
        {IDC_SETTINGS, CTRLKIND_TEXTBUTTON, cw - 110, 88, 90, 22},
        {30, CTRLKIND_STATIC, 18, 127, 82, 22},
        {IDC_FRAME_RATE, CTRLKIND_COMBOBOX, 109, 125, 82, 22},
        {IDC_FORMAT_LABEL, CTRLKIND_STATIC, 201, 127, 90, 22},
        {IDC_FORMAT, CTRLKIND_COMBOBOX, 292, 125, cw - 412, 22},
        {IDC_USE_BEST, CTRLKIND_CHECK, cw - 110, 125, 90, 22},
        {68, CTRLKIND_STATIC, 20, 188, 115, 22},
        {IDC_X, CTRLKIND_EDIT, 136, 185, 40, 22},
        {70, CTRLKIND_STATIC, 184, 188, 20, 22},
        {IDC_Y, CTRLKIND_EDIT, 205, 185, 40, 22},
        {72, CTRLKIND_STATIC, 255, 188, 45, 22},
        {IDC_WIDTH, CTRLKIND_EDIT, 301, 185, 40, 22},
        {74, CTRLKIND_STATIC, 351, 188, 50, 22},
        {IDC_HEIGHT, CTRLKIND_EDIT, 402, 185, 40, 22},
        {IDC_ALIGN, CTRLKIND_TEXTBUTTON, 452, 185, 90, 22},
        {IDC_ADD, CTRLKIND_TEXTBUTTON, (cw - 150) / 2, 220, 150, 22},
        {IDC_LIST, CTRLKIND_LISTCTRL, 10, 260, cw - 20, 300},
        {IDC_REMOVE, CTRLKIND_TEXTBUTTON, 10, 570, 80, 20},
        {IDC_CLEAR, CTRLKIND_TEXTBUTTON, 100, 570, 80, 20},
    };
    // An entry whose id and kind match no registered control is skipped silently, so a new control
    // needs the same pair here and in CreateControls.
    for (const Place& p : places)
        if (CKtButton* c = m_pUIManager->FindControl(p.id, p.kind)) c->Move(p.x, p.y, p.w, p.h, FALSE);
}

// Appends the current device's formats to whatever the combo holds and selects the first.
// OnComboSelChange and OnSettings empty the combo beforehand; in OnInitDialog it is still new.
void CKtPIPDlg::FillFormats(BOOL redraw) {
    CKtComboBox* formats = Combo(IDC_FORMAT);
    if (!formats || !m_pCapture) return;
    m_pCapture->RefreshVideoFormats();
    const long count = m_pCapture->VideoFormatCount();
    for (long i = 0; i < count; ++i) formats->AddString(m_pCapture->VideoFormatName(i));
    formats->SetCurSel(0, redraw);
}

// Unlike FillFormats this empties its combo itself, so callers can simply call it again after a
// device change.
void CKtPIPDlg::FillFrameRates(BOOL redraw) {
    CKtComboBox* rates = Combo(IDC_FRAME_RATE);
    if (!rates || !m_pCapture) return;
    m_pCapture->RefreshVideoFrameRates();
    rates->ResetContent();
    const long count = m_pCapture->VideoFrameRateCount();
    for (long i = 0; i < count; ++i) rates->AddString(m_pCapture->VideoFrameRateName(i));
    rates->SetCurSel(0, redraw);
}

BOOL CKtPIPDlg::OnInitDialog() {
    CKtDialogBase::OnInitDialog();
    SetWindowText(L"Picture In Picture Settings");
    MoveWindow(0, 0, kWidth, kHeight);
    // Centred only after MoveWindow, so that the final size is what gets centred.
    CenterWindow();

    m_pAlignMenu = std::make_unique<CKtMenuEx>();
    m_pAlignMenu->Create();
    for (int i = 0; i < 9; ++i) m_pAlignMenu->AppendItem(ALIGN_LEFT_TOP + i, kAlignTexts[i]);

    CKtComboBox* devices = Combo(IDC_DEVICE);
    CString first;
    BOOL firstHasSettings = FALSE;
    const long count = m_pCapture ? m_pCapture->VideoInputDeviceCount() : 0;
    for (long i = 0; i < count; ++i) {
        const CString name = m_pCapture->VideoInputDeviceName(i);
        // Only the first device is made current in the loop, because it is the one the combo will
        // show; its answer decides whether the Settings button starts enabled.
        if (i == 0) {
            first = name;
            m_pCapture->SetVideoInputDevice(name);
            firstHasSettings = m_pCapture->VideoInputDeviceHasSettings();
        }
        if (devices) devices->AddString(name);
    }
    if (devices) devices->SetCurSel(0, FALSE);
    if (CKtButton* settings = m_pUIManager->FindControl(IDC_SETTINGS, CTRLKIND_TEXTBUTTON))
        settings->Enable(firstHasSettings, FALSE);
    // Without a device the format combo stays empty, while the frame rates are still asked for
    // below.
    if (count > 0) {
        m_pCapture->SetVideoInputDevice(first);
        FillFormats(FALSE);
    }
    FillFrameRates(FALSE);
    ReadFile();
    return TRUE;
}

// Appends one row per saved insert. The result of Read needs no check: it clears the items first,
// so a missing or malformed file simply adds no rows.
void CKtPIPDlg::ReadFile() {
    CKtListCtrl* list = List();
    if (!list) return;
    std::vector<tagKtPipItem> items;
    CKtPipFile::Read(CKtPipFile::Path(), items);
    for (const tagKtPipItem& item : items) {
        const int row = list->GetRowCount();
        list->AddRow(RowNumber(row), 0);
        CString number;
        list->SetCellText(1, row, item.device, FALSE);
        const int values[] = {item.x, item.y, item.width, item.height};
        for (int i = 0; i < 4; ++i) {
            number.Format(L"%d", values[i]);
            list->SetCellText(2 + i, row, number, FALSE);
        }
        // Two decimals are shown, so a rate of 23.976 appears as 23.98, and the cell text is what
        // OnOK parses.
        number.Format(L"%3.2lf", item.frameRate);
        list->SetCellText(6, row, number, FALSE);
        list->SetCellText(7, row, item.format, FALSE);
    }
    list->RecalcScroll();
}

// Makes the newly chosen device current and rebuilds what depends on it. Changes in the format and
// frame rate combos also need no work here, since AddToList reads their text when it is wanted.
LRESULT CKtPIPDlg::OnComboSelChange(WPARAM wParam, LPARAM) {
    CKtComboBox* devices = Combo(IDC_DEVICE);
    // The sender comes as a CKtButton pointer in wParam, so it is cast to that type and the
    // comparison converts the combo to the same base.
    if (!devices || reinterpret_cast<CKtButton*>(wParam) != devices || !m_pCapture) return 0;
    CString name;
    devices->GetText(name);
    // Emptied before the name is tested, so that an empty name leaves no formats of the previous
    // device behind.
    if (CKtComboBox* formats = Combo(IDC_FORMAT)) formats->ResetContent();
    if (!name.IsEmpty()) {
        m_pCapture->SetVideoInputDevice(name);
        FillFormats(TRUE);
    }
    if (CKtButton* settings = m_pUIManager->FindControl(IDC_SETTINGS, CTRLKIND_TEXTBUTTON))
        settings->Enable(m_pCapture->VideoInputDeviceHasSettings(), TRUE);
    FillFrameRates(TRUE);
    return 0;
}

// Tests for settings again although the button is disabled without them, then rebuilds the
// formats, which puts the selection back on the first one.
void CKtPIPDlg::OnSettings() {
    if (!m_pCapture || !m_pCapture->VideoInputDeviceHasSettings()) return;
    m_pCapture->ShowVideoInputDeviceSettings();
    if (CKtComboBox* formats = Combo(IDC_FORMAT)) formats->ResetContent();
    FillFormats(TRUE);
}

// Works the opposite way to the check mark: while it is set, the format combo and its label are
// disabled.
void CKtPIPDlg::OnUseBest() {
    auto* useBest = static_cast<CKtCheck*>(m_pUIManager->FindControl(IDC_USE_BEST, CTRLKIND_CHECK));
    const BOOL enable = useBest && useBest->GetCheck() ? FALSE : TRUE;
    if (CKtComboBox* formats = Combo(IDC_FORMAT)) formats->Enable(enable, TRUE);
    if (CKtButton* label = m_pUIManager->FindControl(IDC_FORMAT_LABEL, CTRLKIND_STATIC)) label->Enable(enable, TRUE);
}

// Compares names without regard to case, first with the main recording's device and then with cell
// 1 of each row, so a device can appear in the list only once. The returned text is a literal and
// must not be freed.
const wchar_t* CKtPIPDlg::AddRefusal(const CString& device) const {
    if (device.CompareNoCase(m_strMainDevice) == 0) return L"Don't Add Main Video Capture Device!";
    if (CKtListCtrl* list = List())
        for (int row = 0; row < list->GetRowCount(); ++row)
            if (device.CompareNoCase(list->GetCellText(1, row)) == 0) return L"The Same Video Capture Has Existed!";
    return nullptr;
}

void CKtPIPDlg::AddToList() {
    // The dialog's only tab: adding works while it is selected.
    auto* tab = static_cast<CKtTableButton*>(m_pUIManager->FindControl(IDC_TAB_VIDEO, CTRLKIND_TABLEBUTTON));
    CKtListCtrl* list = List();
    if (!tab || !tab->GetCheck() || !list) return;
    CString device;
    if (CKtComboBox* devices = Combo(IDC_DEVICE)) devices->GetText(device);
    // Checked before AddRow, so a refused device leaves no empty row behind.
    if (const wchar_t* refusal = AddRefusal(device)) {
        ShowMessage(refusal);
        return;
    }
    // The count before adding is the index of the new row: with 2 rows present the new one is row
    // 2, labelled "03".
    const int row = list->GetRowCount();
    list->AddRow(RowNumber(row), 0);
    list->SetCellText(1, row, device, FALSE);
    const int edits[] = {IDC_X, IDC_Y, IDC_WIDTH, IDC_HEIGHT};
    // The order of the ids gives cells 2 to 5. The text goes in as typed; numbers are parsed and
    // limited only when OnOK builds the items.
    for (int i = 0; i < 4; ++i) list->SetCellText(2 + i, row, EditText(edits[i]), FALSE);
    CString text;
    if (CKtComboBox* rates = Combo(IDC_FRAME_RATE)) rates->GetText(text);
    list->SetCellText(6, row, text, FALSE);
    // Emptied so that the frame rate cannot end up in the format cell if the format combo is
    // missing.
    text.Empty();
    if (CKtComboBox* formats = Combo(IDC_FORMAT)) formats->GetText(text);
    list->SetCellText(7, row, text, FALSE);
    // The cells were set without redrawing, so the scroll range is updated and the list drawn once
    // for the whole row.
    list->RecalcScroll();
    list->Draw(nullptr, nullptr);
}

void CKtPIPDlg::OnAdd() { AddToList(); }

// Needed after a removal, because the labels are stored text: removing the second of 01, 02, 03
// leaves 01, 03, which becomes 01, 02.
void CKtPIPDlg::Renumber() {
    CKtListCtrl* list = List();
    if (!list) return;
    for (int row = 0; row < list->GetRowCount(); ++row) list->SetCellText(0, row, RowNumber(row), FALSE);
}

void CKtPIPDlg::OnRemove() {
    CKtListCtrl* list = List();
    if (!list) return;
    // A negative index means no row is selected; nothing is removed then.
    const int sel = list->GetSel();
    if (sel >= 0) list->RemoveRow(sel, FALSE);
    Renumber();
    list->RecalcScroll();
    list->Draw(nullptr, nullptr);
}

// Changes only the list. The file goes when OnOK passes the empty list to Write, so cancelling
// keeps the old inserts.
void CKtPIPDlg::OnClear() {
    if (CKtListCtrl* list = List()) list->RemoveAll(TRUE);
}

// For a base of 1920 x 1080 and an insert of 320 x 240, right is 1600, bottom 840 and the centre
// position 800, 420. An insert larger than the base gets negative positions: 400 in a base of 320
// gives -80 at the right and -40 centred. An unknown command leaves `out` untouched.
BOOL CKtPIPDlg::AlignPosition(int command, int bw, int bh, int w, int h, POINT* out) {
    if (!out) return FALSE;
    const int right = bw - w, bottom = bh - h, midX = (bw - w) / 2, midY = (bh - h) / 2;
    switch (command) {
    case ALIGN_LEFT_TOP: *out = {0, 0}; break;
    case ALIGN_TOP_CENTER: *out = {midX, 0}; break;
    case ALIGN_RIGHT_TOP: *out = {right, 0}; break;
    case ALIGN_RIGHT_CENTER: *out = {right, midY}; break;
    case ALIGN_RIGHT_BOTTOM: *out = {right, bottom}; break;
    case ALIGN_BOTTOM_CENTER: *out = {midX, bottom}; break;
    case ALIGN_LEFT_BOTTOM: *out = {0, bottom}; break;
    case ALIGN_LEFT_CENTER: *out = {0, midY}; break;
    case ALIGN_CENTER: *out = {midX, midY}; break;
    default: return FALSE;
    }
    return TRUE;
}

// Works from the sizes now in the edits and writes the result back as text, so later changes of
// width or height do not move the insert until an alignment is chosen again. Rows already in the
// list are not affected.
void CKtPIPDlg::ApplyAlignment(int command) {
    const CString width = EditText(IDC_WIDTH), height = EditText(IDC_HEIGHT);
    const int w = CKtPipFile::ParseInt(width.IsEmpty() ? CString(L"320") : width);
    const int h = CKtPipFile::ParseInt(height.IsEmpty() ? CString(L"240") : height);
    POINT pos;
    // `pos` is set only when the call succeeds, so an unknown command must leave here.
    if (!AlignPosition(command, m_nBaseWidth, m_nBaseHeight, w, h, &pos)) return;
    CString text;
    text.Format(L"%d", static_cast<int>(pos.x));
    if (CKtButton* x = m_pUIManager->FindControl(IDC_X, CTRLKIND_EDIT)) x->SetText(text, TRUE);
    text.Format(L"%d", static_cast<int>(pos.y));
    if (CKtButton* y = m_pUIManager->FindControl(IDC_Y, CTRLKIND_EDIT)) y->SetText(text, TRUE);
}

void CKtPIPDlg::OnAlign() {
    if (!m_pAlignMenu) return;
    POINT pt;
    ::GetCursorPos(&pt);
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it, and 0 when the
    // menu is dismissed. The commands start at 10, so 0 cannot be mistaken for one.
    const UINT cmd = m_pAlignMenu->TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, this);
    if (cmd) ApplyAlignment(static_cast<int>(cmd));
}

// Saves before the base class ends the dialog, while the list can still be read. A list without
// rows makes Write delete the file.
void CKtPIPDlg::OnOK() {
    CKtListCtrl* list = List();
    if (list) {
        // An open cell edit ends first, so what was typed is saved.
        list->KillFocus();
        std::vector<tagKtPipItem> items;
        for (int row = 0; row < list->GetRowCount(); ++row) {
            // Eight cells, one for each entry of kColumns; the index cell is passed along but
            // ItemFromCells does not use it.
            std::array<CString, 8> cells;
            for (int c = 0; c < 8; ++c) cells[c] = list->GetCellText(c, row);
            items.push_back(CKtPipFile::ItemFromCells(cells));
        }
        CKtPipFile::Write(CKtPipFile::Path(), items);
    }
    CKtDialogBase::OnOK();
}

// Draws the tab page's border over the base background. With a client height of 600 the bottom
// line lies at 250, between the "Add To List" button, which ends at 242, and the list, which
// starts at 260.
LRESULT CKtPIPDlg::OnPaintBackground(WPARAM wParam, LPARAM lParam) {
    CKtDialogBase::OnPaintBackground(wParam, lParam);
    auto* g = reinterpret_cast<Graphics*>(wParam);
    if (!g) return 0;
    CRect client;
    GetClientRect(&client);
    const int cw = client.Width();
    const int ch = client.Height();
    Pen pen(KtColor(clrDlgEdge, 255), 1);
    g->DrawLine(&pen, 10, 69, 10, ch - 350);
    g->DrawLine(&pen, 10, ch - 350, cw - 11, ch - 350);
    g->DrawLine(&pen, cw - 11, 69, cw - 11, ch - 350);
    // Begins at the tab's right edge and not at 10, so that no line separates the tab from its
    // page.
    g->DrawLine(&pen, kTabRight, 69, cw - 11, 69);
    return 0;
}
