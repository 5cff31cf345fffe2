/*
 * Turns wide text into a Pango layout and answers for its lines one at a time, leaving their
 * placement to the caller. The constructor takes the font's metrics, strips the '&' marks, and
 * builds the layout on a context shared by the thread's texts of the same smoothing mode. Wrapping
 * changes the line breaks, so setWrapWidth has to come before line counts and widths are read.
 * Pango works on unstretched text throughout; xScale is applied when widths are returned and when
 * lines are drawn.
 */
#include "gdi/TextLayout.h"
#include "cairo/CairoPtr.h"
#include "pango/PangoPtr.h"
#include "utf8/Utf8.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

namespace {

// One Pango context per thread and smoothing mode, owned by the thread: a
// thread that ends frees its contexts (and with them its reference to the
// thread's default font map). Metrics are never hinted, so a text measures
// the same whatever it is later drawn with.
PangoContext* ContextFor(TextAntialias aa) {
    // Indexed by the enum's value, one slot for each of its four modes. A further mode needs a
    // larger array.
    thread_local PangoContextPtr contexts[4];
    int slot = static_cast<int>(aa);
    if (!contexts[slot]) {
        // The map is borrowed from Pango and not released here.
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContextPtr context(pango_font_map_create_context(map));
        PangoContext* ctx = context.get();
        CairoFontOptionsPtr options(cairo_font_options_create());
        cairo_font_options_t* opt = options.get();
        cairo_font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
        switch (aa) {
        case TextAntialias::None:
            cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_NONE);
            cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_FULL);
            break;
        case TextAntialias::Subpixel:
            cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_SUBPIXEL);
            cairo_font_options_set_subpixel_order(opt, CAIRO_SUBPIXEL_ORDER_RGB);
            cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_SLIGHT);
            break;
        case TextAntialias::Gray:
        case TextAntialias::Default:
            cairo_font_options_set_antialias(opt, CAIRO_ANTIALIAS_GRAY);
            cairo_font_options_set_hint_style(opt, CAIRO_HINT_STYLE_SLIGHT);
            break;
        }
        pango_cairo_context_set_font_options(ctx, opt);  // copies them
        // Keeps glyph advances fractional. Rounded ones would not scale linearly, which Metrics
        // relies on.
        pango_context_set_round_glyph_positions(ctx, FALSE);
        // Stored only once fully set up, so a filled slot is ready for use.
        contexts[slot] = std::move(context);
    }
    return contexts[slot].get();
}

// Covers family, size, weight and slant. Underline and strikeout become layout attributes instead,
// and xScale is left to the measuring and drawing methods.
PangoFontDescriptionPtr NewDescription(const FontSpec& f) {
    PangoFontDescriptionPtr description(pango_font_description_new());
    PangoFontDescription* d = description.get();
    pango_font_description_set_family(d, f.family.empty() ? "Arial" : f.family.c_str());
    // An absolute size is in pixels rather than points, so screen resolution plays no part: 12 px
    // becomes 12 * 1024 = 12288 units. The floor of 0.1 keeps a zero or negative em from reaching
    // Pango.
    pango_font_description_set_absolute_size(d, std::max(f.emPx, 0.1) * PANGO_SCALE);
    pango_font_description_set_weight(d, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

void AppendUtf8(std::string& out, uint32_t c) { ktutf8::Append(out, c); }

// Average character width as a fraction of the em, by the classic
// definition: lower-case letters and the space weighted by their frequency
// in English text. Fonts metric-compatible with the system's faces give the
// same value as the originals' declared average.
double AvgCharWidthPerEm(PangoContext* ctx, const PangoFontDescription* desc, double emPx) {
    // Weights for a to z, then the space. They add up to 1000 (834 for the letters, 166 for the
    // space), which the return line divides out.
    static const int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                     56, 17, 4,  49, 56,  71, 31, 10, 18, 3,  18, 2, 166};
    PangoLayoutPtr owner(pango_layout_new(ctx));
    PangoLayout* layout = owner.get();
    pango_layout_set_font_description(layout, desc);
    double sum = 0;
    for (int i = 0; i < 27; ++i) {
        char ch[2] = {i < 26 ? static_cast<char>('a' + i) : ' ', 0};
        pango_layout_set_text(layout, ch, 1);
        PangoRectangle logical;
        // The logical width is the advance; an ink width would be zero for the space.
        pango_layout_get_extents(layout, nullptr, &logical);
        sum += kWeights[i] * (logical.width / double(PANGO_SCALE));
    }
    // If each glyph were 500 pixels wide at an em of 1000, the result would be 0.5. emPx must not
    // be zero.
    return sum / 1000.0 / emPx;
}

}  // namespace

