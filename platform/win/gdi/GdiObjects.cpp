// DC creation, GDI objects, selection and DC state.
#include "Region.h"
#include "gdi/Gdi.h"
#include "gdi/GdiBitmap.h"
#include "gdi/GdiBrush.h"
#include "gdi/GdiFont.h"
#include "gdi/GdiPen.h"

#include <cstring>
#include <cwctype>
#include <memory>

namespace {

// The flag makes DeleteObject report success without freeing, and stops GdiSelectRelease from
// freeing the object when its count falls to zero.
template <class T>
T* MakeStock(T* obj) {
    obj->stock = true;
    return obj;
}

GdiBitmap* StockBitmap() {
    static GdiBitmap* b = MakeStock(new GdiBitmap(1, 1));
    return b;
}

// Both strings must end together, so a mere prefix such as "DISP" does not match "DISPLAY". A null
// `a` matches nothing.
bool EqualsNoCase(LPCWSTR a, const wchar_t* b) {
    if (!a) return false;
    for (; *a && *b; ++a, ++b)
        if (std::towupper(static_cast<wint_t>(*a)) != std::towupper(static_cast<wint_t>(*b))) return false;
    return *a == 0 && *b == 0;
}

// Small integers stand for system colour brushes; they are no objects.
bool IsObjectHandle(HGDIOBJ obj) { return reinterpret_cast<uintptr_t>(obj) >= 0x10000; }

// Swaps a DC slot to a new object, keeping the selection counts.
template <class T>
GdiObject* Swap(T*& slot, T* obj, GdiObject* stockDefault) {
    // An empty slot means the stock default is in effect, so that is reported and the caller has a
    // handle to select back later.
    GdiObject* old = slot ? static_cast<GdiObject*>(slot) : stockDefault;
    // Retain before release: if `obj` is already in the slot with a count of 1 and its deletion
    // pending, the count goes 1, 2, 1. The other order would reach 0 and free the object just
    // being selected.
    GdiSelectRetain(obj);
    T* prev = slot;
    slot = obj;
    GdiSelectRelease(prev);
    return old;
}

}  // namespace

// The DC argument is ignored. Drawing lands on the single stock pixel until a real bitmap is
// selected.
HDC CreateCompatibleDC(HDC) {
    GdiBitmap* bmp = StockBitmap();
    auto* dc = new DeviceContext(bmp->surface());
    // SelectObject accepts bitmaps only on a DC with this flag.
    dc->setMemory(true);
    dc->state.bitmap = bmp;
    // The slot was filled without Swap, so the selection is counted by hand; Swap takes this count
    // back when another bitmap replaces it.
    GdiSelectRetain(bmp);
    return dc;
}

HDC CreateDCW(LPCWSTR driver, LPCWSTR, LPCWSTR, const void*) {
    if (!EqualsNoCase(driver, L"DISPLAY")) return nullptr;
    // Drawing on it lands in a scratch pixel; copies from it read the screen.
    CairoSurfacePtr scratch = MakeImageSurface(CAIRO_FORMAT_ARGB32, 1, 1);
    auto* dc = new DeviceContext(scratch.get());  // the caller's, freed by DeleteDC
    dc->setDisplay(true);
    return dc;
}

BOOL DeleteDC(HDC hdc) {
    if (!hdc) return FALSE;
    delete hdc;
    return TRUE;
}

// Negative sizes are refused, while zero is passed on to GdiBitmap. The DC has no influence on the
// result.
HBITMAP CreateCompatibleBitmap(HDC, int w, int h) {
    if (w < 0 || h < 0) return nullptr;
    return new GdiBitmap(w, h);
}

// Accepts only 32-bit headers with a positive width and a non-zero height; biHeight 480 and -480
// both allocate 480 rows. `*bits` is cleared first, so a refused call leaves null there rather
// than a stale pointer.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* bmi, UINT, void** bits, HANDLE, DWORD) {
    if (bits) *bits = nullptr;
    if (!bmi) return nullptr;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biBitCount != 32 || h.biWidth <= 0 || h.biHeight == 0) return nullptr;
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    auto* bmp = new GdiBitmap(h.biWidth, height);
    if (bits) {
        // The pointer handed out leads into the bitmap's own surface, so it must not be used once
        // the bitmap is freed. Flushing first completes any pending cairo work on that memory.
        cairo_surface_flush(bmp->surface());
        *bits = cairo_image_surface_get_data(bmp->surface());
        // The caller writes the pixels straight into the memory: cairo must
        // not treat the new surface as known-clear when it is a source.
        cairo_surface_mark_dirty(bmp->surface());
    }
    return bmp;
}

