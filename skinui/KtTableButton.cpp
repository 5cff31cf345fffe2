/*
 * Paints a tab in two layers: Draw gives DrawWith a function that runs DrawTabImage for the face
 * and picture, then DrawContent for the lines and caption. Both layers follow m_nCheck, m_nState
 * and m_bEnabled, and the click handling is inherited from CKtRadio.
 */
#include "KtTableButton.h"

#include "ColorScheme.h"

using namespace Gdiplus;

void CKtTableButton::Draw(Graphics* graphics, Bitmap* canvas) {
    auto paint = [this](Graphics* g, RectF* r) {
        // The image goes first, as it would otherwise cover the lines and the caption.
        DrawTabImage(g, static_cast<int>(r->X), static_cast<int>(r->Y));
        DrawContent(g, r);
    };
    DrawWith(graphics, canvas, paint, FALSE);
}

void CKtTableButton::DrawTabImage(Graphics* graphics, int left, int top) {
    if (!m_pImage) return;
    // A checked tab without an image gets its gradient from DrawContent instead, with the two
    // colours the other way round.
    if (m_nCheck && m_nWidth > 1) {
        RectF face(static_cast<REAL>(left), static_cast<REAL>(top), static_cast<REAL>(m_nWidth - 1),
                   static_cast<REAL>(m_nHeight));
        LinearGradientBrush gradient(face, KtColor(clrDlgBK), KtColor(clrCtrlBK), LinearGradientModeVertical);
        graphics->FillRectangle(&gradient, face);
    }
    const int iw = static_cast<int>(m_pImage->GetWidth());
    const int ih = static_cast<int>(m_pImage->GetHeight());
    if (iw <= 0 || ih <= 0) return;
    const Rect whole(left, top, m_nWidth, m_nHeight);
    if (m_nStateCount == 4) {
        // The state serves as frame index, so a value outside the range draws no image.
        if (m_nState < StateNormal || m_nState > StatePressed) return;
        // The last frame is the disabled look: in a strip 120 wide, frame 3 starts at 3 * 120 / 4
        // = 90 and is 30 wide.
        const int frame = m_bEnabled ? m_nState : 3;
        graphics->DrawImage(m_pImage.get(), whole, frame * iw / 4, 0, iw / 4, ih, UnitPixel);
    } else if (m_nStateCount == 2) {
        graphics->DrawImage(m_pImage.get(), whole, m_bEnabled ? 0 : iw / 2, 0, iw / 2, ih, UnitPixel);
    } else if (m_nStateCount == 1) {
        // Not scaled: an image 30 wide on a tab 20 wide starts at -5 and overhangs both sides.
        graphics->DrawImage(m_pImage.get(), Rect(left + (m_nWidth - iw) / 2, top + (m_nHeight - ih) / 2, iw, ih), 0,
                            0, iw, ih, UnitPixel);
    }
}

void CKtTableButton::DrawContent(Graphics* graphics, RectF* rect) {
    if (!graphics || !rect) return;
    const int x = static_cast<int>(rect->X);
    const int y = static_cast<int>(rect->Y);
    const int w = static_cast<int>(rect->Width);
    const int h = static_cast<int>(rect->Height);

    if (!m_nCheck && m_bEnabled && (m_nState == StateHover || m_nState == StatePressed)) {
        Pen inset(KtColor(m_nState == StateHover ? clrDlgEdge : AdjustColor(clrDlgEdge, -30)), 1.0f);
        graphics->DrawRectangle(&inset, x + 2, y + 2, w - 5, h - 5);
    }
    if (m_nCheck && !m_pImage && w > 1) {
        // The gradient ends a pixel below the fill, which keeps the fill short of where the brush
        // starts to repeat.
        LinearGradientBrush gradient(PointF(static_cast<REAL>(x), static_cast<REAL>(y)),
                                     PointF(static_cast<REAL>(x), static_cast<REAL>(y + h + 1)), KtColor(clrCtrlBK),
                                     KtColor(clrDlgBK));
        graphics->FillRectangle(&gradient, x, y, w - 1, h);
    }
    Pen edge(KtColor(clrDlgEdge), 1.0f);
    // Unchecked tabs draw just their bottom line, so a row forms one line with a gap under the
    // checked tab.
    if (m_nCheck) {
        graphics->DrawLine(&edge, x, y, x + w - 1, y);
        graphics->DrawLine(&edge, x, y, x, y + h - 1);
        graphics->DrawLine(&edge, x + w - 1, y, x + w - 1, y + h - 1);
    } else {
        graphics->DrawLine(&edge, x, y + h - 1, x + w, y + h - 1);
    }

    if (!HasText()) return;
    // The caption does not use the font record, so its size can follow the check.
    const REAL size = m_bLargeCaption ? (m_nCheck ? 16.0f : 14.0f) : (m_nCheck ? 14.0f : 13.0f);
    Font font(L"Arial", size, m_bLargeCaption ? FontStyleBold : FontStyleRegular, UnitPixel);
    StringFormat format;
    format.SetAlignment(StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentCenter);
    graphics->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    SolidBrush brush(KtColor(m_nCheck ? clrText : clrDlgEdge));
    graphics->DrawString(TextPtr(), -1, &font, *rect, &format, &brush);
}
