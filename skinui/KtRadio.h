#pragma once
// A radio button (kind 2): a 13-pixel circle with a dot when checked. A
// click on an unchecked one checks it and posts WM_COMMAND; the owner
// unchecks the rest of the group.

#include "KtCheck.h"

class CKtRadio : public CKtCheck {
public:
    CKtRadio() = default;

    void OnClick(POINT* pt) override;
    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;
};
