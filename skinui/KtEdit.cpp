/*
 * Draws a text field as part of the skin and lays a real edit window over it for typing. With
 * m_bEditOnFocus set, that window exists only during editing; otherwise Create makes it once and
 * it stays. While the window exists it holds the current text; without it, the text stored in the
 * CKtButton base counts. Text left by a window that closed by itself is fetched by AdoptLeftText,
 * which must run before the stored text is used. Clicks go from OnMouseMessage through
 * ForwardClick, which opens the window and posts the click to it.
 */
#include "KtEdit.h"

#include "ColorScheme.h"

#include <algorithm>
#include <cwchar>

using namespace Gdiplus;

namespace {

// The skin loader makes "sedit" elements through this.
const bool g_registered = [] {
    CKtUIManager::ControlClass cls;
    cls.create = []() -> CKtButton* { return new CKtEdit(); };
    cls.readSkin = [](CKtButton* control, const CKtUIManager::SkinElement& element) {
        int number = 0;
        // The cast is valid because controls of this class come from the create function above. A
        // skin without "number" leaves the setting as it is.
        if (element.GetInt("number", &number)) static_cast<CKtEdit*>(control)->SetNumberOnly(number != 0);
    };
    cls.createHosted = [](CKtButton* control) { static_cast<CKtEdit*>(control)->Create(); };
    return CKtUIManager::RegisterControlClass(CTRLKIND_EDIT, cls);
}();

}  // namespace

CKtEdit::CKtEdit() {
    (void)g_registered;
    m_nKind = CTRLKIND_EDIT;
    // A shared system cursor, so the destructor does not free it.
    m_hCursor = ::LoadCursorW(nullptr, IDC_IBEAM);
}

CKtEdit::~CKtEdit() {
    // The window goes first, then its object, and the font last, because an edit window uses its
    // font without owning it.
    if (GetEditWnd()) m_pEdit->DestroyWindow();
    m_pEdit.reset();
    if (m_hFont) ::DeleteObject(m_hFont);
}

HWND CKtEdit::GetEditWnd() const {
    // The object can outlive its window, so a non-null m_pEdit does not prove that there is one.
    // Callers rely on this test instead.
    return m_pEdit && ::IsWindow(m_pEdit->GetSafeHwnd()) ? m_pEdit->GetSafeHwnd() : nullptr;
}

DWORD CKtEdit::EditStyle() const {
    // ES_NUMBER stops other characters from being typed, but does not check pasted text or text
    // set by the program.
    return WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | (m_bNumberOnly ? static_cast<DWORD>(ES_NUMBER) : 0u);
}

// The caller owns the font. MeasureText and DrawContent delete theirs after use, while
// CreateEditWindow keeps one in m_hFont until the destructor.
HFONT CKtEdit::MakeGdiFont(const tagKtFontData* record) {
    if (!record) return nullptr;
    LOGFONTW lf;
    lf.lfHeight = record->size;
    std::wcsncpy(lf.lfFaceName, record->name, LF_FACESIZE - 1);
    return ::CreateFontIndirectW(&lf);
}

BOOL CKtEdit::CreateEditWindow(const RECT& rect) {
    if (!m_pEdit || !m_hOwner) return FALSE;
    // Create adds WS_CHILD; the parent is the owner window.
    CWnd* parent = CWnd::FromHandle(m_hOwner);
    if (!m_pEdit->Create(EditStyle(), rect, parent, static_cast<UINT>(m_nID))) return FALSE;
    // Made with the first window and reused by later ones, since in edit-on-focus mode windows
    // come and go.
    if (!m_hFont) m_hFont = MakeGdiFont(FontRecord());
    if (m_hFont) m_pEdit->SetFont(m_hFont, TRUE);
    return TRUE;
}

// Empty text is stored as null. The base version is called on purpose: SetText of this class would
// also discard left text and write to the window.
void CKtEdit::StoreText(const wchar_t* text) { CKtButton::SetText(text && *text ? text : nullptr, FALSE); }

void CKtEdit::AdoptLeftText() {
    CString left;
    // Applies only when the object is still there but its window is gone; a live window keeps its
    // own text.
    if (m_pEdit && !GetEditWnd() && m_pEdit->TakeLeftText(&left)) StoreText(left);
}

// ---- edit mode ----

