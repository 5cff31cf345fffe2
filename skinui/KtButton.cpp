/*
 * Implements a button without a window of its own: a rectangle on an owner window that is handed
 * mouse and key messages and paints itself. Given a Graphics, it paints at its place on the
 * owner's canvas, after saving what lies beneath; given null, it builds a picture from that saved
 * background and copies it straight to the owner's window. A canvas paint should therefore come
 * before the first lone redraw, which otherwise fills with the flat dialog colour. Mouse messages
 * move the state between normal, hover and pressed, the state picks image frame and text colour,
 * and a click is posted to the owner as WM_COMMAND.
 */
#include "KtButton.h"

#include "ColorScheme.h"
#include "KtToolTipWnd.h"

#include <cwchar>

using namespace Gdiplus;

namespace {

// Gives a separate 32-bit copy that the control owns, leaving the source with the caller. A
// missing or empty source or a failed copy gives null, which the drawing code treats as having no
// image.
std::unique_ptr<Bitmap> ArgbCopy(Bitmap* source) {
    if (!source || source->GetWidth() == 0 || source->GetHeight() == 0) return nullptr;
    std::unique_ptr<Bitmap> copy(source->Clone(0, 0, static_cast<INT>(source->GetWidth()),
                                               static_cast<INT>(source->GetHeight()), PixelFormat32bppARGB));
    if (!copy || copy->GetLastStatus() != Ok || copy->GetWidth() == 0) return nullptr;
    return copy;
}

}  // namespace

CKtButton::CKtButton() { UpdateHeader(); }

CKtButton::~CKtButton() {
    // The window is destroyed while its C++ object still exists. The handle test covers a tip
    // whose window was never made or is already gone.
    if (m_pToolTip && ::IsWindow(m_pToolTip->GetSafeHwnd())) m_pToolTip->DestroyWindow();
    m_pToolTip.reset();
}

// Must run after each size change. The negative height marks rows stored top down, the order in
// which CopyToOwner gets them; at 4 bytes a pixel a button of 80 by 25 takes 8000 bytes.
void CKtButton::UpdateHeader() {
    m_bmih.biSize = 40;
    m_bmih.biWidth = m_nWidth;
    m_bmih.biHeight = -m_nHeight;
    m_bmih.biPlanes = 1;
    m_bmih.biBitCount = 32;
    m_bmih.biCompression = BI_RGB;
    m_bmih.biSizeImage = static_cast<DWORD>(m_nWidth > 0 ? m_nWidth : 0) * static_cast<DWORD>(m_nHeight > 0 ? m_nHeight : 0) * 4;
    m_bmih.biXPelsPerMeter = 3780;
    m_bmih.biYPelsPerMeter = 3780;
}

void CKtButton::GetRect(RECT* rect) const {
    if (!rect) return;
    rect->left = m_nX;
    rect->top = m_nY;
    rect->right = m_nX + m_nWidth;
    rect->bottom = m_nY + m_nHeight;
}

BOOL CKtButton::HitTest(const POINT* pt) const {
    // Right and bottom edges are outside: with m_nX 10 and width 20, x hits from 10 to 29. A
    // control of zero size is never hit.
    return pt && pt->x >= m_nX && pt->x < m_nX + m_nWidth && pt->y >= m_nY && pt->y < m_nY + m_nHeight;
}

std::unique_ptr<Font> CKtButton::MakeFont(const tagKtFontData* record) {
    if (!record) return nullptr;
    INT style = FontStyleRegular;
    if (record->bold) style |= FontStyleBold;
    if (record->italic) style |= FontStyleItalic;
    if (record->underline) style |= FontStyleUnderline;
    return std::make_unique<Font>(record->name, static_cast<REAL>(record->size), style, UnitPixel);
}

// ---- drawing ----

void CKtButton::Draw(Graphics* graphics, Bitmap* canvas) {
    // The lone picture is exactly as large as the control, so the frame is drawn at 0, 0 there and
    // at m_nX, m_nY on the canvas.
    if (!graphics) {
        RedrawAlone([this](Graphics* g, RectF* r) {
            DrawImageFrame(g, 0, 0);
            DrawContent(g, r);
        });
        return;
    }
    if (m_nWidth <= 0 || m_nHeight <= 0 || !m_bVisible) return;
    SettingsGuard keep(graphics);
    // Has to come before the frame is drawn, or the saved background would contain the button
    // itself.
    SaveBackground(canvas);
    DrawImageFrame(graphics, m_nX, m_nY);
    RectF rect(static_cast<REAL>(m_nX), static_cast<REAL>(m_nY), static_cast<REAL>(m_nWidth),
               static_cast<REAL>(m_nHeight));
    DrawContent(graphics, &rect);
}

