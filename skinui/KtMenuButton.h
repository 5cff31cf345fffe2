#pragma once
// A button that drops a skinned popup menu below itself (kind 9, skin
// element "menubutton"). Pressing it sends the owner UM_MENUBUTTONOPEN
// (WPARAM the button, LPARAM the menu) so that the owner can fill the
// menu, tracks the menu, and sends UM_MENUCOMMAND (LPARAM the chosen item)
// when something was chosen; the click cycle then ends with the base
// WM_COMMAND of the button's own identifier. Without a menu it is a plain
// button that takes the focus when pressed.
//
// The menu is not owned: the owner attaches it with SetMenu, keeps it and
// destroys it.

#include "KtButton.h"

class CKtMenuEx;

class CKtMenuButton : public CKtButton {
public:
    CKtMenuButton();

    // Image frames stretched over the button; a 1-frame image at its own
    // size, vertically centred, horizontally centred while normal and 2
    // pixels from the left edge under the mouse or pressed.
    void Draw(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* canvas) override;
    void OnLButtonDown(POINT* pt) override;
    // Frame and drop triangle while hovered or pressed, then the centred text.
    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;

    void SetMenu(CKtMenuEx* menu) { m_pMenu = menu; }
    CKtMenuEx* GetMenu() const { return m_pMenu; }

protected:
    void DrawButtonImage(Gdiplus::Graphics* graphics, int left, int top);

    CKtMenuEx* m_pMenu = nullptr;  // not owned
};
