#pragma once
// A swatch that shows a colour or a picture and lets the user choose
// either (kind 10, skin element "colorbutton"). In choice-menu mode (the
// default) a press drops a small menu, "Fill With Color" (100) or "Fill
// With Image" (101), which opens the colour dialog or an image file
// dialog; the owner then gets UM_MENUCOMMAND with the item (also when the
// dialog was cancelled). With the menu off, a click opens the colour
// dialog and a chosen colour is announced with UM_COLORCHANGED. It posts
// no WM_COMMAND.
//
// Owns its choice menu and its fill picture. UI thread only.

#include "KtButton.h"

#include <memory>

class CKtMenuEx;

class CKtColorButton : public CKtButton {
public:
    // Items of the choice menu.
    enum : UINT { CmdFillColor = 100, CmdFillImage = 101 };

    CKtColorButton();
    ~CKtColorButton() override;

    void Draw(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* canvas) override;
    // Takes the focus; in choice-menu mode runs the menu and its dialog.
    void OnLButtonDown(POINT* pt) override;
    // With the menu off: the colour dialog.
    void OnClick(POINT* pt) override;
    // A frame, and inside it the fill picture or the colour.
    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;

    // Drops any fill picture; stores and (with redraw) shows a new colour.
    void SetColor(COLORREF color, BOOL redraw);
    COLORREF GetColor() const { return m_clrColor; }
    // Stores the path (null: empty) and shows the picture scaled to the
    // button (80 x 60 before it has a size) when the file can be read.
    void SetFillImage(const wchar_t* path, BOOL redraw);
    CString GetFillImagePath() const { return m_strFillImagePath; }
    BOOL HasFillImage() const { return m_pFillImage != nullptr; }
    void EnableChoiceMenu(BOOL enable) { m_bChoiceMenu = enable; }
    BOOL IsChoiceMenuEnabled() const { return m_bChoiceMenu; }
    // The choice menu once created (first press in choice-menu mode).
    CKtMenuEx* GetChoiceMenu() const { return m_pMenu.get(); }

protected:
    // Runs the colour dialog on the current colour; TRUE when a colour was chosen.
    BOOL ChooseColor();

    COLORREF m_clrColor = 0;
    std::unique_ptr<CKtMenuEx> m_pMenu;
    std::unique_ptr<Gdiplus::Bitmap> m_pFillImage;
    CString m_strFillImagePath;
    BOOL m_bChoiceMenu = TRUE;
};