void CKtButton::DrawPlain(Graphics* graphics, Bitmap* canvas, BOOL wipeWhenHidden) {
    DrawWith(graphics, canvas, [this](Graphics* g, RectF* r) { DrawContent(g, r); }, wipeWhenHidden);
}

// The rectangle given to `paint` is in the coordinates of its Graphics: at m_nX, m_nY on the
// canvas, at 0, 0 in a lone redraw. A painter must place its output by that rectangle, not by the
// members.
void CKtButton::DrawWith(Graphics* graphics, Bitmap* canvas,
                         const std::function<void(Graphics*, RectF*)>& paint, BOOL wipeWhenHidden) {
    if (!graphics) {
        RedrawAlone(paint, wipeWhenHidden);
        return;
    }
    if (m_nWidth <= 0 || m_nHeight <= 0 || !m_bVisible) return;
    SettingsGuard keep(graphics);
    SaveBackground(canvas);
    RectF rect(static_cast<REAL>(m_nX), static_cast<REAL>(m_nY), static_cast<REAL>(m_nWidth),
               static_cast<REAL>(m_nHeight));
    paint(graphics, &rect);
}

void CKtButton::SaveBackground(Bitmap* canvas) {
    // The first copy is kept until Move drops it, so later changes of the canvas under the control
    // are not picked up. If the copy fails, the member stays null and the next canvas paint tries
    // again.
    if (!m_bKeepBackground || m_pBkImage || !canvas) return;
    std::unique_ptr<Bitmap> copy(canvas->Clone(m_nX, m_nY, m_nWidth, m_nHeight, PixelFormat32bppARGB));
    if (copy && copy->GetLastStatus() == Ok && copy->GetWidth() > 0) m_pBkImage = std::move(copy);
}

void CKtButton::DrawImageFrame(Graphics* graphics, int left, int top) {
    if (!m_pImage) return;
    const int iw = static_cast<int>(m_pImage->GetWidth());
    const int ih = static_cast<int>(m_pImage->GetHeight());
    if (iw <= 0 || ih <= 0) return;
    // Four frames lie side by side, indexed by the state, with frame 3 for disabled. A frame is
    // centred at its own size and shrunk only on an axis where it exceeds the button: an image 200
    // wide has frames of 50, which in a button 80 wide start at left + 15.
    if (m_nStateCount == 4) {
        if (m_nState < StateNormal || m_nState > StatePressed) return;
        const int frame = m_bEnabled ? m_nState : 3;
        const int fw = iw / 4;
        int dx = left + (m_nWidth - fw) / 2;
        int dy = top + (m_nHeight - ih) / 2;
        int dw = fw;
        int dh = ih;
        if (fw > m_nWidth) {
            dx = left;
            dw = m_nWidth;
        }
        if (ih > m_nHeight) {
            dy = top;
            dh = m_nHeight;
        }
        // Multiplying before dividing keeps the frame starts in step with the real width: for an
        // image 203 wide, frame 3 starts at 152, while 3 * 50 would give 150.
        graphics->DrawImage(m_pImage.get(), Rect(dx, dy, dw, dh), frame * iw / 4, 0, fw, ih, UnitPixel);
    } else if (m_nStateCount == 2) {
        // Two frames mean enabled and disabled only, so hover and pressed look like normal. Unlike
        // the four-frame case, the frame is stretched over the whole control.
        const int fw = iw / 2;
        graphics->DrawImage(m_pImage.get(), Rect(left, top, m_nWidth, m_nHeight), m_bEnabled ? 0 : fw, 0, fw, ih,
                            UnitPixel);
    } else if (m_nStateCount == 1) {
        graphics->DrawImage(m_pImage.get(), Rect(left, top, m_nWidth, m_nHeight), 0, 0, iw, ih, UnitPixel);
    }
}

