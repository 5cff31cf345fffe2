#pragma once
// Common base of every GDI object handle (bitmaps, brushes, pens, fonts,
// regions), so DeleteObject can free any of them.

#include "WinTypes.h"

struct GdiObject {
    virtual ~GdiObject() = default;

    // Selection bookkeeping (UI thread only). An object selected into a DC
    // is not freed by DeleteObject; it goes when the last DC lets go of it.
    // Stock objects are never freed.
    int selectCount = 0;
    bool deletePending = false;
    bool stock = false;
};

// Selection bookkeeping helpers for DCs.
inline void GdiSelectRetain(GdiObject* o) {
    if (o) ++o->selectCount;
}
// One DC lets go of `o`; frees it if its deletion was asked for meanwhile.
inline void GdiSelectRelease(GdiObject* o) {
    if (!o) return;
    if (o->selectCount > 0) --o->selectCount;
    if (o->selectCount == 0 && o->deletePending && !o->stock) delete o;
}
