#pragma once
// The gallery's edit fields, list control and list boxes: a live text
// field, a number-only field and a disabled one stacked on the left, then a
// list control with an in-place edited column, then the (empty) vertical
// and horizontal list boxes.

#include "KtUIManager.h"

namespace gallery {

enum : int {
    IDC_EDIT_TEXT = 390,
    IDC_EDIT_NUMBER = 391,
    IDC_EDIT_DISABLED = 392,
    IDC_LIST_CTRL = 393,
    IDC_VLISTBOX = 394,
    IDC_HLISTBOX = 395,
};

// Adds the controls to `ui` in a block 481 x 70 pixels whose top left is
// (x, y).
void AddListRows(CKtUIManager& ui, int x, int y);

}  // namespace gallery
