/*
 * Implements a dialog that paints itself and routes its input to controls held by a manager.
 * OnInitDialog makes the window transparent, loads the skin, creates and places the controls, and
 * only then starts the fade-in timer. Painting goes from WM_PAINT to the manager, and
 * UM_PAINTBACKGROUND brings in the caption, title and frame. Closing stores the result, fades out
 * synchronously and then lets CDialog finish. Destroying the window frees the manager, so handlers
 * that can run before or after its lifetime check the pointer.
 */
#include "KtDialogBase.h"

#include "ColorScheme.h"
#include "KtButton.h"
#include "KtMenuEx.h"
#include "KtTextButton.h"

#include <algorithm>

using namespace Gdiplus;

namespace {

// Sizes in pixels. Together with the offsets in LayoutControls they leave 10 pixels to the right
// of OK, below both buttons, and between Cancel and OK.
constexpr int kButtonWidth = 65;
constexpr int kButtonHeight = 20;
constexpr int kCloseSize = 16;

using SetLayeredWindowAttributesFn = BOOL (*)(HWND, COLORREF, BYTE, DWORD);

// Looks the function up on the first call and keeps the answer, even a null one. The library is
// not freed, so the pointer stays valid.
SetLayeredWindowAttributesFn LayeredAttributes() {
    static SetLayeredWindowAttributesFn fn = [] {
        HMODULE user32 = ::LoadLibraryW(L"user32.dll");
        return user32 ? reinterpret_cast<SetLayeredWindowAttributesFn>(
                            ::GetProcAddress(user32, "SetLayeredWindowAttributes"))
                      : nullptr;
    }();
    return fn;
}

// Registered once, when the framework's library is loaded: before the
// program can create a dialog from it.
const bool kSkinnedTemplateRegistered = [] {
    // The lambda runs for its side effect during static initialisation; the constant only gives it
    // a place to run.
    DialogTemplate t;
    t.id = IDD_KTDIALOG;
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = 187;  // 374 x 188 px
    t.cy = 94;
    RegisterDialogTemplate(t);
    return true;
}();

}  // namespace

