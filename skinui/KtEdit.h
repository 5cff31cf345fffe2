#pragma once
// The edit field (kind 3, skin element "sedit"): a windowless control that
// paints its frame and text itself and, while it is edited, lays a real
// edit window (CKtEditCtrl, a child of the owner with the field's id) over
// its interior for typing, caret, selection and clipboard. Edit-on-focus
// fields (the default) have that window only while they hold the focus;
// persistent fields keep it from Create on.
//
//     auto* field = new CKtEdit();
//     field->SetEditOnFocus(FALSE);    // optional, before registering
//     field->SetNumberOnly(TRUE);      // optional, before registering
//     manager->AddControl(25, field, CTRLKIND_EDIT);  // calls Create()
//     field->Move(x, y, w, 22, TRUE);
//     field->SetText(L"320", TRUE);
//
// The owner gets the window's notifications (EN_CHANGE...) as WM_COMMAND
// with the field's id. Ownership: the manager owns the field; the field
// owns its CKtEditCtrl object and the font it gives the window. UI thread
// only.

#include "KtButton.h"
#include "KtEditCtrl.h"

#include <memory>

class CKtEdit : public CKtButton {
public:
    // Mouse states beyond the base's.
    enum : int { StateRightPressed = 5, StateRightReleased = 6 };

    CKtEdit();
    ~CKtEdit() override;

    // ---- the base's virtual operations ----
    void Draw(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* canvas) override;
    BOOL OnMouseMessage(HWND owner, UINT message, POINT* pt) override;
    void SetText(const wchar_t* text, BOOL redraw) override;
    void GetText(CString& text) override;
    void Enable(BOOL enable, BOOL redraw) override;
    void Show(BOOL show, BOOL redraw) override;
    void SetRect(const RECT* rect, BOOL redraw) override;
    void Move(int x, int y, int width, int height, BOOL redraw) override;
    // Enters edit mode and forwards the press to the window, so that the
    // caret lands at `pt` and a held button drags a selection.
    void OnLButtonDown(POINT* pt) override;
    // Extent of `text` in a GDI font of the field's record on the owner's DC.
    SIZE* MeasureText(SIZE* size, const wchar_t* text) override;
    void SetFocus() override;
    void KillFocus() override;
    // Deactivation of the owner (state 0) ends edit mode.
    void OnActivate(UINT state) override;
    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;

    // ---- added, in this order ----
    // Makes the hosted object (and, for a persistent field, its window).
    virtual void Create();
    // Like OnLButtonDown, ending with a right press so the real release
    // opens the window's context menu there.
    virtual void OnRButtonDown(POINT* pt);
    virtual void OnRButtonUp(POINT* pt);
    // Font record size + 1; 16 without a record.
    virtual int GetLineHeight();

    // Before registration.
    void SetEditOnFocus(BOOL editOnFocus) { m_bEditOnFocus = editOnFocus; }
    void SetNumberOnly(BOOL numberOnly) { m_bNumberOnly = numberOnly; }
    BOOL GetEditOnFocus() const { return m_bEditOnFocus; }
    BOOL GetNumberOnly() const { return m_bNumberOnly; }
    // The hosted object (null before Create or the first SetFocus).
    CKtEditCtrl* GetEditCtrl() const { return m_pEdit.get(); }
    // The hosted window, or null while there is none.
    HWND GetEditWnd() const;

protected:
    // The hosted window's style for this field.
    DWORD EditStyle() const;
    // Creates the hosted window in `rect` (owner client coordinates) with
    // the field's font.
    BOOL CreateEditWindow(const RECT& rect);
    // Puts the window over the field after a move.
    void PlaceEditWindow();
    // Posts a press, release and `last` to the window at `pt` (owner client
    // coordinates, clamped into the window), then takes the manager's focus.
    void ForwardClick(POINT* pt, UINT last);
    // Takes over the text a window that destroyed itself left behind.
    void AdoptLeftText();
    // A GDI font of the record (height and face only); the caller deletes it.
    static HFONT MakeGdiFont(const tagKtFontData* record);
    void StoreText(const wchar_t* text);

    std::unique_ptr<CKtEditCtrl> m_pEdit;
    HFONT m_hFont = nullptr;
    BOOL m_bNumberOnly = FALSE;
    BOOL m_bEditOnFocus = TRUE;
};
