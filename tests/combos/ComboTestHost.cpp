/*
 * Tells tests whether a popup menu is currently on screen.
 */
#include "ComboTestHost.h"

namespace combotest {

HWND OpenMenu() {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

}  // namespace combotest