void SetWindowAlpha(HWND hWnd, int alpha) {
    if (!::IsWindow(hWnd)) return;
    // Without the clamp the cast to BYTE would wrap: 300 would become 44 instead of 255.
    alpha = std::clamp(alpha, 0, 255);
    const LONG_PTR ex = ::GetWindowLongPtrW(hWnd, GWL_EXSTYLE);
    // The opacity call works only on a layered window, so the style comes first. It is written
    // once and skipped on later fade steps.
    if (!(ex & WS_EX_LAYERED)) ::SetWindowLongPtrW(hWnd, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    if (SetLayeredWindowAttributesFn fn = LayeredAttributes()) fn(hWnd, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
}

// The handlers of the three UM_ messages are virtual, so a derived dialog can replace them by
// overriding, without entries in its own map.
BEGIN_MESSAGE_MAP(CKtDialogBase, CDialog)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEWHEEL()
    ON_WM_ACTIVATE()
    ON_WM_TIMER()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_DESTROY()
    ON_MESSAGE(UM_PAINTBACKGROUND, OnPaintBackground)
    ON_MESSAGE(UM_MENUCOMMAND, OnMenuCommand)
    ON_MESSAGE(UM_COMBOSELCHANGE, OnComboSelChange)
END_MESSAGE_MAP()

CKtDialogBase::CKtDialogBase(CWnd* pParent) : CKtDialogBase(IDD_KTDIALOG, pParent) {}

CKtDialogBase::CKtDialogBase(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_pUIManager(std::make_unique<CKtUIManager>()) {}

CKtDialogBase::~CKtDialogBase() {
    // A window still alive (a modeless dialog deleted first) goes now, while
    // the derived parts of the object are gone but the manager is still here.
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// ---- controls ----

void CKtDialogBase::CreateControls() {
    if (!m_pUIManager) return;
    auto* close = new CKtButton();
    // This id has the same value as IDCANCEL, so the close button and the Cancel button differ
    // only by kind. Lookups must therefore pass the kind too.
    m_pUIManager->AddControl(IDC_KTCLOSE, close, CTRLKIND_BUTTON);
    close->SetStateCount(4);
    close->SetKeepBackground(TRUE);
    close->LoadImage((CKtUIManager::ProgramFolder() + L"skin/btn/dia-close.png").GetString());

    auto* ok = new CKtTextButton();
    m_pUIManager->AddControl(IDOK, ok, CTRLKIND_TEXTBUTTON);
    ok->SetFontId(2);
    ok->SetText(L"OK", FALSE);

    auto* cancel = new CKtTextButton();
    m_pUIManager->AddControl(IDCANCEL, cancel, CTRLKIND_TEXTBUTTON);
    cancel->SetFontId(2);
    cancel->SetText(L"Cancel", FALSE);
}

void CKtDialogBase::LayoutControls() {
    if (!m_pUIManager) return;
    CKtButton* close = m_pUIManager->FindControl(IDC_KTCLOSE, CTRLKIND_BUTTON);
    // A WM_SIZE can arrive before CreateControls has run; then there is nothing to place yet.
    if (!close) return;
    CRect client;
    GetClientRect(&client);
    // With a 374 x 188 client area the close button lands at (354, 3), OK at (299, 158) and Cancel
    // at (224, 158).
    close->Move(client.right - 20, 3, kCloseSize, kCloseSize, TRUE);
    if (CKtButton* ok = m_pUIManager->FindControl(IDOK, CTRLKIND_TEXTBUTTON))
        ok->Move(client.right - 75, client.bottom - 30, kButtonWidth, kButtonHeight, TRUE);
    if (CKtButton* cancel = m_pUIManager->FindControl(IDCANCEL, CTRLKIND_TEXTBUTTON))
        cancel->Move(client.right - 150, client.bottom - 30, kButtonWidth, kButtonHeight, TRUE);
}

// ---- life cycle ----

BOOL CKtDialogBase::OnInitDialog() {
    CDialog::OnInitDialog();
    // The manager goes with the window; a dialog object run again gets a new one.
    if (!m_pUIManager) m_pUIManager = std::make_unique<CKtUIManager>();
    // Keeps the dialog's own painting from covering child windows, such as the edit window of a
    // CKtEdit.
    ModifyStyle(0, WS_CLIPCHILDREN);
    m_nAlpha = 0;
    SetWindowAlpha(m_hWnd, 0);  // invisible while it is built
    m_pUIManager->LoadSkin(m_hWnd, L"skin\\mainwnd.xml");
    // Both calls are virtual, so a derived dialog's controls exist and are placed before the
    // fade-in makes the window visible.
    CreateControls();
    LayoutControls();
    SetTimer(TimerFadeIn, FadeStepMs);
    return TRUE;
}

void CKtDialogBase::FadeOut() {
    // The fade-in must not raise the opacity again behind the fade-out.
    if (m_hWnd) KillTimer(TimerFadeIn);
    // From 255 the steps are 205, 155, 105, 55, 5 and 0, six sleeps in all. No messages are
    // handled meanwhile. At opacity 0 the loop does not run.
    while (m_nAlpha > 0) {
        m_nAlpha = std::max(0, m_nAlpha - FadeStep);
        SetWindowAlpha(m_hWnd, m_nAlpha);
        ::Sleep(FadeStepMs);
    }
}

void CKtDialogBase::OnOK() {
    // Stored in the object, so GetResult still answers after the window is gone. The fade must
    // come before the base call, which closes the dialog.
    m_nResult = IDOK;
    FadeOut();
    CDialog::OnOK();
}

void CKtDialogBase::OnCancel() {
    m_nResult = IDCANCEL;
    FadeOut();
    CDialog::OnCancel();
}

void CKtDialogBase::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == TimerFadeIn) {
        // From 0 the sixth tick reaches 300, which is cut to 255 and ends the timer.
        m_nAlpha += FadeStep;
        if (m_nAlpha >= 256) {
            KillTimer(TimerFadeIn);
            m_nAlpha = 255;
        }
        SetWindowAlpha(m_hWnd, m_nAlpha);
    }
    CDialog::OnTimer(nIDEvent);
}

void CKtDialogBase::OnDestroy() {
    CDialog::OnDestroy();
    // A window created later for the same object must ask for its own leave notification, so the
    // old request is forgotten.
    m_bTracking = FALSE;
    m_pUIManager.reset();  // and with it every control
}

// ---- painting ----

void CKtDialogBase::OnPaint() {
    {
        CPaintDC dc(this);  // validates the window
    }
    if (m_pUIManager) m_pUIManager->Paint();
}

// Claims the background as erased, so Windows does not fill it before the manager paints and cause
// flicker.
BOOL CKtDialogBase::OnEraseBkgnd(CDC*) { return TRUE; }

LRESULT CKtDialogBase::OnPaintBackground(WPARAM wParam, LPARAM) {
    auto* g = reinterpret_cast<Graphics*>(wParam);
    // Without a drawing surface there is nothing to do.
    if (!g) return 0;
    CRect client;
    GetClientRect(&client);
    const int cw = client.Width();
    const int ch = client.Height();
    g->SetSmoothingMode(SmoothingModeAntiAlias);
    g->SetInterpolationMode(InterpolationModeHighQualityBicubic);

    // Caption bar.
    LinearGradientBrush caption(Point(0, 0), Point(0, 32), KtColor(AdjustColor(clrDlgBK, -30)),
                                KtColor(AdjustColor(clrDlgBK, 5)));
    // The gradient runs over 32 pixels but the bar is 30 high, so the gradient does not start to
    // repeat inside the bar.
    g->FillRectangle(&caption, 0, 0, cw, CaptionHeight);

    // Title, a path filled with a gradient that repeats every 15 pixels.
    CString title;
    GetWindowText(title);
    if (!title.IsEmpty()) {
        FontFamily arial(L"Arial");
        StringFormat format;
        format.SetAlignment(StringAlignmentNear);
        format.SetLineAlignment(StringAlignmentCenter);
        GraphicsPath path;
        // The text area starts at 5 and is 60 pixels narrower than the window, so it ends 55
        // pixels before the right edge, clear of the close button.
        path.AddString(title.GetString(), -1, &arial, FontStyleBold, 15,
                       RectF(5, 0, static_cast<REAL>(cw - 60), static_cast<REAL>(CaptionHeight)), &format);
        LinearGradientBrush text(Point(0, 0), Point(0, 15), KtColor(AdjustColor(clrText, -30)),
                                 KtColor(AdjustColor(clrText, 50)));
        text.SetWrapMode(WrapModeTile);
        g->FillPath(&text, &path);
    }

    // Frame.
    Pen edge(KtColor(clrDlgEdge), 1);
    // A one-pixel pen also draws the far edge, so a width of 374 needs 373 to keep the right line
    // on the last column.
    g->DrawRectangle(&edge, 0, 0, cw - 1, ch - 1);
    return 0;
}

// ---- mouse, keys, activation ----

void CKtDialogBase::Relay(UINT message, CPoint point) {
    if (!m_pUIManager) return;
    POINT pt{point.x, point.y};
    m_pUIManager->RelayMouseMessage(message, &pt);
}

void CKtDialogBase::OnMouseMove(UINT nFlags, CPoint point) {
    // A leave request is used up by one WM_MOUSELEAVE, so OnMouseLeave clears the flag and the
    // next move asks again.
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        tme.dwHoverTime = 1;
        m_bTracking = ::TrackMouseEvent(&tme);
    }
    Relay(WM_MOUSEMOVE, point);
    CDialog::OnMouseMove(nFlags, point);
}

void CKtDialogBase::OnMouseLeave() {
    m_bTracking = FALSE;
    Relay(WM_MOUSELEAVE, CPoint(-99, -99));
}

void CKtDialogBase::OnLButtonDown(UINT nFlags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    // The right and bottom edges are excluded: at a width of 374 the band covers x 0 to 348 and y
    // 0 to 29. The close button starts at 354, so its clicks go to the controls.
    const CRect band(client.left, client.top, client.right - CaptionRightMargin, CaptionHeight);
    if (band.PtInRect(point)) {
        // The system moves the window while the button stays down.
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    } else {
        Relay(WM_LBUTTONDOWN, point);
    }
    CDialog::OnLButtonDown(nFlags, point);
}

void CKtDialogBase::OnLButtonUp(UINT nFlags, CPoint point) {
    Relay(WM_LBUTTONUP, point);
    CDialog::OnLButtonUp(nFlags, point);
}

void CKtDialogBase::OnLButtonDblClk(UINT nFlags, CPoint point) {
    Relay(WM_LBUTTONDBLCLK, point);
    CDialog::OnLButtonDblClk(nFlags, point);
}

void CKtDialogBase::OnRButtonDown(UINT nFlags, CPoint point) {
    Relay(WM_RBUTTONDOWN, point);
    CDialog::OnRButtonDown(nFlags, point);
}

void CKtDialogBase::OnRButtonUp(UINT nFlags, CPoint point) {
    CDialog::OnRButtonUp(nFlags, point);
    Relay(WM_RBUTTONUP, point);
}

BOOL CKtDialogBase::OnMouseWheel(UINT nFlags, short zDelta, CPoint point) {
    // A wheel turn that no control takes goes on to the base class.
    if (m_pUIManager && m_pUIManager->RelayMouseWheel(nFlags, zDelta, point.x, point.y)) return TRUE;
    return CDialog::OnMouseWheel(nFlags, zDelta, point);
}

void CKtDialogBase::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
    CDialog::OnActivate(nState, pWndOther, bMinimized);
    if (m_pUIManager) m_pUIManager->RelayActivate(nState);
}

