/*
 * Turns a click into a one-way selection and paints the circle, the dot and the text beside it.
 * OnClick sets m_nCheck but has no way to clear it, and DrawContent shows the result.
 */
#include "KtRadio.h"

#include "ColorScheme.h"

using namespace Gdiplus;

void CKtRadio::OnClick(POINT*) {
    if (m_nCheck) return;
    m_nCheck = 1;
    Draw(nullptr, nullptr);
    if (m_hOwner) ::PostMessageW(m_hOwner, WM_COMMAND, LOWORD(static_cast<uintptr_t>(m_nID)), 0);
}

void CKtRadio::DrawContent(Graphics* graphics, RectF* rect) {
    const tagKtFontData* record = FontRecord();
    // Without a text or a font record the circle is not drawn either.
    if (!graphics || !rect || !HasText() || !record) return;
    std::unique_ptr<Font> font = MakeFont(record);
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    format.SetLineAlignment(StringAlignmentCenter);
    const Color mark = MarkColor();
    const BYTE alpha = m_bEnabled ? 255 : 100;

    const int x = static_cast<int>(rect->X);
    const int y = static_cast<int>(rect->Y);
    // Centres the circle vertically: height 21 gives o = 4. The 5-pixel dot sits 4 further in, as
    // (13 - 5) / 2 = 4.
    const int o = (static_cast<int>(rect->Height) - 13) / 2;
    if (m_bEnabled) {
        SolidBrush circle(KtColor(clrCtrlBK));
        graphics->FillEllipse(&circle, x + 1, y + o, 13, 13);
    }
    Pen outline(KtColor(clrDlgEdge, alpha), 1.0f);
    graphics->DrawEllipse(&outline, x + 1, y + o, 13, 13);
    if (m_nCheck) {
        SolidBrush dot(mark);
        graphics->FillRectangle(&dot, x + 5, y + o + 4, 5, 5);
    }
    graphics->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    RectF text(rect->X + 20, rect->Y + static_cast<REAL>(o / 2), rect->Width, rect->Height);
    SolidBrush brush(mark);
    graphics->DrawString(TextPtr(), -1, font.get(), text, &format, &brush);
}
