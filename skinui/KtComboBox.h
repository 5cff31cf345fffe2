#pragma once
// The drop-down choice control (kind 7, skin element "combobox"): a field
// with a drop-down button part at its right end and a list of text entries
// that opens in a popup window (CKtComboBoxWnd) below the field, or above
// it near the bottom of the screen. A non-editable combo box (the default)
// changes its text only by choosing an entry, and the whole field is its
// button; an editable one types in the hosted edit window of CKtEdit and
// only its right end opens the list.
//
//     auto* combo = new CKtComboBox();
//     combo->SetEditable(TRUE);                       // optional, first
//     manager->AddControl(39, combo, CTRLKIND_COMBOBOX);
//     combo->Move(x, y, 120, 22, FALSE);
//     combo->AddString(L"AVI");
//     combo->SetCurSel(0, FALSE);
//
// Choosing an entry sets the text and posts UM_COMBOSELCHANGE to the owner
// (WPARAM the combo box, LPARAM the index). A click on the field also posts
// the base WM_COMMAND with the id.
//
// Ownership: the manager owns the combo box; the combo box owns its popup
// window, created hidden by the first AddString or opening. UI thread only.

#include "KtEdit.h"

#include <memory>

class CKtComboBoxWnd;

class CKtComboBox : public CKtEdit {
public:
    enum : int { EntryHeight = 22, DefaultButtonWidth = 20, DefaultMaxDropHeight = 200 };

    CKtComboBox();
    // Destroys the popup window, then the edit field.
    ~CKtComboBox() override;

    // ---- the edit field's operations ----
    // As the edit field's, but the I-beam shows only off the button part.
    BOOL OnMouseMessage(HWND owner, UINT message, POINT* pt) override;
    // The closed combo box takes no keys.
    BOOL OnKeyMessage(MSG* msg) override;
    void SetRect(const RECT* rect, BOOL redraw) override;
    void Move(int x, int y, int width, int height, BOOL redraw) override;
    // Focus, a forwarded click into the text of an editable combo box, and
    // the popup opened by a click on the button (closed by one elsewhere).
    void OnLButtonDown(POINT* pt) override;
    void SetFocus() override;
    void KillFocus() override;
    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;
    void OnRButtonDown(POINT* pt) override;

    // ---- added ----
    // Whether `pt` lies on the button part: the right end (button width + 1
    // pixels) of an editable combo box, the whole field of another.
    virtual BOOL HitDropButton(POINT* pt);

    // Before registration.
    void SetEditable(BOOL editable) { m_bEditable = editable; }
    BOOL IsEditable() const { return m_bEditable; }
    void SetMaxDropHeight(int height) { m_nMaxDropHeight = height; }
    int GetMaxDropHeight() const { return m_nMaxDropHeight; }
    int GetButtonWidth() const { return m_nButtonWidth; }

    // ---- entries ----
    void AddString(const wchar_t* text);
    int GetCount() const;
    // "" outside 0..count-1.
    void GetLBText(int index, CString& text) const;
    // The last entry whose text equals the field's text (case-sensitive), or -1.
    int GetCurSel();
    // Highlights the entry and takes its text ("" for an index out of range,
    // which leaves the highlight alone). Nothing without entries ever added.
    void SetCurSel(int index, BOOL redraw);
    // Removes every entry and empties the text.
    void ResetContent();
    // Opens (fading in) or closes (fading out) the popup.
    void ShowDropDown(BOOL show);

    // The popup window (null until the first AddString or opening).
    CKtComboBoxWnd* GetDropWnd() const { return m_pDropWnd.get(); }
    // The popup's height and screen placement for the current entries, as
    // ShowDropDown uses them.
    RECT DropRect();

protected:
    void PlaceComboEditWindow();
    BOOL EnsureDropWnd();

    BOOL m_bEditable = FALSE;
    int m_nButtonWidth = DefaultButtonWidth;
    int m_nMaxDropHeight = DefaultMaxDropHeight;
    std::unique_ptr<CKtComboBoxWnd> m_pDropWnd;
};
