/*
 * Shows a colour or a picture in a framed swatch and runs the dialogs that change it. A press
 * either opens the choice menu and handles the chosen item inside OnLButtonDown, or, with the menu
 * off, leaves the work to OnClick. Both ways end in SetColor or SetFillImage, which update the
 * stored fill and redraw through DrawContent. A loaded picture takes precedence over the colour,
 * which is kept underneath.
 */
#include "KtColorButton.h"

#include "ColorScheme.h"
#include "KtColorDialog.h"
#include "KtFileDialog.h"
#include "KtMenuEx.h"
#include "KtMenuPlacement.h"

using namespace Gdiplus;

namespace {

// The initialiser runs for its side effect during static initialisation: it registers the function
// that creates this kind of control. The new object is handed over as a raw pointer, to be owned
// by the manager.
const bool g_registered = [] {
    CKtUIManager::ControlClass cls;
    cls.create = []() -> CKtButton* { return new CKtColorButton(); };
    return CKtUIManager::RegisterControlClass(CTRLKIND_COLORBUTTON, cls);
}();

const wchar_t kImageFilter[] =
    L"Still Images(*.bmp;*.jpg;*.jpeg;*.png;*.tiff)|*.bmp;*.jpg;*.jpeg;*.png;*.tiff|";

}  // namespace

CKtColorButton::CKtColorButton() { m_nKind = CTRLKIND_COLORBUTTON; }

CKtColorButton::~CKtColorButton() {
    // The menu is built on the first press in menu mode, so it may not exist here.
    if (m_pMenu && m_pMenu->GetSafeHmenu()) m_pMenu->Destroy();
}

// TRUE makes a self-redraw of a hidden swatch copy its background alone, which wipes it off the
// window.
void CKtColorButton::Draw(Graphics* graphics, Bitmap* canvas) { DrawPlain(graphics, canvas, TRUE); }

void CKtColorButton::DrawContent(Graphics* graphics, RectF* rect) {
    if (!graphics || !rect) return;
    const int x = static_cast<int>(rect->X);
    const int y = static_cast<int>(rect->Y);
    const int w = static_cast<int>(rect->Width);
    const int h = static_cast<int>(rect->Height);
    graphics->SetSmoothingMode(SmoothingModeNone);
    Color frame = KtColor(AdjustColor(clrDlgEdge, -30));
    if (!m_bEnabled)
        frame = KtColor(clrDlgEdge, 100);
    else if (m_nState == StateHover)
        frame = KtColor(AdjustColor(clrDlgEdge, 40));
    Pen pen(frame, 1.0f);
    // GDI+ draws the right and bottom edges at x + width and y + height, hence the - 1. For a
    // width of 80 the frame takes columns 0 and 79 and the fill columns 2 to 77, leaving a
    // one-pixel gap on each side.
    graphics->DrawRectangle(&pen, x, y, w - 1, h - 1);
    const Rect inside(x + 2, y + 2, w - 4, h - 4);
    if (inside.Width <= 0 || inside.Height <= 0) return;
    if (m_pFillImage) {
        // Only the alpha entry varies: 100 / 255 fades a disabled picture as much as alpha 100
        // fades the plain colour below.
        ColorMatrix matrix = {{{1, 0, 0, 0, 0},
                               {0, 1, 0, 0, 0},
                               {0, 0, 1, 0, 0},
                               {0, 0, 0, m_bEnabled ? 1.0f : 100.0f / 255.0f, 0},
                               {0, 0, 0, 0, 1}}};
        ImageAttributes attributes;
        attributes.SetColorMatrix(&matrix);
        graphics->DrawImage(m_pFillImage.get(), inside, 0, 0, static_cast<INT>(m_pFillImage->GetWidth()),
                            static_cast<INT>(m_pFillImage->GetHeight()), UnitPixel, &attributes);
    } else {
        SolidBrush fill(KtColor(m_clrColor, m_bEnabled ? 255 : 100));
        graphics->FillRectangle(&fill, inside);
    }
}

void CKtColorButton::SetColor(COLORREF color, BOOL redraw) {
    // DrawContent prefers a picture to the colour, so the picture has to go before a colour can
    // show.
    m_strFillImagePath.Empty();
    m_pFillImage.reset();
    if (color == m_clrColor) return;
    m_clrColor = color;
    if (redraw) Draw(nullptr, nullptr);
}