// Takes each wchar_t as one whole code point, which suits the 32-bit wchar_t of Linux.
std::string TextLayout::ToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) AppendUtf8(out, static_cast<uint32_t>(wc));
    return out;
}

FontMetrics TextLayout::Metrics(const FontSpec& font) {
    // Metrics scale linearly (no hinting), so they are measured once per face
    // at a reference size.
    using Key = std::tuple<std::string, bool, bool>;
    // Belongs to the thread, so no lock is needed. The size is not part of the key: one entry
    // serves every emPx of a face.
    thread_local std::map<Key, FontMetrics> cache;
    constexpr double kRef = 1000.0;
    Key key{font.family, font.bold, font.italic};
    auto it = cache.find(key);
    if (it == cache.end()) {
        FontSpec ref = font;
        ref.emPx = kRef;
        PangoContext* ctx = ContextFor(TextAntialias::Default);
        PangoFontDescriptionPtr description = NewDescription(ref);
        PangoFontDescription* d = description.get();
        PangoFontMetricsPtr metrics(pango_context_get_metrics(ctx, d, nullptr));
        PangoFontMetrics* m = metrics.get();
        FontMetrics fm;
        fm.ascent = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
        fm.descent = pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
        fm.lineSpacing = pango_font_metrics_get_height(m) / double(PANGO_SCALE);
        // Keeps neighbouring lines from overlapping when the font reports a small or zero height:
        // ascent 905 and descent 212 give at least 1117.
        if (fm.lineSpacing < fm.ascent + fm.descent) fm.lineSpacing = fm.ascent + fm.descent;
        double avg = AvgCharWidthPerEm(ctx, d, kRef) * kRef;
        // Used when the measured letters yield no width.
        if (avg <= 0) avg = pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE);
        fm.avgCharWidth = avg;
        it = cache.emplace(key, fm).first;
    }
    // An em of 12 gives k = 0.012, so a reference ascent of 905 becomes 10.86. The cached entry is
    // copied first and keeps its reference size.
    double k = font.emPx / kRef;
    FontMetrics r = it->second;
    r.ascent *= k;
    r.descent *= k;
    r.lineSpacing *= k;
    r.avgCharWidth *= k;
    return r;
}

// Until setWrapWidth is called, lines break only where the text itself has breaks. The smoothing
// mode is fixed here for the life of the object.
TextLayout::TextLayout(const FontSpec& font, const std::wstring& text, PrefixMode prefix, TextAntialias aa)
    : m_font(font), m_metrics(Metrics(font)) {
    // '&' processing: collect the UTF-8 text and the byte range to underline.
    int ulStart = -1, ulEnd = -1;
    m_text.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (prefix != PrefixMode::None && c == L'&') {
            // Checked before the single '&', so a pair never starts an underline: "A && B" becomes
            // "A & B".
            if (i + 1 < text.size() && text[i + 1] == L'&') {
                m_text += '&';
                ++i;
                continue;
            }
            // Only the first marked character is underlined. Later single marks, and one at the
            // very end, are just dropped.
            if (i + 1 < text.size() && prefix == PrefixMode::Show && ulStart < 0) {
                // Offsets are taken from the UTF-8 text because Pango counts attribute ranges in
                // bytes. "S&ave" gives 1 to 2; a marked character of two bytes would give a range
                // of two.
                ulStart = static_cast<int>(m_text.size());
                AppendUtf8(m_text, static_cast<uint32_t>(text[i + 1]));
                ulEnd = static_cast<int>(m_text.size());
                ++i;
            }
            continue;
        }
        AppendUtf8(m_text, static_cast<uint32_t>(c));
    }

    m_layout.reset(pango_layout_new(ContextFor(aa)));
    pango_layout_set_font_description(m_layout.get(), NewDescription(font).get());  // copies it
    pango_layout_set_text(m_layout.get(), m_text.c_str(), static_cast<int>(m_text.size()));

    PangoAttrListPtr list(pango_attr_list_new());
    PangoAttrList* attrs = list.get();
    if (font.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.strikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (ulStart >= 0 && !font.underline) {
        // A new attribute covers the whole text, so both ends are set; the end is exclusive. The
        // list takes ownership on insertion, so it is not freed here.
        PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        a->start_index = static_cast<guint>(ulStart);
        a->end_index = static_cast<guint>(ulEnd);
        pango_attr_list_insert(attrs, a);
    }
    pango_layout_set_attributes(m_layout.get(), attrs);  // takes its own reference
}

