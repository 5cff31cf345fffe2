#pragma once
// The soft shadow of a skinned popup menu: a top-most, never activated,
// per-pixel-alpha window placed 2 pixels outside the menu window, showing
// five 1-pixel rings in the frame colour that fade outwards. Its window
// region is a ring, so it never covers the inside of the menu.
//
// Created, moved, shown and destroyed by the popup menu's hook and menu
// window procedure (KtMenuEx.cpp), which own it. UI thread only.

#include "mfc/CWnd.h"

class CKtMenuExShadow : public CWnd {
    DECLARE_DYNAMIC(CKtMenuExShadow)

public:
    CKtMenuExShadow() = default;

protected:
    afx_msg int OnCreate(CREATESTRUCTW* cs);
    afx_msg void OnSize(UINT type, int cx, int cy);

    DECLARE_MESSAGE_MAP()

private:
    void PaintShadow(int cx, int cy);
};
