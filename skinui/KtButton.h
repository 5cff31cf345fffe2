#pragma once
// The windowless control base, and by itself the image button: a
// rectangle inside an owner window that draws itself (an image strip of
// state frames, then its content), follows the mouse messages its manager
// offers it, may hold the keyboard focus, shows a tooltip and reports
// clicks to the owner as WM_COMMAND (identifier in the low word).
//
// Ownership: the manager owns the control; the control owns its image,
// saved background, text and tooltip window. UI thread only.

#include "KtUIManager.h"

#include "Windows.h"
#include "gdi/Gdi.h"
#include "gdiplus/GdiPlus.h"
#include "mfc/CString.h"

#include <functional>
#include <memory>

class CKtToolTipWnd;

// A COLORREF as a drawing colour with the given alpha.
inline Gdiplus::Color KtColor(COLORREF clr, BYTE alpha = 255) {
    return Gdiplus::Color(alpha, GetRValue(clr), GetGValue(clr), GetBValue(clr));
}

class CKtButton {
public:
    // Mouse states (the edit field uses further values of its own).
    enum : int { StateNormal = 0, StateHover = 1, StatePressed = 2 };
    // Text alignments.
    enum : int { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

    CKtButton();

    // ---- virtual operations, in their fixed order ----
    virtual ~CKtButton();
    // With a graphics: draws into the manager's picture (`canvas` is that
    // picture, for the saved background). Null graphics: redraws itself at
    // once on the owner window.
    virtual void Draw(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* canvas);
    // Hover, press, capture and click logic; TRUE when the control must be redrawn.
    virtual BOOL OnMouseMessage(HWND owner, UINT message, POINT* pt);
    // Enter on a focused, enabled, visible control clicks it.
    virtual BOOL OnKeyMessage(MSG* msg);
    // A copy of `text` (null: no text); with redraw a visible control redraws.
    virtual void SetText(const wchar_t* text, BOOL redraw);
    // "" when there is no text.
    virtual void GetText(CString& text);
    virtual void Enable(BOOL enable, BOOL redraw);
    virtual void Show(BOOL show, BOOL redraw);
    virtual void SetRect(const RECT* rect, BOOL redraw);
    virtual void Move(int x, int y, int width, int height, BOOL redraw);
    // Takes the focus through the manager.
    virtual void OnLButtonDown(POINT* pt);
    // Hides the tooltip and posts WM_COMMAND (low word of the identifier, LPARAM 0).
    virtual void OnClick(POINT* pt);
    virtual void OnOwnerResized();
    // Extent of `text` in the control's font, wrapped in a 100 x 50 box;
    // (0, 0) without text or font record.
    virtual SIZE* MeasureText(SIZE* size, const wchar_t* text);
    virtual void SetFocus();
    virtual void KillFocus();
    virtual void OnActivate(UINT state);
    virtual BOOL OnMouseWheel(UINT flags, short delta, int x, int y);
    virtual void SetTooltip(const wchar_t* text);
    // Draws the text into `rect` (the control's rectangle on the target).
    virtual void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect);

    CKtButton(const CKtButton&) = delete;
    CKtButton& operator=(const CKtButton&) = delete;

    // ---- non-virtual operations ----
    // Keep a copy of the picture under the control (for clean self-redraws
    // over a background image).
    void SetKeepBackground(BOOL keep) { m_bKeepBackground = keep; }
    void SetFontId(int fontId) { m_nFontId = fontId; }
    void SetTextAlign(int align) { m_nAlign = align; }
    // Frames in the image strip: 1, 2 or 4.
    void SetStateCount(int count) { m_nStateCount = count; }
    // Loads an image file into memory (the file is not kept open); a
    // missing or unreadable file leaves the control without image.
    void LoadImage(const wchar_t* path);
    // A 32-bit ARGB copy of `image` (null: no image).
    void SetImage(Gdiplus::Bitmap* image);
    BOOL IsVisible() const { return m_bVisible; }
    void ShowTooltip(BOOL show);