// Composes background and content off screen and copies the result in one step, so no half-drawn
// state shows. For a hidden control with `wipeWhenHidden`, `paint` is skipped and just the
// background is copied, which erases the control.
void CKtButton::RedrawAlone(const std::function<void(Graphics*, RectF*)>& paint, BOOL wipeWhenHidden) {
    if (m_nWidth <= 0 || m_nHeight <= 0 || !m_hOwner) return;
    if (!m_bVisible && !wipeWhenHidden) return;
    // A control larger than any picture can be (a broken skin file) is not drawn.
    Bitmap picture(m_nWidth, m_nHeight, PixelFormat32bppARGB);
    if (picture.GetLastStatus() != Ok || picture.GetWidth() == 0) return;
    HDC dc = ::GetDC(m_hOwner);
    if (!dc) return;
    {
        // The inner block ends this Graphics before CopyToOwner locks the bits of the same
        // picture.
        Graphics graphics(&picture);
        if (m_pBkImage) {
            graphics.DrawImage(m_pBkImage.get(), Rect(0, 0, m_nWidth, m_nHeight), 0, 0,
                               static_cast<INT>(m_pBkImage->GetWidth()), static_cast<INT>(m_pBkImage->GetHeight()),
                               UnitPixel);
        } else {
            SolidBrush fill(KtColor(clrDlgBK));
            graphics.FillRectangle(&fill, 0, 0, m_nWidth, m_nHeight);
        }
        if (m_bVisible && paint) {
            RectF rect(0, 0, static_cast<REAL>(m_nWidth), static_cast<REAL>(m_nHeight));
            paint(&graphics, &rect);
        }
    }
    CopyToOwner(dc, &picture, m_nX, m_nY);
    ::ReleaseDC(m_hOwner, dc);
}

void CKtButton::CopyToOwner(HDC dc, Bitmap* picture, int left, int top) {
    const int w = static_cast<int>(picture->GetWidth());
    const int h = static_cast<int>(picture->GetHeight());
    BitmapData data;
    Rect all(0, 0, w, h);
    // In this format a row is exactly width * 4 bytes, as the DIB header below describes it. Alpha
    // is ignored, so the copy replaces the window's pixels instead of blending; a failed lock
    // leaves the window as it was.
    if (picture->LockBits(&all, ImageLockModeRead, PixelFormat32bppRGB, &data) != Ok) return;
    BITMAPINFO bmi;
    bmi.bmiHeader = m_bmih;
    // Size fields come from the picture itself, since the header in m_bmih describes the control.
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biSizeImage = static_cast<DWORD>(w * h * 4);
    ::SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
                        data.Scan0, &bmi, DIB_RGB_COLORS);
    picture->UnlockBits(&data);
}

void CKtButton::DrawContent(Graphics* graphics, RectF* rect) {
    const tagKtFontData* record = FontRecord();
    if (!HasText() || !record || !graphics || !rect) return;
    graphics->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    graphics->SetSmoothingMode(SmoothingModeAntiAlias);
    graphics->SetInterpolationMode(InterpolationModeHighQualityBicubic);
    std::unique_ptr<Font> font = MakeFont(record);
    StringFormat format;
    format.SetAlignment(m_nAlign == AlignLeft    ? StringAlignmentNear
                        : m_nAlign == AlignRight ? StringAlignmentFar
                                                 : StringAlignmentCenter);
    format.SetLineAlignment(StringAlignmentCenter);
    if (record->vertical) format.SetFormatFlags(StringFormatFlagsDirectionVertical);
    // Pressed text keeps the normal colour. With the default scheme, hover gives RGB(240, 40, 40)
    // and disabled gives RGB(90, 90, 90), a little lighter than the dialog background.
    COLORREF color = clrText;
    if (!m_bEnabled)
        color = AdjustColor(clrDlgBK, 30);
    else if (m_nState == StateHover)
        color = AdjustColor(clrText, 40);
    SolidBrush brush(KtColor(color));
    graphics->DrawString(TextPtr(), -1, font.get(), *rect, &format, &brush);
}

// ---- mouse and keys ----

