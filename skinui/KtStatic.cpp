/*
 * Paints a text and takes no mouse input: OnMouseMessage turns down each message and OnClick is
 * empty, which leaves DrawContent as the working part.
 */
#include "KtStatic.h"

#include "ColorScheme.h"

using namespace Gdiplus;

CKtStatic::CKtStatic() { m_nAlign = AlignLeft; }

void CKtStatic::Draw(Graphics* graphics, Bitmap* canvas) { DrawPlain(graphics, canvas, TRUE); }

BOOL CKtStatic::OnMouseMessage(HWND, UINT, POINT*) { return FALSE; }

void CKtStatic::OnClick(POINT*) {}

void CKtStatic::DrawContent(Graphics* graphics, RectF* rect) {
    const tagKtFontData* record = FontRecord();
    if (!graphics || !rect || !HasText() || !record) return;
    graphics->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    graphics->SetSmoothingMode(SmoothingModeAntiAlias);
    std::unique_ptr<Font> font = MakeFont(record);
    StringFormat format;
    format.SetAlignment(m_nAlign == AlignLeft    ? StringAlignmentNear
                        : m_nAlign == AlignRight ? StringAlignmentFar
                                                 : StringAlignmentCenter);
    // For vertical text the alignment set above runs from top to bottom, so AlignRight puts the
    // text at the lower end.
    if (record->vertical) format.SetFormatFlags(StringFormatFlagsDirectionVertical);
    // Disabled text keeps its colour and turns translucent.
    SolidBrush brush(KtColor(clrText, m_bEnabled ? 255 : 100));
    graphics->DrawString(TextPtr(), -1, font.get(), *rect, &format, &brush);
}
