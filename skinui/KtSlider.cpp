/*
 * Maps a floating-point value to a thumb position and back, and turns mouse, wheel and arrow keys
 * into changes of that value. OnMouseMessage drives the mouse side: a press goes to OnLButtonDown,
 * which starts a drag or jumps to the click, captured moves go to DragTo, and the release goes to
 * EndDrag. Keys and wheel share Step. A drag moves the value only while m_nState is pressed and
 * the owner window holds the capture. SetPos changes the value without telling the owner.
 */
#include "KtSlider.h"

#include "ColorScheme.h"

#include <algorithm>
#include <cmath>

using namespace Gdiplus;

namespace {
// Absolute, not scaled to the range: Step moves by a hundredth of the range, so the range must be
// wider than about 0.001 for a step to count.
constexpr double kMinChange = 0.00001;
}

void CKtSlider::SetRange(double minimum, double maximum) {
    // Turns away NaN too. ThumbLeft and DrawContent divide by m_dMax - m_dMin and rely on this
    // check.
    if (!(minimum < maximum)) return;
    m_dMin = minimum;
    m_dMax = maximum;
}

void CKtSlider::SetPos(double pos, BOOL redraw) {
    pos = std::clamp(pos, m_dMin, m_dMax);
    if (std::fabs(pos - m_dPos) < kMinChange) return;
    m_dPos = pos;
    if (redraw) Draw(nullptr, nullptr);
}

double CKtSlider::ThumbLeft(double left, double width) const {
    const double r = (m_dPos - m_dMin) / (m_dMax - m_dMin);
    // The thumb travels width - 4 - m_nThumbWidth pixels. Width 114, thumb 10 and position 50 of 0
    // to 100 give left + 2 + 0.5 * 100 = left + 52.
    return left + 2 + r * (width - 4 - m_nThumbWidth);
}

RECT CKtSlider::GetThumbRect() const {
    const double b = ThumbLeft(m_nX, m_nWidth);
    RECT r;
    r.left = static_cast<LONG>(b);
    r.top = m_nY;
    r.right = static_cast<LONG>(b + m_nThumbWidth);
    r.bottom = m_nY + m_nHeight - 1;
    return r;
}

BOOL CKtSlider::OnThumb(const POINT* pt) const {
    const RECT r = GetThumbRect();
    return pt->x >= r.left && pt->x < r.right && pt->y >= r.top && pt->y < r.bottom;
}

double CKtSlider::ValueAt(const POINT* pt, int grab) const {
    // Turns a point back into a value, taking pt->x - grab as the thumb's left edge. With width
    // 115 and thumb 10 the span is 100, so a point 51 pixels into the control with grab 0 gives 50
    // of 0 to 100.
    const double span = m_nWidth - 5 - m_nThumbWidth;
    // A control too narrow for its thumb yields the minimum instead of a division by zero.
    if (span <= 0) return m_dMin;
    const double along = std::max(0, pt->x - m_nX - 1 - grab);
    return std::clamp(m_dMin + (m_dMax - m_dMin) * along / span, m_dMin, m_dMax);
}

void CKtSlider::Notify(BOOL dragging) {
    // The message is queued, so the slider must still exist when the owner handles it, and GetPos
    // may by then return a later value.
    if (m_hOwner)
        ::PostMessageW(m_hOwner, UM_SLIDERCHANGED, reinterpret_cast<WPARAM>(this), dragging ? 1 : 0);
}

void CKtSlider::Draw(Graphics* graphics, Bitmap* canvas) { DrawPlain(graphics, canvas, FALSE); }

BOOL CKtSlider::OnMouseMessage(HWND owner, UINT message, POINT* pt) {
    if (!m_bEnabled || !m_bVisible || !pt) return FALSE;
    const int before = m_nState;
    const BOOL wasDragging = m_bDragging;
    const HWND capture = ::GetCapture();
    // The capture belongs to the owner window, not to this slider, so DragTo also checks m_nState.
    const bool captured = owner && capture == owner;
    if (HitTest(pt)) {
        if (captured) {
            if (message == WM_MOUSEMOVE) {
                DragTo(pt);
            } else if (message == WM_LBUTTONUP) {
                EndDrag();
                m_nState = StateHover;
                ::ReleaseCapture();
            }
        } else if (!capture) {
            if (message == WM_MOUSEMOVE) {
                if (m_hCursor) ::SetCursor(m_hCursor);
                if (m_nState == StateNormal) m_nState = StateHover;
            } else if (message == WM_LBUTTONDOWN) {
                if (m_nState != StatePressed) {
                    if (m_hCursor) ::SetCursor(m_hCursor);
                    m_nState = StatePressed;
                    OnLButtonDown(pt);
                    if (OnThumb(pt)) {
                        // Keeping the grab distance stops the thumb from jumping under the
                        // pointer: left edge 60 and a press at 64 give 4. The capture then keeps
                        // moves coming after the pointer leaves the slider.
                        m_nDragOffset = pt->x - GetThumbRect().left;
                        ::SetCapture(owner);
                    }
                }
            } else if (message == WM_LBUTTONUP) {
                if (m_nState != StateHover) {
                    if (m_hCursor) ::SetCursor(m_hCursor);
                    m_nState = StateHover;
                    EndDrag();
                }
            }
        }
    } else if (captured) {
        if (message == WM_MOUSEMOVE) {
            DragTo(pt);
        } else if (message == WM_LBUTTONUP) {
            EndDrag();
            m_nState = StateNormal;
            ::ReleaseCapture();
        }
    } else {
        // Closes a drag that lost its capture before the button was released outside the control.
        if (message == WM_LBUTTONUP && m_bDragging) EndDrag();
        m_nState = StateNormal;
    }
    // Reports a change of hover, pressed or dragging state; a changed value alone does not count,
    // as DragTo has already redrawn it.
    return m_nState != before || m_bDragging != wasDragging;
}