BOOL CKtButton::OnMouseMessage(HWND owner, UINT message, POINT* pt) {
    // The result says whether the state changed and so whether the caller has to redraw; nothing
    // is drawn here. A press captures the mouse, a release inside then clicks and leaves hover,
    // and a release outside cancels.
    if (!m_bEnabled || !m_bVisible || !pt) return FALSE;
    const int before = m_nState;
    const HWND capture = ::GetCapture();
    if (HitTest(pt)) {
        if (capture == owner && owner) {
            // While the button holds the mouse, moves are ignored inside and outside alike, so it
            // keeps its pressed look when the pointer is dragged off.
            if (message != WM_LBUTTONUP) return FALSE;
            if (m_nState != StateHover) {
                // The state can have been reset during the press, for example by Enable(FALSE)
                // followed by Enable(TRUE); the release then makes no click.
                if (m_nState == StatePressed) OnClick(pt);
                m_nState = StateHover;
            }
            ::ReleaseCapture();
            return m_nState != before;
        }
        if (capture) return FALSE;  // another window holds the mouse
        switch (message) {
        case WM_MOUSEMOVE:
            if (m_hCursor) ::SetCursor(m_hCursor);
            // The tooltip is asked for only on the way from normal to hover, not on each move over
            // the button.
            if (m_nState == StateHover || m_nState == StatePressed) break;
            ShowTooltip(TRUE);
            m_nState = StateHover;
            break;
        case WM_LBUTTONDOWN:
            if (m_nState == StatePressed) break;
            if (m_hCursor) ::SetCursor(m_hCursor);
            m_nState = StatePressed;
            OnLButtonDown(pt);
            ::SetCapture(owner);
            break;
        case WM_LBUTTONUP:
            // A release over a button that was not pressed, such as after a press begun elsewhere,
            // makes no click.
            if (m_nState == StateHover) break;
            if (m_hCursor) ::SetCursor(m_hCursor);
            if (m_nState == StatePressed) OnClick(pt);
            m_nState = StateHover;
            break;
        default:
            return FALSE;
        }
        return m_nState != before;
    }
    if (capture == owner && owner) {
        // Letting go of either button outside ends the press without a click.
        if (message != WM_LBUTTONUP && message != WM_RBUTTONUP) return FALSE;
        m_nState = StateNormal;
        ::ReleaseCapture();
        return before != StateNormal;
    }
    ShowTooltip(FALSE);
    m_nState = StateNormal;
    return before != StateNormal;
}

// Enter acts as a click on the focused control, and TRUE reports the key as used. The position
// passed on is a nominal one near the top left corner, as no mouse is involved.
BOOL CKtButton::OnKeyMessage(MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN || msg->wParam != VK_RETURN) return FALSE;
    if (!m_bFocused || !m_bEnabled || !m_bVisible) return FALSE;
    POINT pt{m_nX + 1, m_nY + 1};
    OnClick(&pt);
    return TRUE;
}

// Focus here is the m_bFocused flag tested by OnKeyMessage; the Windows keyboard focus is not
// moved.
void CKtButton::OnLButtonDown(POINT*) {
    SetFocus();
    if (m_pManager) m_pManager->SetFocusControl(this, m_nKind);
}

void CKtButton::OnClick(POINT*) {
    ShowTooltip(FALSE);
    // Posted, not sent, so the owner's handler runs after the mouse or key handling has returned.
    // Only the low 16 bits of the identifier are passed: 0x12345 arrives as 0x2345.
    if (m_hOwner) ::PostMessageW(m_hOwner, WM_COMMAND, LOWORD(static_cast<uintptr_t>(m_nID)), 0);
}

void CKtButton::OnOwnerResized() {}
void CKtButton::SetFocus() { m_bFocused = TRUE; }
void CKtButton::KillFocus() { m_bFocused = FALSE; }
void CKtButton::OnActivate(UINT) {}
BOOL CKtButton::OnMouseWheel(UINT, short, int, int) { return FALSE; }

// ---- text ----

void CKtButton::SetText(const wchar_t* text, BOOL redraw) {
    if (text) {
        size_t n = std::wcslen(text);
        // The copy is complete before the old text is released, so `text` may point into the
        // control's current text.
        auto copy = std::make_unique<wchar_t[]>(n + 1);
        std::wmemcpy(copy.get(), text, n + 1);
        m_pszText = std::move(copy);
    } else {
        m_pszText.reset();
    }
    if (redraw && m_bVisible) Draw(nullptr, nullptr);
}

void CKtButton::GetText(CString& text) { text = m_pszText ? CString(m_pszText.get()) : CString(); }

// Without text or a font record the size is 0 by 0. Text is laid out in a box of 100 by 50 pixels,
// so a long string wraps instead of widening the result, and fractions are dropped: 41.7 becomes
// 41.
SIZE* CKtButton::MeasureText(SIZE* size, const wchar_t* text) {
    if (!size) return size;
    size->cx = 0;
    size->cy = 0;
    const tagKtFontData* record = FontRecord();
    if (!text || !*text || !record) return size;
    std::unique_ptr<Font> font = MakeFont(record);
    RectF box;
    HDC dc = m_hOwner ? ::GetDC(m_hOwner) : nullptr;
    if (dc) {
        Graphics graphics(dc);
        graphics.SetPageUnit(UnitPixel);
        graphics.MeasureString(text, -1, font.get(), RectF(0, 0, 100, 50), &box);
        ::ReleaseDC(m_hOwner, dc);
    } else {
        // No window yet: measure on a scratch picture (same text engine).
        Bitmap scratch(1, 1, PixelFormat32bppARGB);
        Graphics graphics(&scratch);
        graphics.SetPageUnit(UnitPixel);
        graphics.MeasureString(text, -1, font.get(), RectF(0, 0, 100, 50), &box);
    }
    size->cx = static_cast<LONG>(box.Width);
    size->cy = static_cast<LONG>(box.Height);
    return size;
}

