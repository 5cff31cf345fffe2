/*
 * Paints a button from an image, an edge, a drop triangle and text, and runs an attached popup
 * menu from inside the press handler. A press goes to the base class first; then the owner is told
 * the menu is about to open, the menu is tracked until it closes, and a choice is sent to the
 * owner before a button-up is posted to finish the click. Painting and pressing share the state
 * and enabled flag, and the menu pointer is only borrowed.
 */
#include "KtMenuButton.h"

#include "ColorScheme.h"
#include "KtMenuEx.h"
#include "KtMenuPlacement.h"

#include "mfc/CWnd.h"

using namespace Gdiplus;

namespace {

// The variable exists so that its initialiser runs the registration during static initialisation.
const bool g_registered = [] {
    CKtUIManager::ControlClass cls;
    cls.create = []() -> CKtButton* { return new CKtMenuButton(); };
    return CKtUIManager::RegisterControlClass(CTRLKIND_MENUBUTTON, cls);
}();

}  // namespace

CKtMenuButton::CKtMenuButton() { m_nKind = CTRLKIND_MENUBUTTON; }

void CKtMenuButton::Draw(Graphics* graphics, Bitmap* canvas) {
    // The image goes down first, so that the edge, triangle and text lie over it.
    auto paint = [this](Graphics* g, RectF* r) {
        DrawButtonImage(g, static_cast<int>(r->X), static_cast<int>(r->Y));
        DrawContent(g, r);
    };
    DrawWith(graphics, canvas, paint, FALSE);
}

// Frames lie side by side in the image. With four frames in an 80-pixel image, a disabled button
// takes frame 3, so the source starts at 3 * 80 / 4 = 60 and is 20 wide.
void CKtMenuButton::DrawButtonImage(Graphics* graphics, int left, int top) {
    if (!m_pImage) return;
    const int iw = static_cast<int>(m_pImage->GetWidth());
    const int ih = static_cast<int>(m_pImage->GetHeight());
    if (iw <= 0 || ih <= 0) return;
    const Rect whole(left, top, m_nWidth, m_nHeight);
    if (m_nStateCount == 4) {
        if (m_nState < StateNormal || m_nState > StatePressed) return;
        const int frame = m_bEnabled ? m_nState : 3;
        graphics->DrawImage(m_pImage.get(), whole, frame * iw / 4, 0, iw / 4, ih, UnitPixel);
    } else if (m_nStateCount == 2) {
        graphics->DrawImage(m_pImage.get(), whole, m_bEnabled ? 0 : iw / 2, 0, iw / 2, ih, UnitPixel);
    } else if (m_nStateCount == 1) {
        const int dx = m_nState == StateNormal ? (m_nWidth - iw) / 2 : 2;
        graphics->DrawImage(m_pImage.get(), Rect(left + dx, top + (m_nHeight - ih) / 2, iw, ih), 0, 0, iw, ih,
                            UnitPixel);
    }
}

void CKtMenuButton::DrawContent(Graphics* graphics, RectF* rect) {
    if (!graphics || !rect) return;
    const int x = static_cast<int>(rect->X);
    const int y = static_cast<int>(rect->Y);
    const int w = static_cast<int>(rect->Width);
    const int h = static_cast<int>(rect->Height);
    const BOOL hovered = m_nState == StateHover;
    if (m_bEnabled && (hovered || m_nState == StatePressed)) {
        const COLORREF edge = hovered ? AdjustColor(clrDlgEdge, 40) : clrDlgEdge;
        Pen pen(KtColor(edge), 1.0f);
        graphics->DrawRectangle(&pen, x, y, w - 1, h - 1);
        // For h = 24 the triangle's top edge is at 9 and its tip at 14; pressed, both sit 3 pixels
        // lower.
        int t = (h - 12) / 2 + 3;
        if (m_nState == StatePressed) t += 3;
        const Point triangle[] = {Point(x + w - 14, y + t), Point(x + w - 4, y + t), Point(x + w - 9, y + t + 5)};
        SolidBrush fill(KtColor(edge));
        graphics->FillPolygon(&fill, triangle, 3);
    }
    const tagKtFontData* record = FontRecord();
    if (!HasText() || !record) return;
    graphics->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    std::unique_ptr<Font> font = MakeFont(record);
    StringFormat format;
    format.SetAlignment(StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentCenter);
    if (record->vertical) format.SetFormatFlags(StringFormatFlagsDirectionVertical);
    COLORREF color = clrDlgEdge;
    if (!m_bEnabled)
        color = AdjustColor(clrDlgBK, 30);
    else if (hovered)
        color = AdjustColor(clrDlgEdge, 40);
    SolidBrush brush(KtColor(color));
    graphics->DrawString(TextPtr(), -1, font.get(), *rect, &format, &brush);
}

void CKtMenuButton::OnLButtonDown(POINT* pt) {
    ShowTooltip(FALSE);
    CKtButton::OnLButtonDown(pt);
    if (!m_pMenu || !m_hOwner) return;
    ::SendMessageW(m_hOwner, UM_MENUBUTTONOPEN, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(m_pMenu));
    // Must be set and drawn before TrackPopup, which does not return until the menu has closed.
    m_nState = StatePressed;
    Draw(nullptr, nullptr);
    RECT button;
    GetRect(&button);
    const POINT at = KtPlaceButtonMenu(m_hOwner, button, KtEstimateMenuHeight(m_pMenu), TRUE);
    const UINT chosen =
        m_pMenu->TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, CWnd::FromHandle(m_hOwner));
    // Zero means the menu closed without a choice, so neither the command nor the button-up
    // follows.
    if (!chosen) return;
    ::SendMessageW(m_hOwner, UM_MENUCOMMAND, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(chosen));
    // The menu's own message loop takes the real button-up, so one is posted at the press point,
    // or just inside the corner when no point was given.
    const POINT press = pt ? *pt : POINT{m_nX + 1, m_nY + 1};
    ::PostMessageW(m_hOwner, WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
}