HBRUSH CreateSolidBrush(COLORREF color) { return new GdiBrush(color); }

HPEN CreatePen(int style, int width, COLORREF color) { return new GdiPen(style, width, color); }

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
    if (!lf) return nullptr;
    return new GdiFont(*lf);
}

// The first call builds the whole set, whichever object is asked for; later calls return the same
// pointers. An unknown index gives null.
HGDIOBJ GetStockObject(int which) {
    static GdiBrush* white = MakeStock(new GdiBrush(RGB(255, 255, 255)));
    static GdiBrush* ltgray = MakeStock(new GdiBrush(RGB(192, 192, 192)));
    static GdiBrush* gray = MakeStock(new GdiBrush(RGB(128, 128, 128)));
    static GdiBrush* dkgray = MakeStock(new GdiBrush(RGB(64, 64, 64)));
    static GdiBrush* black = MakeStock(new GdiBrush(RGB(0, 0, 0)));
    // The colour 0 has no effect here, as FillRect tests isNull() before using the colour.
    static GdiBrush* nullBrush = MakeStock(new GdiBrush(0, true));
    static GdiPen* whitePen = MakeStock(new GdiPen(PS_SOLID, 1, RGB(255, 255, 255)));
    static GdiPen* blackPen = MakeStock(new GdiPen(PS_SOLID, 1, RGB(0, 0, 0)));
    static GdiPen* nullPen = MakeStock(new GdiPen(PS_NULL, 1, 0));
    static GdiFont* systemFont = [] {
        LOGFONTW lf;
        // Positive, so the whole cell is 16 pixels high and tmHeight is 16.
        lf.lfHeight = 16;
        lf.lfWeight = FW_NORMAL;
        std::wcscpy(lf.lfFaceName, L"Arial");
        return MakeStock(new GdiFont(lf));
    }();
    static GdiFont* guiFont = [] {
        LOGFONTW lf;
        // Negative, so the em is 11 pixels and the cell height follows from the face's ascent and
        // descent.
        lf.lfHeight = -11;
        std::wcscpy(lf.lfFaceName, L"Arial");
        return MakeStock(new GdiFont(lf));
    }();
    switch (which) {
    case WHITE_BRUSH: return white;
    case LTGRAY_BRUSH: return ltgray;
    case GRAY_BRUSH: return gray;
    case DKGRAY_BRUSH: return dkgray;
    case BLACK_BRUSH: return black;
    case NULL_BRUSH: return nullBrush;
    case WHITE_PEN: return whitePen;
    case BLACK_PEN: return blackPen;
    case NULL_PEN: return nullPen;
    case SYSTEM_FONT: return systemFont;
    case DEFAULT_GUI_FONT: return guiFont;
    default: return nullptr;
    }
}

COLORREF GetSysColor(int index) {
    // Position in the table is the COLOR_* index, 0 to 20, so entries must not be reordered. An
    // index outside it yields 0, which is also a valid black.
    static const COLORREF colors[] = {
        RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
        RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
        RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
        RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
        RGB(255, 255, 255),
    };
    if (index < 0 || index >= static_cast<int>(sizeof colors / sizeof colors[0])) return 0;
    return colors[index];
}

HBRUSH GetSysColorBrush(int index) {
    // Each brush is made on first request and kept. Being stock, it survives a caller's
    // DeleteObject, so the cached pointer stays valid. The array bound must stay in step with the
    // table in GetSysColor.
    static GdiBrush* brushes[COLOR_BTNHIGHLIGHT + 1] = {};
    if (index < 0 || index > COLOR_BTNHIGHLIGHT) return nullptr;
    if (!brushes[index]) brushes[index] = MakeStock(new GdiBrush(GetSysColor(index)));
    return brushes[index];
}