void CKtDialogBase::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Virtual, so every size change also moves the controls of a derived dialog, before the
    // manager learns of the new size.
    LayoutControls();
    if (m_pUIManager) m_pUIManager->OnOwnerResized();
}

// ---- owner-drawn menus and notifications ----

void CKtDialogBase::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct) {
    // Owner-drawn menu items arrive here as well as controls; the type tells them apart, and the
    // rest goes to CDialog.
    if (lpDrawItemStruct && lpDrawItemStruct->CtlType == ODT_MENU) {
        KtMenuDrawItem(lpDrawItemStruct);
        return;
    }
    CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

void CKtDialogBase::OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct) {
    if (lpMeasureItemStruct && lpMeasureItemStruct->CtlType == ODT_MENU) {
        KtMenuMeasureItem(lpMeasureItemStruct);
        return;
    }
    CDialog::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

LRESULT CKtDialogBase::OnMenuCommand(WPARAM, LPARAM lParam) {
    // Looks like an ordinary menu command: an item 1005 gives WPARAM 1005 with a zero high word,
    // and ON_COMMAND handlers receive it. The call returns after the command has been handled.
    SendMessage(WM_COMMAND, LOWORD(static_cast<uintptr_t>(lParam)), 0);
    return 0;
}

// A CKtComboBoxWnd posts this with the combo box in WPARAM and the chosen index in LPARAM.
LRESULT CKtDialogBase::OnComboSelChange(WPARAM, LPARAM) { return 0; }
