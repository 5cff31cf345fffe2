/*
 * Draws a check box with its label and flips its state on a click. SetCheck and OnClick both store
 * the state and then redraw by calling Draw with null arguments, but only OnClick tells the owner.
 * MarkColor supplies one colour for both the tick and the text, so they change together on hover
 * or when disabled.
 */
#include "KtCheck.h"

#include "ColorScheme.h"

using namespace Gdiplus;

void CKtCheck::SetCheck(int check, BOOL redraw) {
    // The raw values are compared, so going from 1 to 2 counts as a change although both show the
    // tick.
    if (check == m_nCheck) return;
    m_nCheck = check;
    if (redraw) Draw(nullptr, nullptr);
}

void CKtCheck::OnClick(POINT*) {
    m_nCheck = m_nCheck ? 0 : 1;
    Draw(nullptr, nullptr);
    if (m_hOwner) ::PostMessageW(m_hOwner, WM_COMMAND, LOWORD(static_cast<uintptr_t>(m_nID)), 0);
}

Color CKtCheck::MarkColor() const {
    return KtColor(m_nState == StateHover ? AdjustColor(clrText, 40) : clrText, m_bEnabled ? 255 : 100);
}

void CKtCheck::DrawContent(Graphics* graphics, RectF* rect) {
    const tagKtFontData* record = FontRecord();
    if (!graphics || !rect || !HasText() || !record) return;
    std::unique_ptr<Font> font = MakeFont(record);
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    format.SetLineAlignment(StringAlignmentCenter);
    const Color mark = MarkColor();
    const BYTE alpha = m_bEnabled ? 255 : 100;

    const int x = static_cast<int>(rect->X);
    const int y = static_cast<int>(rect->Y);
    // Centres the 16-pixel box vertically: a height of 22 gives (22 - 16) / 2 = 3 pixels above it.
    const int o = (static_cast<int>(rect->Height) - 16) / 2;
    const int b = x + 1;  // the box's left edge
    const int t = y + o;  // its top edge
    // A disabled box is left unfilled, so the background shows through it.
    if (m_bEnabled) {
        SolidBrush box(KtColor(clrCtrlBK));
        graphics->FillRectangle(&box, b, t, 16, 16);
    }
    Pen outline(KtColor(clrDlgEdge, alpha), 1.0f);
    graphics->DrawRectangle(&outline, b, t, 16, 16);
    if (m_nCheck) {
        const Point tick[] = {Point(b + 1, t + 7), Point(b + 5, t + 13), Point(b + 16, t + 2), Point(b + 5, t + 11),
                              Point(b + 1, t + 7)};
        SolidBrush fill(mark);
        graphics->FillPolygon(&fill, tick, 5);
    }
    graphics->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    RectF text(rect->X + 20, rect->Y + static_cast<REAL>(o), rect->Width, rect->Height);
    SolidBrush brush(mark);
    graphics->DrawString(TextPtr(), -1, font.get(), text, &format, &brush);
}