void CKtSlider::OnLButtonDown(POINT* pt) {
    // Keys and wheel are ignored without the focus, so a press asks for it.
    if (!m_bFocused && m_pManager) m_pManager->SetFocusControl(this, m_nKind);
    if (OnThumb(pt)) {
        m_bDragging = TRUE;
        return;
    }
    // The thumb jumps to the click; its new left edge lies just right of the
    // point, so this press does not grab it.
    m_dPos = ValueAt(pt, 0);
    Draw(nullptr, nullptr);
    Notify(FALSE);
}

void CKtSlider::DragTo(POINT* pt) {
    // Drops the drag without a message; a later EndDrag then posts nothing.
    if (m_nState != StatePressed || !m_hOwner || ::GetCapture() != m_hOwner) {
        m_bDragging = FALSE;
        return;
    }
    const double value = ValueAt(pt, m_nDragOffset);
    if (std::fabs(value - m_dPos) < kMinChange) return;
    m_dPos = value;
    Draw(nullptr, nullptr);
    if (m_bNotifyWhileDragging) Notify(TRUE);
}

void CKtSlider::EndDrag() {
    // Makes a repeated call harmless and keeps a release after a mere track click from posting a
    // second message.
    if (!m_bDragging) return;
    m_bDragging = FALSE;
    Notify(FALSE);
}

void CKtSlider::Step(double delta) {
    const double value = std::clamp(m_dPos + delta, m_dMin, m_dMax);
    // At either end the clamped value equals the old one, so nothing is redrawn or posted.
    if (std::fabs(value - m_dPos) < kMinChange) return;
    m_dPos = value;
    Draw(nullptr, nullptr);
    Notify(FALSE);
}

BOOL CKtSlider::OnKeyMessage(MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN || !m_bFocused || !m_bEnabled || !m_bVisible) return FALSE;
    const double step = (m_dMax - m_dMin) / 100;
    if (msg->wParam == VK_RIGHT)
        Step(step);
    else if (msg->wParam == VK_LEFT)
        Step(-step);
    // Returned for every key pressed while the slider has the focus, not just for the two arrows.
    return TRUE;
}

BOOL CKtSlider::OnMouseWheel(UINT, short delta, int, int) {
    if (!m_bFocused || !m_bEnabled || !m_bVisible) return FALSE;
    // One message is one step, whatever the size of delta.
    const double step = (m_dMax - m_dMin) / 100;
    if (delta < 0)
        Step(step);
    else if (delta > 0)
        Step(-step);
    return TRUE;
}

void CKtSlider::DrawContent(Graphics* graphics, RectF* rect) {
    if (!graphics || !rect) return;
    const int x = static_cast<int>(rect->X);
    const int y = static_cast<int>(rect->Y);
    const int w = static_cast<int>(rect->Width);
    const int h = static_cast<int>(rect->Height);
    const int wt = m_nThumbWidth;
    const BYTE alpha = m_bEnabled ? 255 : 100;
    const Color edgeColor = KtColor(clrDlgEdge, alpha);

    graphics->SetSmoothingMode(SmoothingModeNone);
    SolidBrush track(KtColor(clrDlgBK));
    graphics->FillRectangle(&track, x + 2, y + 6, w - 4 - wt, h - 13);
    Pen edge(edgeColor, 1.0f);
    graphics->DrawRectangle(&edge, x + 2, y + 6, w - 5 - wt, h - 14);
    const double r = (m_dPos - m_dMin) / (m_dMax - m_dMin);
    // Uses the same travel as ThumbLeft so that the fill meets the thumb: v = 50 fills 49 pixels
    // from x + 3, up to x + 52.
    const double v = r * (w - 4 - wt);
    if (m_dMin < m_dPos && v >= 1) {
        SolidBrush done(edgeColor);
        graphics->FillRectangle(&done, static_cast<REAL>(x + 3), static_cast<REAL>(y + 7), static_cast<REAL>(v - 1),
                                static_cast<REAL>(h - 15));
    }

    const bool overControl = m_nState == StateHover || m_nState == StatePressed;
    // In this mode an idle slider shows just the track and its fill.
    if (!overControl && m_bThumbOnHover) return;
    graphics->SetSmoothingMode(SmoothingModeAntiAlias);
    const double b = ThumbLeft(x, w);
    const int bl = static_cast<int>(b);
    // A rectangle with a point at the bottom: the sides end at y + h - 7 and the tip lies in the
    // middle at y + h - 1.
    const Point thumb[] = {Point(bl, y), Point(static_cast<int>(b + wt), y), Point(static_cast<int>(b + wt), y + h - 7),
                           Point(static_cast<int>(b + wt / 2), y + h - 1), Point(bl, y + h - 7), Point(bl, y)};
    SolidBrush face(KtColor(m_bDragging ? AdjustColor(clrDlgBK, -20) : clrDlgBK));
    graphics->FillPolygon(&face, thumb, 6);
    graphics->DrawPolygon(&edge, thumb, 6);
    const int m = y + (h - 1) / 2;
    for (int dy = -2; dy <= 2; dy += 2) graphics->DrawLine(&edge, bl + 4, m + dy, bl + wt - 4, m + dy);
}