void CKtEdit::Create() {
    if (!m_pEdit) m_pEdit = std::make_unique<CKtEditCtrl>();
    m_pEdit->SetDestroyOnKillFocus(m_bEditOnFocus);
    // The permanent window starts empty in size, and Move gives it its place. In edit-on-focus
    // mode only the object is made here, and SetFocus creates the window.
    if (!m_bEditOnFocus && !GetEditWnd()) {
        RECT empty{0, 0, 0, 0};
        CreateEditWindow(empty);
    }
}

void CKtEdit::SetFocus() {
    m_bFocused = TRUE;
    // Must come before a new window is made, so that the window is filled with what was typed
    // last.
    AdoptLeftText();
    if (!m_pEdit) {
        m_pEdit = std::make_unique<CKtEditCtrl>();
        m_pEdit->SetDestroyOnKillFocus(m_bEditOnFocus);
    }
    if (!GetEditWnd()) {
        RECT rc{m_nX + 1, m_nY + 2, m_nX + m_nWidth - 1, m_nY + m_nHeight - 2};
        if (!CreateEditWindow(rc)) return;
        if (HasText()) m_pEdit->SetWindowText(TextPtr());
        if (!GetEditWnd()) return;  // an EN_CHANGE handler may have destroyed it
        // Centres one line of text. A field 24 high with a line height of 16 gives g = 4, so the
        // window starts 5 below the field's top and is 15 high.
        const int g = (m_nHeight - GetLineHeight()) / 2;
        m_pEdit->MoveWindow(m_nX + 1, m_nY + g + 1, m_nWidth - 2, m_nHeight - 2 * g - 1, TRUE);
        // Gives it the keyboard focus with the caret at the start.
        m_pEdit->PostMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(0, 0));
        m_pEdit->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    }
    if (!m_pEdit->IsWindowVisible()) {
        m_pEdit->EnableWindow(m_bEnabled);
        m_pEdit->ShowWindow(SW_SHOWNORMAL);
    }
}

void CKtEdit::KillFocus() {
    m_bFocused = FALSE;
    AdoptLeftText();
    // A permanent window is left as it is; only edit-on-focus mode closes the window here, after
    // reading its text.
    if (!m_bEditOnFocus || !GetEditWnd()) return;
    CString text;
    m_pEdit->GetWindowText(text);
    StoreText(text);
    m_pEdit->DestroyWindow();
    m_pEdit->DiscardLeftText();  // the same text, read above
}

void CKtEdit::OnActivate(UINT state) {
    // 0 is WA_INACTIVE: the editing ends when the owner window is deactivated.
    if (state == 0) KillFocus();
}

// ---- clicks ----

void CKtEdit::ForwardClick(POINT* pt, UINT last) {
    // A click is forwarded only once m_pEdit exists, so Create or SetFocus must have run before.
    if (!m_pEdit || !pt) return;
    SetFocus();
    HWND edit = GetEditWnd();
    if (!edit) return;
    POINT p = *pt;
    ::ClientToScreen(m_hOwner, &p);
    RECT wr;
    ::GetWindowRect(edit, &wr);
    // The drawn field is larger than the edit window. A click on its border is moved to the
    // nearest edge, so it still sets the caret at that end of the text.
    p.x = std::clamp(p.x, wr.left, wr.right);
    p.y = std::clamp(p.y, wr.top, wr.bottom);
    ::ScreenToClient(edit, &p);
    // The first press and release give the window focus and caret. The last message repeats the
    // user's real press, so after a left press the edit window can go on selecting while the
    // button is held.
    const LPARAM at = MAKELPARAM(p.x, p.y);
    ::PostMessageW(edit, WM_LBUTTONDOWN, 0, at);
    ::PostMessageW(edit, WM_LBUTTONUP, 0, at);
    ::PostMessageW(edit, last, 0, at);
    if (m_pManager) m_pManager->SetFocusControl(this, m_nKind);
}

void CKtEdit::OnLButtonDown(POINT* pt) { ForwardClick(pt, WM_LBUTTONDOWN); }
void CKtEdit::OnRButtonDown(POINT* pt) { ForwardClick(pt, WM_RBUTTONDOWN); }
void CKtEdit::OnRButtonUp(POINT*) {}

