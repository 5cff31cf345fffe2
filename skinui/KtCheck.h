#pragma once
// A check box (kind 1): a 16-pixel box with a check mark, the text to its
// right. A click inverts the state and posts WM_COMMAND.

#include "KtButton.h"

class CKtCheck : public CKtButton {
public:
    CKtCheck() = default;

    void OnClick(POINT* pt) override;
    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;

    int GetCheck() const { return m_nCheck; }
    // Stores a changed state and, with redraw, redraws; sends nothing.
    void SetCheck(int check, BOOL redraw);

protected:
    // Text and mark colour for the current state.
    Gdiplus::Color MarkColor() const;

    int m_nCheck = 0;  // 0 unchecked, non-zero checked
};
