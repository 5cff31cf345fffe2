/*
 * Implements a field whose text can be picked from a popup list and, when editable, typed into a
 * hosted edit window. The entries live in the popup's list, not here, so the entry methods go
 * through m_pDropWnd and cope with its absence. The edit window exists only around a period of
 * focus: SetFocus creates it with the stored text, and KillFocus reads the text back and destroys
 * it. A left click first gives focus, then opens or closes the popup depending on where it landed.
 * Without an edit window, DrawContent paints the text at the matching height.
 */
#include "KtComboBox.h"

#include "ColorScheme.h"
#include "KtComboBoxList.h"
#include "KtComboBoxWnd.h"

#include <algorithm>
#include <cwchar>

using namespace Gdiplus;

namespace {

// Skin elements "combobox": "number", "edited", and a "height" that is the
// field's 22 pixels plus the list's maximum height.
const bool g_registered = [] {
    // Runs during static initialization, so the kind is registered with the manager before any
    // skin is read by later code.
    CKtUIManager::ControlClass cls;
    cls.create = []() -> CKtButton* { return new CKtComboBox(); };
    cls.readSkin = [](CKtButton* control, const CKtUIManager::SkinElement& element) {
        auto* combo = static_cast<CKtComboBox*>(control);
        int value = 0;
        if (element.GetInt("number", &value)) combo->SetNumberOnly(value != 0);
        if (element.GetInt("edited", &value)) combo->SetEditable(value != 0);
        RECT r;
        combo->GetRect(&r);
        // The skin's height covers field and list together: 222 gives a list of at most 222 - 22 =
        // 200 pixels. The Move below then sets the field itself to 22 pixels, whatever height it
        // had.
        if (element.GetInt("height", &value)) combo->SetMaxDropHeight(value - CKtComboBox::EntryHeight);
        combo->Move(r.left, r.top, r.right - r.left, CKtComboBox::EntryHeight, FALSE);
    };
    cls.createHosted = [](CKtButton* control) { static_cast<CKtComboBox*>(control)->Create(); };
    // The popup is a window of its own, so it has to be closed explicitly when the focus goes
    // elsewhere.
    cls.focusLost = [](CKtButton* control) { static_cast<CKtComboBox*>(control)->ShowDropDown(FALSE); };
    return CKtUIManager::RegisterControlClass(CTRLKIND_COMBOBOX, cls);
}();

}  // namespace

CKtComboBox::CKtComboBox() {
    (void)g_registered;
    m_nKind = CTRLKIND_COMBOBOX;
}

// The window is destroyed while its C++ object is still whole, so its own message handlers can
// still run during the destruction.
CKtComboBox::~CKtComboBox() {
    if (m_pDropWnd && ::IsWindow(m_pDropWnd->GetSafeHwnd())) m_pDropWnd->DestroyWindow();
    m_pDropWnd.reset();
}

// ---- geometry ----

BOOL CKtComboBox::HitDropButton(POINT* pt) {
    if (!pt) return FALSE;
    if (!m_bEditable) return HitTest(pt);
    // With m_nX 10, a width of 120 and a button of 20, the button part is x 109 to 129, which is
    // 21 pixels.
    return pt->x >= m_nX + m_nWidth - m_nButtonWidth - 1 && pt->x < m_nX + m_nWidth && pt->y >= m_nY &&
           pt->y < m_nY + m_nHeight;
}

void CKtComboBox::PlaceComboEditWindow() {
    if (!GetEditWnd()) return;
    // Half the height left over by a line of text. A 22-pixel field with a 16-pixel line gives g =
    // 3, so the edit window starts 4 pixels down and is 15 high.
    const int g = (m_nHeight - GetLineHeight()) / 2;
    m_pEdit->MoveWindow(m_nX + 1, m_nY + g + 1, m_nWidth - m_nButtonWidth - 2, m_nHeight - 2 * g - 1, TRUE);
}

void CKtComboBox::SetRect(const RECT* rect, BOOL redraw) {
    if (!rect) return;
    Move(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, redraw);
}

