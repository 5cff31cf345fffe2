#pragma once
// An underlined text that opens a link with the desktop when clicked
// (kind 12, skin element "linkbutton"). It posts no WM_COMMAND. Drawn
// without an image strip; the text is in the edge colour of the scheme,
// lighter under the mouse, darker while pressed.

#include "KtButton.h"

class CKtLinkButton : public CKtButton {
public:
    CKtLinkButton();

    void Draw(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* canvas) override;
    // Opens the link target with OpenLink.
    void OnClick(POINT* pt) override;
    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;

    // The target OnClick opens (a URL or a path); empty by default. Skin
    // files name it with the optional "link" attribute.
    void SetLink(const wchar_t* target) { m_strLink = target ? target : L""; }
    const CString& GetLink() const { return m_strLink; }

protected:
    CString m_strLink;
};
