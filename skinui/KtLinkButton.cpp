/*
 * Draws underlined text and hands the stored target to OpenLink on a click. The skin reader fills
 * in the target, Draw passes the work to DrawPlain, and DrawContent paints the text in a shade
 * chosen from the button state.
 */
#include "KtLinkButton.h"

#include "ColorScheme.h"
#include "OpenLink.h"

#include "mfc/Utf8.h"

using namespace Gdiplus;

namespace {

// Skin elements "linkbutton" make link buttons; an optional "link"
// attribute gives the target.
const bool g_registered = [] {
    CKtUIManager::ControlClass cls;
    cls.create = []() -> CKtButton* { return new CKtLinkButton(); };
    // The cast holds because create above makes a CKtLinkButton for this kind.
    cls.readSkin = [](CKtButton* control, const CKtUIManager::SkinElement& element) {
        if (const char* link = element.GetString("link"))
            static_cast<CKtLinkButton*>(control)->SetLink(afx::Utf8ToWide(link).c_str());
    };
    return CKtUIManager::RegisterControlClass(CTRLKIND_LINKBUTTON, cls);
}();

}  // namespace

CKtLinkButton::CKtLinkButton() {
    m_nKind = CTRLKIND_LINKBUTTON;
    m_nAlign = AlignLeft;
}

void CKtLinkButton::Draw(Graphics* graphics, Bitmap* canvas) { DrawPlain(graphics, canvas, TRUE); }

void CKtLinkButton::OnClick(POINT*) { OpenLink(m_strLink.GetString(), SW_SHOWNORMAL); }

void CKtLinkButton::DrawContent(Graphics* graphics, RectF* rect) {
    const tagKtFontData* record = FontRecord();
    if (!graphics || !rect || !HasText() || !record) return;
    graphics->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    graphics->SetSmoothingMode(SmoothingModeAntiAlias);
    // The underline is set on a copy, so the record that FontRecord returned stays as it is.
    tagKtFontData underlined = *record;
    underlined.underline = 1;
    std::unique_ptr<Font> font = MakeFont(&underlined);
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    format.SetLineAlignment(StringAlignmentCenter);
    if (record->vertical) format.SetFormatFlags(StringFormatFlagsDirectionVertical);
    // A disabled link keeps -20 whatever its state; an enabled one gets 30 under the mouse and -40
    // while pressed.
    int delta = -20;
    if (m_bEnabled && m_nState == StateHover) delta = 30;
    if (m_bEnabled && m_nState == StatePressed) delta = -40;
    SolidBrush brush(KtColor(AdjustColor(clrDlgEdge, delta)));
    graphics->DrawString(TextPtr(), -1, font.get(), *rect, &format, &brush);
}
