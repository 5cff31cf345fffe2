#pragma once
// A horizontal slider (kind 11): a track and a draggable thumb that set a
// floating-point value. Changes are posted to the owner as
// UM_SLIDERCHANGED (WPARAM the slider, LPARAM 1 while dragging, else 0);
// the owner reads the value with GetPos. No WM_COMMAND, no tooltip.

#include "KtButton.h"

class CKtSlider : public CKtButton {
public:
    CKtSlider() = default;

    void Draw(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* canvas) override;
    BOOL OnMouseMessage(HWND owner, UINT message, POINT* pt) override;
    // Left and right arrows step by a hundredth of the range.
    BOOL OnKeyMessage(MSG* msg) override;
    void OnLButtonDown(POINT* pt) override;
    // Towards the user (negative delta) steps up, away steps down.
    BOOL OnMouseWheel(UINT flags, short delta, int x, int y) override;
    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;
    // Ends a drag: posts UM_SLIDERCHANGED with LPARAM 0 if one was running.
    virtual void EndDrag();
    // Follows the mouse while the thumb is held.
    virtual void DragTo(POINT* pt);

    // Ignored unless minimum < maximum; moves and redraws nothing.
    void SetRange(double minimum, double maximum);
    // Clamped to the range; a change below 0.00001 is ignored.
    void SetPos(double pos, BOOL redraw);
    double GetPos() const { return m_dPos; }
    double GetMin() const { return m_dMin; }
    double GetMax() const { return m_dMax; }
    void SetNotifyWhileDragging(BOOL notify) { m_bNotifyWhileDragging = notify; }
    void SetThumbOnHover(BOOL onHover) { m_bThumbOnHover = onHover; }
    BOOL IsDragging() const { return m_bDragging; }

    // The thumb's hit rectangle in client coordinates (right and bottom exclusive).
    RECT GetThumbRect() const;
    // The value a point (client coordinates) stands for, with the drag offset `grab`.
    double ValueAt(const POINT* pt, int grab) const;

protected:
    // The thumb's left edge, unrounded, for a control whose left edge is `left`.
    double ThumbLeft(double left, double width) const;
    BOOL OnThumb(const POINT* pt) const;
    // Keys and wheel: moves by `delta`, clamped; redraws and notifies on a change.
    void Step(double delta);
    void Notify(BOOL dragging);

    double m_dMin = 0.0;
    double m_dMax = 100.0;
    double m_dPos = 0.0;
    int m_nThumbWidth = 10;
    int m_nDragOffset = 0;  // where the thumb was grabbed, from its left edge
    BOOL m_bDragging = FALSE;
    BOOL m_bNotifyWhileDragging = FALSE;
    BOOL m_bThumbOnHover = FALSE;
};