void CKtColorButton::SetFillImage(const wchar_t* path, BOOL redraw) {
    // The path is kept even when the file cannot be read; GetFillImagePath may then return text
    // while HasFillImage is FALSE and the colour is shown.
    m_strFillImagePath = path ? path : L"";
    m_pFillImage.reset();
    if (path && *path && ::PathFileExistsW(path)) {
        // GDI+ keeps the file open as long as this bitmap lives, so only the scaled copy is
        // stored. It is stretched to the control's size without keeping the proportions.
        Bitmap file(path);
        if (file.GetLastStatus() == Ok && file.GetWidth() > 0 && file.GetHeight() > 0) {
            const int tw = m_nWidth > 0 ? m_nWidth : 80;
            const int th = m_nHeight > 0 ? m_nHeight : 60;
            auto thumb = std::make_unique<Bitmap>(tw, th, PixelFormat32bppARGB);
            {
                Graphics g(thumb.get());
                g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
                g.DrawImage(&file, Rect(0, 0, tw, th), 0, 0, static_cast<INT>(file.GetWidth()),
                            static_cast<INT>(file.GetHeight()), UnitPixel);
            }
            m_pFillImage = std::move(thumb);
        }
    }
    if (redraw) Draw(nullptr, nullptr);
}

BOOL CKtColorButton::ChooseColor() {
    CKtColorDialog dialog(m_clrColor, CC_RGBINIT | CC_FULLOPEN, CWnd::FromHandle(m_hOwner));
    if (dialog.DoModal() != IDOK) return FALSE;
    // The colour is stored before returning, so an owner notified by OnClick already reads the new
    // one.
    SetColor(dialog.GetColor(), TRUE);
    return TRUE;
}

void CKtColorButton::OnLButtonDown(POINT* pt) {
    CKtButton::OnLButtonDown(pt);
    ShowTooltip(FALSE);
    if (!m_bChoiceMenu || !m_hOwner) return;
    if (!m_pMenu) {
        m_pMenu = std::make_unique<CKtMenuEx>();
        m_pMenu->Create();
        m_pMenu->AppendItem(CmdFillColor, L"Fill With &Color");
        m_pMenu->AppendItem(CmdFillImage, L"Fill With &Image");
    }
    // DrawContent has no separate pressed look; leaving the hover state gives the normal frame
    // while the menu is open.
    m_nState = StatePressed;
    Draw(nullptr, nullptr);
    RECT button;
    GetRect(&button);
    const POINT at = KtPlaceButtonMenu(m_hOwner, button, KtEstimateMenuHeight(m_pMenu.get()), FALSE);
    const UINT chosen =
        m_pMenu->TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, CWnd::FromHandle(m_hOwner));
    // With TPM_RETURNCMD the call returns the item's identifier, or 0 when the menu was dismissed
    // without a choice.
    if (!chosen) return;
    if (chosen == CmdFillColor) {
        ChooseColor();
    } else if (chosen == CmdFillImage) {
        CKtFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, kImageFilter,
                             CWnd::FromHandle(m_hOwner));
        if (dialog.DoModal() == IDOK) SetFillImage(dialog.GetPathName().GetString(), TRUE);
    }
    ::SendMessageW(m_hOwner, UM_MENUCOMMAND, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(chosen));
    // The menu runs its own message loop, which can swallow the release of this press, so a
    // button-up is posted at the press point, or just inside the top left corner when none was
    // given. A resulting OnClick returns at once in menu mode.
    const POINT press = pt ? *pt : POINT{m_nX + 1, m_nY + 1};
    ::PostMessageW(m_hOwner, WM_LBUTTONUP, 0, MAKELPARAM(press.x, press.y));
}

void CKtColorButton::OnClick(POINT*) {
    if (m_bChoiceMenu) return;
    // Confirming the dialog with an unchanged colour also sends the message.
    if (ChooseColor() && m_hOwner) ::SendMessageW(m_hOwner, UM_COLORCHANGED, reinterpret_cast<WPARAM>(this), 0);
}
