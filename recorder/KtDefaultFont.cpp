/*
 * Builds the shared font once, in a static initialiser, and hands out that handle afterwards.
 */
#include "KtDefaultFont.h"

#include <cwchar>

HFONT GetKtDefaultFont() {
    static HFONT font = [] {
        LOGFONTW lf;
        lf.lfHeight = 14;
        lf.lfWidth = 6;
        wcscpy(lf.lfFaceName, L"Arial");
        return ::CreateFontIndirectW(&lf);
    }();
    return font;
}