    // ---- binding (done by the manager) and state ----
    void SetOwner(HWND owner) { m_hOwner = owner; }
    void SetManager(CKtUIManager* manager) { m_pManager = manager; }
    void SetID(int id) { m_nID = id; }
    void SetKind(UINT kind) { m_nKind = kind; }
    void SetCursor(HCURSOR cursor) { m_hCursor = cursor; }
    HWND GetOwner() const { return m_hOwner; }
    CKtUIManager* GetManager() const { return m_pManager; }
    int GetID() const { return m_nID; }
    UINT GetKind() const { return m_nKind; }
    int GetFontId() const { return m_nFontId; }
    int GetTextAlign() const { return m_nAlign; }
    int GetStateCount() const { return m_nStateCount; }
    int GetMouseState() const { return m_nState; }
    BOOL IsEnabled() const { return m_bEnabled; }
    BOOL IsFocused() const { return m_bFocused; }
    BOOL GetKeepBackground() const { return m_bKeepBackground; }
    void GetRect(RECT* rect) const;
    Gdiplus::Bitmap* GetImage() const { return m_pImage.get(); }
    const CString& GetTooltip() const { return m_strTooltip; }
    // The tooltip window, once created.
    CKtToolTipWnd* GetToolTipWnd() const { return m_pToolTip.get(); }
    // Forgets the copy of the picture under the control (moved, owner resized).
    void DropSavedBackground() { m_pBkImage.reset(); }
    BOOL HasSavedBackground() const { return m_pBkImage != nullptr; }
    // Whether `pt` (client coordinates) lies in the rectangle (right and bottom exclusive).
    BOOL HitTest(const POINT* pt) const;

protected:
    // Restores the drawing settings a control changes, so that controls
    // drawn one after another on the manager's picture do not inherit each
    // other's smoothing, text and interpolation modes.
    class SettingsGuard {
    public:
        explicit SettingsGuard(Gdiplus::Graphics* g)
            : m_g(g),
              m_smoothing(g->GetSmoothingMode()),
              m_text(g->GetTextRenderingHint()),
              m_interpolation(g->GetInterpolationMode()) {}
        ~SettingsGuard() {
            m_g->SetSmoothingMode(m_smoothing);
            m_g->SetTextRenderingHint(m_text);
            m_g->SetInterpolationMode(m_interpolation);
        }
        SettingsGuard(const SettingsGuard&) = delete;
        SettingsGuard& operator=(const SettingsGuard&) = delete;

    private:
        Gdiplus::Graphics* m_g;
        Gdiplus::SmoothingMode m_smoothing;
        Gdiplus::TextRenderingHint m_text;
        Gdiplus::InterpolationMode m_interpolation;
    };

    // The current text, or null.
    const wchar_t* TextPtr() const { return m_pszText.get(); }
    BOOL HasText() const { return m_pszText && m_pszText[0] != 0; }
    // The font record of the font id, or null.
    const tagKtFontData* FontRecord() const { return CKtUIManager::FindFont(m_nFontId); }
    // A font made from a record: face, em size in pixels, bold/italic/underline.
    static std::unique_ptr<Gdiplus::Font> MakeFont(const tagKtFontData* record);

    // Draws the frame of the image strip for the current state into the
    // control's rectangle placed at (left, top).
    void DrawImageFrame(Gdiplus::Graphics* graphics, int left, int top);
    // Full repaint step 1: copies the canvas under the control when keep
    // background is set and no copy exists yet.
    void SaveBackground(Gdiplus::Bitmap* canvas);
    // Self-redraw: composes the control alone on its background (saved copy,
    // else clrDlgBK), lets `paint` draw on it with the control's rectangle
    // at (0, 0), and copies it to the owner window at (x, y). A hidden
    // control is not drawn, unless `wipeWhenHidden`: then its background
    // alone is copied (which wipes it off the window).
    void RedrawAlone(const std::function<void(Gdiplus::Graphics*, Gdiplus::RectF*)>& paint,
                     BOOL wipeWhenHidden = FALSE);
    // The plain variant of Draw (no image frame), for controls drawn by
    // their content alone: the saved background and DrawContent in a full
    // repaint; background and content in a self-redraw.
    void DrawPlain(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* canvas, BOOL wipeWhenHidden);
    // The same with `paint` drawing the control's face into its rectangle,
    // for controls that draw a picture of their own before their content.
    void DrawWith(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* canvas,
                  const std::function<void(Gdiplus::Graphics*, Gdiplus::RectF*)>& paint, BOOL wipeWhenHidden);
    // Copies a control-sized picture to the owner's DC at (left, top).
    void CopyToOwner(HDC dc, Gdiplus::Bitmap* picture, int left, int top);
    void SetState(int state) { m_nState = state; }
    void UpdateHeader();

    int m_nState = StateNormal;
    int m_nAlign = AlignCenter;
    std::unique_ptr<Gdiplus::Bitmap> m_pImage;    // the image strip
    std::unique_ptr<Gdiplus::Bitmap> m_pBkImage;  // the picture under the control
    int m_nX = 0;
    int m_nY = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nStateCount = 4;
    int m_nID = 0;
    int m_nFontId = 0;
    BOOL m_bEnabled = TRUE;
    BOOL m_bVisible = TRUE;
    // The control-sized 32-bit top-down picture copied to the window.
    BITMAPINFOHEADER m_bmih;
    std::unique_ptr<wchar_t[]> m_pszText;
    HWND m_hOwner = nullptr;
    HCURSOR m_hCursor = nullptr;  // not owned; null leaves the cursor alone
    std::unique_ptr<CKtToolTipWnd> m_pToolTip;
    CString m_strTooltip;
    BOOL m_bFocused = FALSE;
    CKtUIManager* m_pManager = nullptr;
    UINT m_nKind = CTRLKIND_BUTTON;
    BOOL m_bKeepBackground = FALSE;
};
