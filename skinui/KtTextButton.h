#pragma once
// A push button with a vertical gradient face, a one-pixel border and a
// centred text (kind 17). Clicks arrive as WM_COMMAND.

#include "KtButton.h"

class CKtTextButton : public CKtButton {
public:
    CKtTextButton() = default;
    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;
};
