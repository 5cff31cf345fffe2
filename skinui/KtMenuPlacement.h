#pragma once
// Where the colour and menu buttons drop their menus: below the button,
// above it when the menu would run into the task bar, and (menu button
// only) at the top edge to the right of the button when above would leave
// the screen. UI thread only.

#include "Windows.h"

class CKtMenuEx;

// The estimated height of a menu: 24 pixels per item with an identifier,
// 5 per separator.
int KtEstimateMenuHeight(CKtMenuEx* menu);

// The screen point to track a menu of `estimatedHeight` at, for a button
// whose rectangle is `button` in the client coordinates of `owner`:
// (left - 2, bottom - 1) on the screen; moved up by the button's height +
// the estimate + 4 when its estimated bottom would pass the screen height
// minus the task bar minus 5; with `toTopRight`, a top above the screen
// becomes 0 and the menu goes to the button's right (right + 1).
POINT KtPlaceButtonMenu(HWND owner, const RECT& button, int estimatedHeight, BOOL toTopRight);