BOOL CKtEdit::OnMouseMessage(HWND owner, UINT message, POINT* pt) {
    if (!m_bEnabled || !m_bVisible || !pt) return FALSE;
    const HWND capture = ::GetCapture();
    const bool ownerCaptures = owner && capture == owner;
    if (!HitTest(pt)) {
        // The owner holds the mouse after a press. A release outside the field ends that and
        // returns to normal without a click.
        if (ownerCaptures) {
            if (message != WM_LBUTTONUP) return FALSE;
            ::ReleaseCapture();
            if (m_nState == StateNormal) return FALSE;
            m_nState = StateNormal;
            return TRUE;
        }
        ShowTooltip(FALSE);
        BOOL changed = m_nState != StateNormal;
        m_nState = StateNormal;
        // A click anywhere else in the owner ends the edit mode.
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) KillFocus();
        return changed;
    }
    if (ownerCaptures) {
        if (message != WM_LBUTTONUP) return FALSE;
        BOOL acted = FALSE;
        // A release counts as a click only if the state was not already hover.
        if (m_nState != StateHover) {
            m_nState = StateHover;
            OnClick(pt);
            acted = TRUE;
        }
        ::ReleaseCapture();
        return acted;
    }
    if (capture) return FALSE;  // another window holds the mouse
    // Returns false when the state is unchanged, so a repeated message does nothing. A press sets
    // StatePressed and its release StateHover, which makes one click; a release while already
    // hovering makes none.
    auto enter = [&](int state) {
        if (m_nState == state) return false;
        if (m_hCursor) ::SetCursor(m_hCursor);
        m_nState = state;
        return true;
    };
    switch (message) {
    case WM_MOUSEMOVE:
        // Set again on every move, because the owner's WM_SETCURSOR handling may have put another
        // cursor in place.
        if (m_hCursor) ::SetCursor(m_hCursor);
        if (m_nState == StateHover || m_nState == StatePressed) return FALSE;
        m_nState = StateHover;
        return TRUE;
    case WM_LBUTTONDOWN:
        if (!enter(StatePressed)) return FALSE;
        OnLButtonDown(pt);
        return TRUE;
    case WM_LBUTTONUP:
        if (!enter(StateHover)) return FALSE;
        OnClick(pt);
        return TRUE;
    case WM_RBUTTONDOWN:
        if (!enter(StateRightPressed)) return FALSE;
        OnRButtonDown(pt);
        return TRUE;
    case WM_RBUTTONUP:
        if (!enter(StateRightReleased)) return FALSE;
        OnRButtonUp(pt);
        return TRUE;
    default: return FALSE;
    }
}

// ---- text and state ----

void CKtEdit::SetText(const wchar_t* text, BOOL redraw) {
    // Otherwise the next AdoptLeftText would replace the new text with what was typed earlier.
    if (m_pEdit) m_pEdit->DiscardLeftText();
    CKtButton::SetText(text, FALSE);
    if (GetEditWnd()) m_pEdit->SetWindowText(text ? text : L"");
    if (redraw) Draw(nullptr, nullptr);
}

void CKtEdit::GetText(CString& text) {
    if (GetEditWnd()) {
        m_pEdit->GetWindowText(text);
        return;
    }
    AdoptLeftText();
    CKtButton::GetText(text);
}

void CKtEdit::Enable(BOOL enable, BOOL redraw) {
    if (GetEditWnd()) m_pEdit->EnableWindow(enable);
    CKtButton::Enable(enable, redraw);
}

void CKtEdit::Show(BOOL show, BOOL redraw) {
    // BOOL may hold any non-zero value, so both sides are reduced to true or false before
    // comparing.
    if ((show != FALSE) == (m_bVisible != FALSE)) return;
    m_bVisible = show ? TRUE : FALSE;
    if (!show) ShowTooltip(FALSE);
    if (GetEditWnd()) m_pEdit->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (!redraw) return;
    if (m_bVisible) {
        Draw(nullptr, nullptr);
    } else if (m_hOwner) {
        // A hidden field draws nothing, so the owner has to repaint the area it occupied.
        RECT r;
        GetRect(&r);
        ::InvalidateRect(m_hOwner, &r, FALSE);
    }
}

void CKtEdit::PlaceEditWindow() {
    if (!GetEditWnd()) return;
    const int g = (m_nHeight - GetLineHeight()) / 2;
    // With a height of 24 and g = 4 this gives 12, or 13 in edit-on-focus mode.
    int height = m_nHeight - 3 * g;
    if (m_bEditOnFocus) ++height;
    m_pEdit->MoveWindow(m_nX + 1, m_nY + g + 1, m_nWidth - 2, height, TRUE);
}

