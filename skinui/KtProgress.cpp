/*
 * Holds a position within a range and paints it as a bar whose length is the position's share of
 * that range. Skin values enter through ReadSkinRange, which passes them to SetRange and SetPos so
 * that the same checks apply to them. DrawContent then works from the stored numbers.
 */
#include "KtProgress.h"

#include "ColorScheme.h"

#include <cmath>

using namespace Gdiplus;

void CKtProgress::SetRange(double minimum, double maximum) {
    // The negated test also turns away NaN, and it keeps the divisor in DrawContent above zero.
    if (!(minimum < maximum)) return;
    m_dMin = minimum;
    m_dMax = maximum;
}

void CKtProgress::SetPos(double pos, BOOL redraw) {
    if (pos < m_dMin) pos = m_dMin;
    if (pos > m_dMax) pos = m_dMax;
    if (std::fabs(pos - m_dPos) < 0.00001) return;
    m_dPos = pos;
    if (redraw) Draw(nullptr, nullptr);
}

void CKtProgress::ReadSkinRange(const CKtUIManager::SkinElement& element) {
    double minimum = m_dMin, maximum = m_dMax, pos = m_dPos;
    element.GetDouble("minpos", &minimum);
    element.GetDouble("maxpos", &maximum);
    element.GetDouble("curpos", &pos);
    // The range goes first because SetPos clamps to the range in force. With maxpos 200 and curpos
    // 150, the reverse order would cut 150 to 100 under the default range.
    SetRange(minimum, maximum);
    SetPos(pos, FALSE);
}

void CKtProgress::DrawContent(Graphics* graphics, RectF* rect) {
    if (!graphics || !rect) return;
    const REAL x = rect->X;
    const REAL y = rect->Y;
    const REAL w = rect->Width;
    const REAL h = rect->Height;
    const COLORREF edge = m_bEnabled ? clrDlgEdge : AdjustColor(clrDlgBK, 30);

    SolidBrush back(KtColor(clrDlgBK));
    graphics->FillRectangle(&back, x, y, w - 1, h - 1);
    Pen frame(KtColor(edge), 1.0f);
    graphics->DrawRectangle(&frame, x, y, w - 1, h - 1);

    if (m_dMin < m_dPos && m_dMax > m_dMin) {
        // Two pixels stay free at either side: range 0 to 100, position 25 and width 204 give 0.25
        // * 200 = 50.
        const REAL bar = static_cast<REAL>((m_dPos - m_dMin) / (m_dMax - m_dMin) * (w - 4));
        if (bar > 0 && h > 4) {
            SmoothingMode smoothing = graphics->GetSmoothingMode();
            graphics->SetSmoothingMode(SmoothingModeNone);
            LinearGradientBrush gradient(PointF(x, y), PointF(x, y + h), KtColor(edge),
                                         KtColor(h < 10 ? clrDlgEdge : clrDlgBK));
            graphics->FillRectangle(&gradient, x + 2, y + 2, bar, h - 4);
            graphics->SetSmoothingMode(smoothing);
        }
    }

    const tagKtFontData* record = FontRecord();
    if (!HasText() || !record) return;
    std::unique_ptr<Font> font = MakeFont(record);
    StringFormat format;
    format.SetAlignment(StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentCenter);
    SolidBrush text(KtColor(clrText));
    graphics->DrawString(TextPtr(), -1, font.get(), RectF(x, y + 1, w, h), &format, &text);
}