// The hosted edit window is a separate child window and does not follow the field by itself, so it
// is placed again after each move.
void CKtComboBox::Move(int x, int y, int width, int height, BOOL redraw) {
    CKtButton::Move(x, y, width, height, redraw);
    PlaceComboEditWindow();
}

// ---- focus and editing ----

void CKtComboBox::SetFocus() {
    // Repeated calls during one period of focus do nothing, so the edit window and its text are
    // not set up twice.
    if (m_bFocused) return;
    m_bFocused = TRUE;
    if (!m_bEditable) return;
    AdoptLeftText();
    if (!m_pEdit) m_pEdit = std::make_unique<CKtEditCtrl>();
    if (!GetEditWnd() && m_hOwner) {
        const DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (m_bNumberOnly ? static_cast<DWORD>(ES_NUMBER) : 0u);
        const RECT rc{m_nX + 1, m_nY + 2, m_nX + m_nWidth - m_nButtonWidth - 1, m_nY + m_nHeight - 2};
        if (!m_pEdit->Create(style, rc, CWnd::FromHandle(m_hOwner), static_cast<UINT>(m_nID))) return;
        // The font is made once and kept in m_hFont, because the edit window goes on using it
        // after this call and later edit windows reuse it.
        if (!m_hFont) m_hFont = MakeGdiFont(FontRecord());
        if (m_hFont) m_pEdit->SetFont(m_hFont, TRUE);
        if (HasText()) m_pEdit->SetWindowText(TextPtr());
        if (!GetEditWnd()) return;  // an EN_CHANGE handler may have destroyed it
        PlaceComboEditWindow();
        // A standard edit control takes the keyboard focus on a button press and holds the mouse
        // until the release, so both are posted. They are handled only after this method has
        // returned.
        m_pEdit->PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(0, 0));
        m_pEdit->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    }
    if (GetEditWnd() && !m_pEdit->IsWindowVisible()) {
        m_pEdit->EnableWindow(m_bEnabled);
        m_pEdit->ShowWindow(SW_SHOWNORMAL);
    }
}

void CKtComboBox::KillFocus() {
    if (!m_bFocused) return;
    m_bFocused = FALSE;
    AdoptLeftText();
    if (!m_bEditable || !GetEditWnd()) return;
    CString text;
    // The text must be read before DestroyWindow, since it goes away with the window. The m_pEdit
    // object itself stays and gets a new window at the next SetFocus.
    m_pEdit->GetWindowText(text);
    StoreText(text);
    m_pEdit->DestroyWindow();
    m_pEdit->DiscardLeftText();  // the same text, read above
}

// ---- mouse and keys ----

BOOL CKtComboBox::OnMouseMessage(HWND owner, UINT message, POINT* pt) {
    // The field's logic, with the I-beam kept off the button part.
    const HCURSOR cursor = m_hCursor;
    if (HitDropButton(pt)) m_hCursor = nullptr;
    const BOOL result = CKtEdit::OnMouseMessage(owner, message, pt);
    // The cursor is taken away only for the length of the base call; without this line the I-beam
    // would stay lost after the first pass over the button.
    m_hCursor = cursor;
    return result;
}

BOOL CKtComboBox::OnKeyMessage(MSG*) { return FALSE; }

void CKtComboBox::OnLButtonDown(POINT* pt) {
    // Focus comes first because it creates the edit window that the click is forwarded to.
    SetFocus();
    if (m_pEdit && m_bEditable && !HitDropButton(pt)) ForwardClick(pt, WM_LBUTTONDOWN);
    if (m_pManager) m_pManager->SetFocusControl(this, m_nKind);
    // A click on the button part opens the popup and one in the text closes it. For a combo box
    // that is not editable the whole field counts as button, so a click inside it opens the list.
    ShowDropDown(HitDropButton(pt));
}

void CKtComboBox::OnRButtonDown(POINT* pt) {
    ShowDropDown(FALSE);
    SetFocus();
    if (m_pEdit && m_bEditable) ForwardClick(pt, WM_RBUTTONDOWN);
    if (m_pManager) m_pManager->SetFocusControl(this, m_nKind);
}

// ---- entries ----

