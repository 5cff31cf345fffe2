/*
 * Computes the x offset of every character boundary by laying the text out with Pango. Measure
 * fills the table, and X and IndexAt read it in opposite directions, so Measure must run after a
 * change of text or font and before either of them. Offsets stay fractional in the table and are
 * rounded only when X returns one.
 */
#include "edit/EditTextMetrics.h"

#include "gdi/Gdi.h"
#include "gdi/GdiFont.h"

#include "cairo/CairoPtr.h"
#include "pango/PangoPtr.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace ktwin {

namespace {

// Shaped like the drawing layer's contexts: unhinted metrics and unrounded
// glyph positions, so the boundaries match where TextOutW puts the glyphs.
// One per thread, freed when the thread ends.
PangoContext* MeasuringContext() {
    thread_local PangoContextPtr ctx = [] {
        PangoContextPtr c(pango_font_map_create_context(pango_cairo_font_map_get_default()));
        CairoFontOptionsPtr opt(cairo_font_options_create());
        cairo_font_options_set_hint_metrics(opt.get(), CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(c.get(), opt.get());  // copies them
        pango_context_set_round_glyph_positions(c.get(), FALSE);
        return c;
    }();
    return ctx.get();
}

bool SameSpec(const FontSpec& a, const FontSpec& b) {
    return a.family == b.family && a.emPx == b.emPx && a.bold == b.bold && a.italic == b.italic &&
           a.xScale == b.xScale;
}

}  // namespace

void EditTextMetrics::Measure(HFONT font, const std::wstring& text) {
    HGDIOBJ obj = font ? font : GetStockObject(SYSTEM_FONT);
    const auto* gdiFont = dynamic_cast<const GdiFont*>(obj);
    // A handle that is not a font is measured as the system font too.
    if (!gdiFont) gdiFont = static_cast<const GdiFont*>(GetStockObject(SYSTEM_FONT));
    const FontSpec& spec = gdiFont->spec();
    if (m_valid && SameSpec(spec, m_spec) && text == m_text) return;
    m_valid = true;
    m_spec = spec;
    m_text = text;
    m_lineHeight = gdiFont->textMetrics().tmHeight;

    // Byte offset of each character in the UTF-8 text.
    std::string utf8;
    // Pango reports byte positions, while callers count characters. For "aé" the UTF-8 bytes map
    // to 0, 1, 1, so either byte of the second character leads to index 1.
    std::vector<int> byteToChar;
    utf8.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        std::string one = TextLayout::ToUtf8(std::wstring(1, text[i]));
        byteToChar.insert(byteToChar.end(), one.size(), static_cast<int>(i));
        utf8 += one;
    }

    // One entry more than there are characters, for the boundary after the last one. The table is
    // therefore never empty, even for an empty text.
    m_x.assign(text.size() + 1, 0.0);
    PangoLayoutPtr owner(pango_layout_new(MeasuringContext()));
    PangoLayout* layout = owner.get();
    {
        PangoFontDescriptionPtr description(pango_font_description_new());
        PangoFontDescription* d = description.get();
        pango_font_description_set_family(d, spec.family.empty() ? "Arial" : spec.family.c_str());
        // The lower bound keeps a zero or negative size from reaching Pango.
        pango_font_description_set_absolute_size(d, std::max(spec.emPx, 0.1) * PANGO_SCALE);
        pango_font_description_set_weight(d, spec.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(d, spec.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_layout_set_font_description(layout, d);  // copies it
    }
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));

    // One pass over the characters: each one's left edge (right edge for
    // right-to-left runs); the end is the logical width.
    PangoLayoutIterPtr iter(pango_layout_get_iter(layout));
    PangoLayoutIter* it = iter.get();
    do {
        int index = pango_layout_iter_get_index(it);
        // An index at the end of the text has no entry in byteToChar. In this do-while loop,
        // continue still evaluates the condition, so the iterator advances.
        if (index < 0 || index >= static_cast<int>(utf8.size())) continue;
        PangoRectangle r;
        pango_layout_iter_get_char_extents(it, &r);
        double left = r.width >= 0 ? r.x : r.x + r.width;
        // Pango units become pixels and are then stretched: 10 * PANGO_SCALE units at an xScale of
        // 0.5 give 5 pixels.
        m_x[static_cast<size_t>(byteToChar[static_cast<size_t>(index)])] = left / PANGO_SCALE * spec.xScale;
    } while (pango_layout_iter_next_char(it));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    m_x.back() = logical.width / double(PANGO_SCALE) * spec.xScale;
}

int EditTextMetrics::X(int index) const {
    index = std::clamp(index, 0, static_cast<int>(m_x.size()) - 1);
    return static_cast<int>(std::lround(m_x[static_cast<size_t>(index)]));
}

int EditTextMetrics::IndexAt(int x) const {
    int best = 0;
    double bestDist = 1e300;
    for (size_t i = 0; i < m_x.size(); ++i) {
        double dist = std::fabs(m_x[i] - x);
        // On a tie the lower index wins: with boundaries at 0 and 10, x = 5 gives 0 and x = 6
        // gives 1. All entries are scanned because right-to-left runs need not have ascending
        // offsets.
        if (dist < bestDist) {
            bestDist = dist;
            best = static_cast<int>(i);
        }
    }
    return best;
}

}  // namespace ktwin
