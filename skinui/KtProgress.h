#pragma once
// A horizontal progress bar (kind 4) that fills from left to right, with an
// optional centred text. Made from the skin layout file.

#include "KtButton.h"

class CKtProgress : public CKtButton {
public:
    CKtProgress() = default;

    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;

    // Ignored unless minimum < maximum; moves and redraws nothing.
    void SetRange(double minimum, double maximum);
    // Clamped to the range; a change below 0.00001 is ignored.
    void SetPos(double pos, BOOL redraw);
    double GetPos() const { return m_dPos; }
    double GetMin() const { return m_dMin; }
    double GetMax() const { return m_dMax; }
    // "minpos", "maxpos" and "curpos" of a skin element.
    void ReadSkinRange(const CKtUIManager::SkinElement& element);

protected:
    double m_dMin = 0.0;
    double m_dMax = 100.0;
    double m_dPos = 0.0;
};
