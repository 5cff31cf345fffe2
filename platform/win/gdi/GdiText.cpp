// GDI text: TextOut, DrawText, extents and metrics with the selected font.
#include "gdi/Gdi.h"
#include "gdi/GdiFont.h"
#include "gdi/GdiPixels.h"
#include "gdi/TextLayout.h"

#include <cmath>
#include <string>

namespace {

constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE CLEARTYPE_QUALITY = 5;

// A device context with no selected font draws with the stock SYSTEM_FONT. Callers use the result
// without a null check.
const GdiFont* FontOf(HDC hdc) {
    return hdc->state.font ? hdc->state.font : static_cast<const GdiFont*>(GetStockObject(SYSTEM_FONT));
}

// Only qualities 3 and 5 change the smoothing; the rest, including the default 0, give gray edges.
TextAntialias AntialiasOf(const GdiFont* f) {
    switch (f->logFont().lfQuality) {
    case NONANTIALIASED_QUALITY: return TextAntialias::None;
    case CLEARTYPE_QUALITY: return TextAntialias::Subpixel;
    default: return TextAntialias::Gray;
    }
}

// A negative len means the text is zero-terminated. Otherwise exactly len characters are read,
// embedded zeros included, so the caller must supply that many.
std::wstring TextOf(LPCWSTR text, int len) {
    if (!text) return std::wstring();
    return len < 0 ? std::wstring(text) : std::wstring(text, static_cast<size_t>(len));
}

// Draws line i of `layout` with its cell's top-left at (x, top), the
// background filled first in OPAQUE mode.
void PaintLine(HDC hdc, cairo_t* cr, const TextLayout& layout, int i, double x, double top, const TEXTMETRICW& tm) {
    // Trailing spaces count here, so the OPAQUE background covers them too.
    double w = layout.lineWidth(i, true);
    if (hdc->state.bkMode == OPAQUE) {
        gdipx::SetSourceColor(cr, hdc->state.bkColor);
        cairo_rectangle(cr, x, top, std::round(w), tm.tmHeight);
        cairo_fill(cr);
    }
    gdipx::SetSourceColor(cr, hdc->state.textColor);
    // drawLine expects a baseline, hence the ascent: a cell top of 10 with an ascent of 12 puts
    // the baseline at 22.
    layout.drawLine(cr, i, x, top + tm.tmAscent);
}

}  // namespace

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int len) {
    if (!hdc || !text) return FALSE;
    const GdiFont* font = FontOf(hdc);
    const TEXTMETRICW& tm = font->textMetrics();
    TextLayout layout(font->spec(), TextOf(text, len), PrefixMode::None, AntialiasOf(font));
    // The widest line sets the width for the whole block. Each line starts at the same left edge,
    // so alignment moves the block and not the single lines.
    double w = std::round(layout.maxLineWidth(true));
    UINT align = hdc->state.textAlign;
    // With TA_UPDATECP the x and y arguments are ignored and the stored position is used instead.
    if (align & TA_UPDATECP) {
        x = hdc->state.pos.x;
        y = hdc->state.pos.y;
    }
    double left = x;
    // TA_CENTER (6) contains the TA_RIGHT bit (2), so it is compared as a whole and tested first.
    // TA_BASELINE (24) and TA_BOTTOM (8) overlap in the same way below.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - std::floor(w / 2);
    else if (align & TA_RIGHT)
        left = x - w;
    double top = y;
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - tm.tmAscent;
    else if (align & TA_BOTTOM)
        top = y - tm.tmHeight;

    {
        CairoPtr cr = hdc->NewCairo();
        for (int i = 0; i < layout.lineCount(); ++i) PaintLine(hdc, cr.get(), layout, i, left, top + i * tm.tmHeight, tm);
    }
    // The position moves to the edge where more text would join. With x = 100 and w = 40 it
    // becomes 140 for left alignment and 60 for right; centred text leaves it at 100.
    if (align & TA_UPDATECP) {
        if ((align & TA_CENTER) == TA_CENTER) {
        } else if (align & TA_RIGHT) {
            hdc->state.pos.x = static_cast<LONG>(left);
        } else {
            hdc->state.pos.x = static_cast<LONG>(left + w);
        }
    }
    return TRUE;
}

int DrawTextW(HDC hdc, LPCWSTR text, int len, RECT* rect, UINT format) {
    if (!hdc || !text || !rect) return 0;
    const GdiFont* font = FontOf(hdc);
    const TEXTMETRICW& tm = font->textMetrics();
    std::wstring s = TextOf(text, len);
    if (format & DT_SINGLELINE) {
        // Done before the layout is built, because Pango would start a new line at these
        // characters.
        for (wchar_t& c : s)
            if (c == L'\r' || c == L'\n') c = L' ';
    }
    PrefixMode prefix = (format & DT_NOPREFIX) ? PrefixMode::None
                        : (format & DT_HIDEPREFIX) ? PrefixMode::Hide
                                                   : PrefixMode::Show;
    TextLayout layout(font->spec(), s, prefix, AntialiasOf(font));
    int boxW = rect->right - rect->left;
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && boxW > 0) layout.setWrapWidth(boxW);

    // Pango counts one line even in an empty layout, so empty text is set to zero lines by hand.
    int lines = s.empty() ? 0 : layout.lineCount();
    int height = lines * tm.tmHeight;
    if (s.empty()) height = 0;
    // Measuring ends here, before anything is drawn. Rounding up keeps the text inside: left 10
    // and width 40.2 give right 51.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + static_cast<LONG>(std::ceil(layout.maxLineWidth(true)));
        rect->bottom = rect->top + (s.empty() ? 0 : height);
        return height;
    }

    double top = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + ((rect->bottom - rect->top) - tm.tmHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - tm.tmHeight;
    }
    CairoPtr context = hdc->NewCairo();
    cairo_t* cr = context.get();
    // PaintLine draws background and glyphs through this context, so the clip holds for both.
    if (!(format & DT_NOCLIP)) {
        cairo_rectangle(cr, rect->left, rect->top, boxW, rect->bottom - rect->top);
        cairo_clip(cr);
    }
    for (int i = 0; i < lines; ++i) {
        // Unlike in TextOutW, each line is aligned by its own width.
        double w = std::round(layout.lineWidth(i, true));
        double x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + std::floor((boxW - w) / 2);
        else if (format & DT_RIGHT)
            x = rect->right - w;
        PaintLine(hdc, cr, layout, i, x, top + i * tm.tmHeight, tm);
    }
    // The result runs from rect->top to the end of the last line. A 16 pixel line centred in a 30
    // pixel box returns 7 + 16 = 23.
    return static_cast<int>(top - rect->top) + height;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int len, SIZE* size) {
    if (!hdc || !size) return FALSE;
    const GdiFont* font = FontOf(hdc);
    std::wstring s = TextOf(text, len);
    // Null or empty text has no width but still reports one line's height.
    if (s.empty()) {
        *size = SIZE{0, font->textMetrics().tmHeight};
        return TRUE;
    }
    TextLayout layout(font->spec(), s, PrefixMode::None, AntialiasOf(font));
    size->cx = static_cast<LONG>(std::lround(layout.maxLineWidth(true)));
    size->cy = font->textMetrics().tmHeight;
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
    if (!hdc || !tm) return FALSE;
    *tm = FontOf(hdc)->textMetrics();
    return TRUE;
}