// Only stores the text; a tip already on screen keeps the old one until it has been hidden and
// shown again.
void CKtButton::SetTooltip(const wchar_t* text) { m_strTooltip = text ? text : L""; }

// ---- state ----

void CKtButton::Enable(BOOL enable, BOOL redraw) {
    // Done before the test for no change, so disabling an already disabled control still hides its
    // tip and clears hover or pressed.
    if (!enable) {
        ShowTooltip(FALSE);
        m_nState = StateNormal;
    }
    // Compared as truth values, because a BOOL may hold any non-zero number: 2 and TRUE count as
    // equal.
    if ((enable != FALSE) == (m_bEnabled != FALSE)) return;
    m_bEnabled = enable ? TRUE : FALSE;
    if (redraw && m_bVisible) Draw(nullptr, nullptr);
}

void CKtButton::Show(BOOL show, BOOL redraw) {
    if (!show) {
        ShowTooltip(FALSE);
        m_nState = StateNormal;
    }
    if ((show != FALSE) == (m_bVisible != FALSE)) return;
    m_bVisible = show ? TRUE : FALSE;
    if (!redraw) return;
    // Showing can draw at once, but hiding needs the owner to repaint what lies under the control,
    // so its area is invalidated.
    if (m_bVisible) {
        Draw(nullptr, nullptr);
    } else if (m_hOwner) {
        RECT r;
        GetRect(&r);
        ::InvalidateRect(m_hOwner, &r, FALSE);
    }
}

void CKtButton::SetRect(const RECT* rect, BOOL redraw) {
    if (!rect) return;
    // Right and bottom are exclusive: (10, 20, 90, 45) becomes a size of 80 by 25.
    Move(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, redraw);
}

void CKtButton::Move(int x, int y, int width, int height, BOOL redraw) {
    if (x == m_nX && y == m_nY && width == m_nWidth && height == m_nHeight) return;
    // Stays null without `redraw` or an owner, and so also decides below whether the new place is
    // invalidated.
    HDC dc = redraw && m_hOwner ? ::GetDC(m_hOwner) : nullptr;
    if (dc && m_pBkImage) {
        // Put back what was under the control at its old place.
        CopyToOwner(dc, m_pBkImage.get(), m_nX, m_nY);
    }
    // The saved picture belongs to the old place and size. The next paint on a canvas saves a new
    // one; until then a lone redraw uses the flat colour.
    m_pBkImage.reset();
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
    UpdateHeader();
    if (dc) {
        RECT r;
        GetRect(&r);
        ::InvalidateRect(m_hOwner, &r, FALSE);
        ::ReleaseDC(m_hOwner, dc);
    }
}

// ---- images ----

void CKtButton::LoadImage(const wchar_t* path) {
    // The old image goes first, so a missing or unreadable file leaves the control without one.
    // m_nStateCount is not touched here or in SetImage: a new image needs the frame layout already
    // set.
    m_pImage.reset();
    if (!path || !*path || !::PathFileExistsW(path)) return;
    Bitmap file(path);
    if (file.GetLastStatus() != Ok) return;
    m_pImage = ArgbCopy(&file);
}

void CKtButton::SetImage(Bitmap* image) {
    m_pImage.reset();
    m_pImage = ArgbCopy(image);
}

// ---- tooltip ----

void CKtButton::ShowTooltip(BOOL show) {
    // An emptied text hides a tip still on screen and never creates a window.
    if (m_strTooltip.IsEmpty()) {
        if (m_pToolTip && ::IsWindow(m_pToolTip->GetSafeHwnd())) m_pToolTip->ShowWindow(SW_HIDE);
        return;
    }
    if (!m_pToolTip) {
        if (!show) return;  // nothing to hide yet
        m_pToolTip = std::make_unique<CKtToolTipWnd>();
    }
    // Makes the tip's window on first use, and again if it has been destroyed since.
    if (!::IsWindow(m_pToolTip->GetSafeHwnd()) && !m_pToolTip->Create(m_hOwner)) return;
    if (show) {
        // A visible tip is left alone, so repeated calls neither move it nor change its text.
        if (m_pToolTip->IsWindowVisible()) return;
        RECT r;
        GetRect(&r);
        m_pToolTip->Popup(m_strTooltip, m_hOwner, r);
    } else if (m_pToolTip->IsWindowVisible()) {
        m_pToolTip->ShowWindow(SW_HIDE);
    }
}