// The object's dynamic type decides which slot changes. Small integers are turned away first
// because dynamic_cast would read them as addresses.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    if (!hdc || !IsObjectHandle(obj)) return nullptr;
    if (auto* bmp = dynamic_cast<GdiBitmap*>(obj)) {
        if (!hdc->isMemory()) return nullptr;
        GdiObject* old = Swap(hdc->state.bitmap, bmp, StockBitmap());
        // The DC draws on a surface, not on the bitmap object, so the surface has to follow the
        // slot.
        hdc->setSurface(bmp->surface());
        return old;
    }
    if (auto* pen = dynamic_cast<GdiPen*>(obj)) return Swap(hdc->state.pen, pen, GetStockObject(BLACK_PEN));
    if (auto* brush = dynamic_cast<GdiBrush*>(obj)) return Swap(hdc->state.brush, brush, GetStockObject(WHITE_BRUSH));
    if (auto* font = dynamic_cast<GdiFont*>(obj)) return Swap(hdc->state.font, font, GetStockObject(SYSTEM_FONT));
    if (dynamic_cast<ktwin::Region*>(obj)) {
        // As on Windows, a region selection returns its complexity.
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, obj)));
    }
    return nullptr;
}

// An object still selected is only marked, and TRUE is returned at once. If two DCs hold it, the
// first release takes the count to 1 and the second to 0, which frees it.
BOOL DeleteObject(HGDIOBJ obj) {
    if (!IsObjectHandle(obj)) return FALSE;
    if (obj->stock) return TRUE;
    if (obj->selectCount > 0) {
        obj->deletePending = true;
        return TRUE;
    }
    delete obj;
    return TRUE;
}

// A null `out` asks for the size needed; a buffer that is too small gets nothing and returns 0.
// Only bitmaps and fonts are described, so pens and brushes return 0.
int GetObjectW(HGDIOBJ obj, int size, void* out) {
    if (!IsObjectHandle(obj)) return 0;
    if (auto* bmp = dynamic_cast<GdiBitmap*>(obj)) {
        if (!out) return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        BITMAP bm;
        bm.bmWidth = bmp->width();
        bm.bmHeight = bmp->height();
        bm.bmWidthBytes = cairo_image_surface_get_stride(bmp->surface());
        bm.bmBitsPixel = 32;
        // This is the live pixel memory, not a copy.
        bm.bmBits = cairo_image_surface_get_data(bmp->surface());
        std::memcpy(out, &bm, sizeof bm);
        return sizeof(BITMAP);
    }
    if (auto* font = dynamic_cast<GdiFont*>(obj)) {
        if (!out) return sizeof(LOGFONTW);
        if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
        std::memcpy(out, &font->logFont(), sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    }
    return 0;
}

// The range 1 to 16 matches the cases of gdipx::Rop2. No valid mode is 0, so 0 can signal failure.
int SetROP2(HDC hdc, int rop2) {
    if (!hdc || rop2 < 1 || rop2 > 16) return 0;
    int old = hdc->state.rop2;
    hdc->state.rop2 = rop2;
    return old;
}

int GetROP2(HDC hdc) { return hdc ? hdc->state.rop2 : 0; }

int SetBkMode(HDC hdc, int mode) {
    if (!hdc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = hdc->state.bkMode;
    hdc->state.bkMode = mode;
    return old;
}

int GetBkMode(HDC hdc) { return hdc ? hdc->state.bkMode : 0; }

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    if (!hdc) return CLR_INVALID;
    COLORREF old = hdc->state.textColor;
    // Dropping the top byte keeps a stored colour from ever equalling CLR_INVALID, the failure
    // value.
    hdc->state.textColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC hdc) { return hdc ? hdc->state.textColor : CLR_INVALID; }

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    if (!hdc) return CLR_INVALID;
    COLORREF old = hdc->state.bkColor;
    hdc->state.bkColor = color & 0xFFFFFF;
    return old;
}

COLORREF GetBkColor(HDC hdc) { return hdc ? hdc->state.bkColor : CLR_INVALID; }

int SetStretchBltMode(HDC hdc, int mode) {
    if (!hdc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    int old = hdc->state.stretchMode;
    hdc->state.stretchMode = mode;
    return old;
}

UINT SetTextAlign(HDC hdc, UINT align) {
    // Zero is a valid set of alignment flags, so failure needs another value.
    if (!hdc) return 0xFFFFFFFF;
    UINT old = hdc->state.textAlign;
    hdc->state.textAlign = align;
    return old;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    if (!hdc) return FALSE;
    // The old position is saved before it is overwritten. Positions stay logical; StrokePolyline
    // adds the origin when drawing.
    if (old) *old = hdc->state.pos;
    hdc->state.pos = POINT{x, y};
    return TRUE;
}
