/*
 * Works out where a button's menu should open before the menu exists on screen, so it relies on an
 * estimated height. The caller passes the result of KtEstimateMenuHeight to KtPlaceButtonMenu,
 * which tries below the button, then above, then optionally beside it.
 */
#include "KtMenuPlacement.h"

#include "KtMenuEx.h"

int KtEstimateMenuHeight(CKtMenuEx* menu) {
    if (!menu) return 0;
    int height = 0;
    const int count = menu->GetItemCount();
    // Identifier 0 marks a separator: three commands and one separator give 3 * 24 + 5 = 77.
    for (int i = 0; i < count; ++i) height += menu->GetItemID(i) != 0 ? 24 : 5;
    return height;
}

POINT KtPlaceButtonMenu(HWND owner, const RECT& button, int estimatedHeight, BOOL toTopRight) {
    const int width = button.right - button.left;
    const int height = button.bottom - button.top;
    POINT at{button.left - 2, button.top + height - 1};
    ::ClientToScreen(owner, &at);
    const int screenBottom = ::GetSystemMetrics(SM_CYSCREEN) - ::GetTaskbarHeight();
    // With the button at screen y 700 to 720, an estimate of 77 and screenBottom 728, at.y is 719
    // and 796 passes 723. It becomes 719 - 101 = 618, so the menu ends at 695, 5 pixels above the
    // button.
    if (at.y + estimatedHeight > screenBottom - 5) at.y -= height + estimatedHeight + 4;
    // Without toTopRight a negative y is returned as it is.
    if (toTopRight && at.y < 0) {
        POINT right{button.left + width + 1, 0};
        ::ClientToScreen(owner, &right);
        at.x = right.x;
        at.y = 0;
    }
    return at;
}