BOOL CKtComboBox::EnsureDropWnd() {
    // The pointer alone is not enough, since the window can be gone while its object remains; a
    // new popup is then built. After a failed Create the pointer is null again, so the next call
    // makes a fresh attempt.
    if (m_pDropWnd && ::IsWindow(m_pDropWnd->GetSafeHwnd())) return TRUE;
    m_pDropWnd = std::make_unique<CKtComboBoxWnd>(this);
    if (m_pDropWnd->Create(m_hOwner)) return TRUE;
    m_pDropWnd.reset();
    return FALSE;
}

void CKtComboBox::AddString(const wchar_t* text) {
    if (!EnsureDropWnd()) return;
    if (CKtComboBoxList* list = m_pDropWnd->GetList()) list->AddItem(text);
}

int CKtComboBox::GetCount() const {
    CKtComboBoxList* list = m_pDropWnd ? m_pDropWnd->GetList() : nullptr;
    return list ? list->GetItemCount() : 0;
}

void CKtComboBox::GetLBText(int index, CString& text) const {
    CKtComboBoxList* list = m_pDropWnd ? m_pDropWnd->GetList() : nullptr;
    const tagKtComboBoxListData* item = list ? list->GetItem(index) : nullptr;
    text = item && item->GetText() ? CString(item->GetText()) : CString();
}

int CKtComboBox::GetCurSel() {
    CKtComboBoxList* list = m_pDropWnd ? m_pDropWnd->GetList() : nullptr;
    if (!list) return -1;
    CString current;
    GetText(current);
    // Searches by the field's text, not by the highlight, and from the end: with entries A, B, A
    // and the text A the result is 2. An entry without text matches an empty field.
    for (int i = list->GetItemCount() - 1; i >= 0; --i) {
        const tagKtComboBoxListData* item = list->GetItem(i);
        if (current == CString(item->GetText() ? item->GetText() : L"")) return i;
    }
    return -1;
}

void CKtComboBox::SetCurSel(int index, BOOL redraw) {
    CKtComboBoxList* list = m_pDropWnd ? m_pDropWnd->GetList() : nullptr;
    if (!list) return;
    // SetSel ignores an index out of range while the text below is still emptied, so the two can
    // differ after such a call.
    list->SetSel(index, FALSE);
    const tagKtComboBoxListData* item = list->GetItem(index);
    SetText(item && item->GetText() ? item->GetText() : L"", redraw);
}

void CKtComboBox::ResetContent() {
    if (CKtComboBoxList* list = m_pDropWnd ? m_pDropWnd->GetList() : nullptr) {
        list->RemoveAll();
        // RemoveAll leaves the scroll state alone, so the old range would outlive the entries
        // without this call.
        list->RecalcScroll();
    }
    SetText(L"", TRUE);
}

RECT CKtComboBox::DropRect() {
    POINT topLeft{m_nX, m_nY};
    if (m_hOwner) ::ClientToScreen(m_hOwner, &topLeft);
    const RECT field{topLeft.x, topLeft.y, topLeft.x + m_nWidth, topLeft.y + m_nHeight};
    CKtComboBoxList* list = m_pDropWnd ? m_pDropWnd->GetList() : nullptr;
    const int count = list ? list->GetItemCount() : 0;
    // The 2 extra pixels match what the list takes off in RecalcScroll, so entries that fit need
    // no scroll bar. Three entries give 68 pixels; ten would need 222 and are held to the default
    // limit of 200.
    const int height = count == 0 ? 5 : std::min(m_nMaxDropHeight, count * EntryHeight + 2);
    const int width = std::max(m_nWidth, (list ? list->GetMaxItemWidth() : 0) + 3);
    const int taskbar = ::GetTaskbarHeight();
    int top = field.bottom + 1;
    // With a screen height of 1080, a taskbar value of 40 and a field bottom of 900, a 200-pixel
    // list needs 1101 but has 1040, so it goes above. One pixel row stays free between list and
    // field either way.
    if (::GetSystemMetrics(SM_CYSCREEN) - taskbar < height + field.bottom + 1) top = field.top - height - 1;
    return RECT{field.left, top, field.left + width, top + height};
}