void TextLayoutUnref::operator()(_PangoLayout* layout) const { g_object_unref(layout); }

TextLayout::~TextLayout() = default;

// May be called again to change or remove the wrapping. The width is divided by xScale: 200 pixels
// at a stretch of 2 leave Pango 100 to fill.
void TextLayout::setWrapWidth(double width) {
    if (width > 0) {
        // A word is split only when it does not fit on a line of its own.
        pango_layout_set_wrap(m_layout.get(), PANGO_WRAP_WORD_CHAR);
        // Pango wraps the unstretched text.
        pango_layout_set_width(m_layout.get(), static_cast<int>(width / m_font.xScale * PANGO_SCALE));
    } else {
        // Pango's value for no wrapping.
        pango_layout_set_width(m_layout.get(), -1);
    }
}

int TextLayout::lineCount() const { return pango_layout_get_line_count(m_layout.get()); }

// A line index out of range gives 0.
double TextLayout::lineWidth(int i, bool trailingSpaces) const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(m_layout.get(), i);
    if (!line) return 0;
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    double w = logical.width;
    if (!trailingSpaces) {
        int start = line->start_index;
        int end = start + line->length;
        int trimmed = end;
        // Going back byte by byte works in UTF-8, since the bytes of a multi-byte character are
        // all 0x80 or above and match none of these.
        while (trimmed > start) {
            char c = m_text[static_cast<size_t>(trimmed - 1)];
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
            --trimmed;
        }
        if (trimmed == start) {
            w = 0;
        } else if (trimmed < end) {
            int x = 0;
            // Asks for the leading edge of the first trimmed character, which is where the kept
            // text ends. For "ab  " the line ends at 4 and trimmed is 2.
            pango_layout_line_index_to_x(line, trimmed, FALSE, &x);
            w = x - logical.x;
        }
    }
    // From Pango units to pixels, then stretched: 20480 units at xScale 1.5 are 20, then 30
    // pixels.
    return w / PANGO_SCALE * m_font.xScale;
}

double TextLayout::maxLineWidth(bool trailingSpaces) const {
    double w = 0;
    for (int i = 0; i < lineCount(); ++i) w = std::max(w, lineWidth(i, trailingSpaces));
    return w;
}

void TextLayout::drawLine(cairo_t* cr, int i, double x, double y) const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(m_layout.get(), i);
    if (!line) return;
    cairo_save(cr);
    // Translating before scaling keeps x itself unstretched; only the glyphs and their advances
    // grow. The save and restore leave the caller's transform as it was.
    cairo_translate(cr, x, y);
    cairo_scale(cr, m_font.xScale, 1.0);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout_line(cr, line);
    cairo_restore(cr);
}

// cairo_restore does not undo path changes, so the outlines stay in the path, at their stretched
// place, for the caller to fill or stroke.
void TextLayout::appendLinePath(cairo_t* cr, int i, double x, double y) const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(m_layout.get(), i);
    if (!line) return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, m_font.xScale, 1.0);
    cairo_move_to(cr, 0, 0);
    pango_cairo_layout_line_path(cr, line);
    cairo_restore(cr);
}
