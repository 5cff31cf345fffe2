#pragma once
// A tab of a tab row (kind 15). It behaves as a radio button: a click on
// an unchecked tab checks it and posts WM_COMMAND; the owner unchecks the
// other tabs and switches the page. A checked tab is drawn open towards the
// page below.

#include "KtRadio.h"

class CKtTableButton : public CKtRadio {
public:
    CKtTableButton() = default;

    void Draw(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* canvas) override;
    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;

    // Large caption: bold 14 (16 checked) instead of regular 13 (14 checked).
    void SetLargeCaption(BOOL large) { m_bLargeCaption = large; }
    BOOL GetLargeCaption() const { return m_bLargeCaption; }

protected:
    // The face under the content: the checked gradient and the image (frames
    // of a 4- or 2-frame strip stretched, a single image centred).
    void DrawTabImage(Gdiplus::Graphics* graphics, int left, int top);

    BOOL m_bLargeCaption = TRUE;
};
