#pragma once
// A text label (kind 13). It never reacts to the mouse, shows no tooltip
// and never takes the focus by clicking. Left-aligned by default, the text
// starts at the top of the rectangle.

#include "KtButton.h"

class CKtStatic : public CKtButton {
public:
    CKtStatic();

    void Draw(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* canvas) override;
    BOOL OnMouseMessage(HWND owner, UINT message, POINT* pt) override;
    void OnClick(POINT* pt) override;
    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;
};
