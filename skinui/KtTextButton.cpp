/*
 * Paints a push button from back to front: face, border, then text. The colours follow m_bEnabled
 * and m_nState, and a press swaps the two gradient colours.
 */
#include "KtTextButton.h"

#include "ColorScheme.h"

using namespace Gdiplus;

void CKtTextButton::DrawContent(Graphics* graphics, RectF* rect) {
    if (!graphics || !rect) return;
    // GDI+ draws the right and bottom lines at x + Width and y + Height, so a button 80 wide needs
    // 79 to keep its border inside.
    const RectF face(rect->X, rect->Y, rect->Width - 1, rect->Height - 1);
    const COLORREF light = AdjustColor(clrDlgBK, 30);
    // A gradient brush cannot be built on an empty rectangle.
    if (face.Width > 0 && face.Height > 0) {
        if (!m_bEnabled) {
            SolidBrush flat(KtColor(clrDlgBK));
            graphics->FillRectangle(&flat, face);
        } else {
            const bool pressed = m_nState == StatePressed;
            LinearGradientBrush gradient(face, KtColor(pressed ? clrDlgBK : light), KtColor(pressed ? light : clrDlgBK),
                                         LinearGradientModeVertical);
            graphics->FillRectangle(&gradient, face);
        }
    }
    const BYTE alpha = m_bEnabled ? 255 : 100;
    Pen border(KtColor(m_nState == StateHover && m_bEnabled ? clrText : clrDlgEdge, alpha), 1.0f);
    graphics->DrawRectangle(&border, face);

    const tagKtFontData* record = FontRecord();
    // The face and border are already drawn, so a button without text still shows.
    if (!HasText() || !record) return;
    std::unique_ptr<Font> font = MakeFont(record);
    StringFormat format;
    format.SetAlignment(StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentCenter);
    if (record->vertical) format.SetFormatFlags(StringFormatFlagsDirectionVertical);
    graphics->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    COLORREF color = clrText;
    // Tested before hover so that a leftover hover state does not lighten disabled text.
    if (!m_bEnabled)
        color = clrDlgEdge;
    else if (m_nState == StateHover)
        color = AdjustColor(clrText, 40);
    SolidBrush brush(KtColor(color, alpha));
    graphics->DrawString(TextPtr(), -1, font.get(), *rect, &format, &brush);
}