void CKtComboBox::ShowDropDown(BOOL show) {
    if (!show) {
        if (m_pDropWnd && ::IsWindow(m_pDropWnd->GetSafeHwnd()) && m_pDropWnd->IsWindowVisible())
            m_pDropWnd->ShowFaded(SW_HIDE);
        return;
    }
    if (m_pDropWnd && ::IsWindow(m_pDropWnd->GetSafeHwnd())) {
        if (m_pDropWnd->IsWindowVisible()) return;
    } else if (!EnsureDropWnd()) {
        return;
    }
    // Worked out at each opening, after the popup exists, because it depends on the current
    // entries and the field's place on the screen.
    const RECT r = DropRect();
    m_pDropWnd->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    m_pDropWnd->ShowFaded(SW_SHOW);
}

// ---- drawing ----

void CKtComboBox::DrawContent(Graphics* graphics, RectF* rect) {
    if (!graphics || !rect) return;
    const int x = static_cast<int>(rect->X);
    const int y = static_cast<int>(rect->Y);
    const int w = static_cast<int>(rect->Width);
    const int h = static_cast<int>(rect->Height);
    const BYTE alpha = m_bEnabled ? 255 : 100;
    graphics->SetSmoothingMode(SmoothingModeNone);
    SolidBrush fill(KtColor(m_bEnabled ? clrCtrlBK : clrDlgBK));
    graphics->FillRectangle(&fill, x, y, w, h);
    Pen edge(KtColor(clrDlgEdge, alpha), 1.0f);
    graphics->DrawRectangle(&edge, x, y, w - 1, h - 1);

    graphics->SetSmoothingMode(SmoothingModeAntiAlias);
    const int gx = x + w - 17;
    const int gy = y + 2;
    Color glyphColor = KtColor(clrDlgEdge, 100);
    if (m_bEnabled) glyphColor = KtColor(m_nState != StateNormal ? clrText : clrDlgEdge);
    Pen glyph(glyphColor, 1.0f);
    const Point outline[] = {Point(gx + 1, gy + 6), Point(gx + 11, gy + 6), Point(gx + 11, gy + 11),
                             Point(gx + 1, gy + 11)};
    graphics->DrawPolygon(&glyph, outline, 4);

    const tagKtFontData* record = FontRecord();
    if (!HasText() || !record) return;
    const COLORREF textColor = m_bEnabled ? clrText : clrDlgEdge;
    if (m_bEditable) {
        // The Graphics object must not be used between GetHDC and ReleaseHDC, so this branch draws
        // with GDI calls alone until the context is given back.
        HDC dc = graphics->GetHDC();
        if (!dc) return;
        HFONT font = MakeGdiFont(record);
        // The previous font is kept so it can be selected back; a font still selected into a
        // context must not be deleted.
        HGDIOBJ old = ::SelectObject(dc, font);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, textColor);
        ::IntersectClipRect(dc, x + 1, y + 1, x + w - 1 - m_nButtonWidth, y + h - 2);
        // The same centring as in PlaceComboEditWindow, so the text keeps its height when the edit
        // window comes or goes.
        const int g = (h - GetLineHeight()) / 2;
        const wchar_t* text = TextPtr();
        ::TextOutW(dc, x + 3, y + g + 1, text, static_cast<int>(std::wcslen(text)));
        ::SelectClipRgn(dc, nullptr);
        ::SelectObject(dc, old);
        graphics->ReleaseHDC(dc);
        ::DeleteObject(font);
        return;
    }
    // Keeps long text off the button part and the border. The clip is reset at the end so that
    // later drawing on the same Graphics is not cut.
    graphics->SetClip(Rect(x + 1, y + 1, w - 2 - m_nButtonWidth, h - 3));
    graphics->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    std::unique_ptr<Font> font = MakeFont(record);
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    if (record->vertical) format.SetFormatFlags(StringFormatFlagsDirectionVertical);
    SolidBrush brush(KtColor(textColor, alpha));
    const PointF at(static_cast<REAL>(x + 1), static_cast<REAL>(y + (h - GetLineHeight()) / 2 - 1));
    graphics->DrawString(TextPtr(), -1, font.get(), at, &format, &brush);
    graphics->ResetClip();
}