void CKtEdit::SetRect(const RECT* rect, BOOL redraw) {
    CKtButton::SetRect(rect, redraw);  // through Move, which places the window
}

void CKtEdit::Move(int x, int y, int width, int height, BOOL redraw) {
    // The base stores the new position and size first, because PlaceEditWindow reads them.
    CKtButton::Move(x, y, width, height, redraw);
    PlaceEditWindow();
}

int CKtEdit::GetLineHeight() {
    const tagKtFontData* record = FontRecord();
    // A font size of 15 gives 16, the same value as without a font record.
    return record ? record->size + 1 : 16;
}

SIZE* CKtEdit::MeasureText(SIZE* size, const wchar_t* text) {
    if (!size) return size;
    // The size stays 0 x 0 when the text, font record, owner or device context is missing. The
    // caller's pointer is returned either way.
    size->cx = 0;
    size->cy = 0;
    const tagKtFontData* record = FontRecord();
    if (!text || !record || !m_hOwner) return size;
    HDC dc = ::GetDC(m_hOwner);
    if (!dc) return size;
    HFONT font = MakeGdiFont(record);
    HGDIOBJ old = ::SelectObject(dc, font);
    ::GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), size);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(m_hOwner, dc);
    return size;
}

// ---- drawing ----

void CKtEdit::Draw(Graphics* graphics, Bitmap*) {
    if (m_nWidth <= 0 || m_nHeight <= 0 || !m_bVisible) return;
    AdoptLeftText();
    // Given a graphics object, the field draws at its own position in that picture, and the guard
    // restores the settings afterwards.
    if (graphics) {
        SettingsGuard keep(graphics);
        RectF rect(static_cast<REAL>(m_nX), static_cast<REAL>(m_nY), static_cast<REAL>(m_nWidth),
                   static_cast<REAL>(m_nHeight));
        DrawContent(graphics, &rect);
        return;
    }
    // Alone, at once: the field fills its whole rectangle.
    if (!m_hOwner) return;
    Bitmap picture(m_nWidth, m_nHeight, PixelFormat32bppARGB);
    {
        // The inner block ends the Graphics object before the bitmap is copied, so its drawing is
        // complete.
        Graphics g(&picture);
        RectF rect(0, 0, static_cast<REAL>(m_nWidth), static_cast<REAL>(m_nHeight));
        DrawContent(&g, &rect);
    }
    HDC dc = ::GetDC(m_hOwner);
    if (!dc) return;
    CopyToOwner(dc, &picture, m_nX, m_nY);
    ::ReleaseDC(m_hOwner, dc);
}

void CKtEdit::DrawContent(Graphics* graphics, RectF* rect) {
    if (!graphics || !rect) return;
    graphics->SetSmoothingMode(SmoothingModeDefault);
    const COLORREF fill = m_bEnabled ? clrCtrlBK : clrDlgBK;
    const Color frame = KtColor(clrDlgEdge, m_bEnabled ? 255 : 100);
    const COLORREF textColor = m_bEnabled ? clrText : clrDlgEdge;
    const int x = static_cast<int>(rect->X);
    const int y = static_cast<int>(rect->Y);
    const int w = static_cast<int>(rect->Width);
    const int h = static_cast<int>(rect->Height);

    SolidBrush brush(KtColor(fill));
    graphics->FillRectangle(&brush, x, y, w, h);
    Pen pen(frame, 1);
    graphics->DrawRectangle(&pen, x, y, w - 1, h - 1);

    const tagKtFontData* record = FontRecord();
    if (!HasText() || !record) return;
    // Until ReleaseHDC the Graphics object must not be used, so the frame and background are drawn
    // before this.
    HDC dc = graphics->GetHDC();
    if (!dc) return;
    HFONT font = MakeGdiFont(record);
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, textColor);
    ::IntersectClipRect(dc, x + 1, y + 1, x + w - 1, y + h - 2);
    // The same centring as for the edit window, so the text keeps its height when editing starts:
    // a field 24 high with a line of 16 puts it 5 below the top.
    const int g = (h - GetLineHeight()) / 2;
    const wchar_t* text = TextPtr();
    ::TextOutW(dc, x + 3, y + g + 1, text, static_cast<int>(std::wcslen(text)));
    ::SelectClipRgn(dc, nullptr);
    ::SelectObject(dc, old);
    graphics->ReleaseHDC(dc);
    ::DeleteObject(font);
}
