#pragma once
// Text shaping shared by GDI and GDI+: a font described in pixels, its
// metrics, and a laid-out text (Pango) whose lines the callers place
// themselves, so each API can apply its own line spacing and alignment.
// Not thread-safe per object; each thread gets its own Pango contexts.

#include <cairo.h>

#include <memory>
#include <string>

// Pango's layout type, declared here so this header pulls in no GLib
// macros (GLib's TRUE/FALSE would clash with the window layer's constants).
struct _PangoLayout;
// Releases a layout (g_object_unref, defined where GLib is included).
struct TextLayoutUnref {
    void operator()(_PangoLayout* layout) const;
};

// A font as the drawing APIs ask for it. "Arial" resolves through
// fontconfig (Liberation Sans, metric compatible).
struct FontSpec {
    std::string family = "Arial";  // UTF-8
    double emPx = 12.0;            // em height in pixels
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    double xScale = 1.0;  // horizontal stretch of the glyphs (GDI lfWidth)
};

// Font metrics in pixels, unrounded, for a FontSpec's em size.
struct FontMetrics {
    double ascent = 0;
    double descent = 0;
    double lineSpacing = 0;  // distance between baselines: ascent + descent + line gap
    double avgCharWidth = 0;  // average width of lower-case text, unstretched
};

// How '&' in a text is treated.
enum class PrefixMode {
    None,  // '&' is an ordinary character
    Show,  // '&' is dropped and the next character underlined; "&&" is '&'
    Hide,  // '&' is dropped, nothing underlined; "&&" is '&'
};

// How glyph edges are smoothed.
enum class TextAntialias { Default, None, Gray, Subpixel };

class TextLayout {
public:
    TextLayout(const FontSpec& font, const std::wstring& text, PrefixMode prefix = PrefixMode::None,
               TextAntialias aa = TextAntialias::Default);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Metrics of `font`, cached per family, weight, slant and size.
    static FontMetrics Metrics(const FontSpec& font);
    static std::string ToUtf8(const std::wstring& text);

    // Breaks lines to fit `width` pixels (words first, then characters);
    // 0 or less: lines break only at line feeds.
    void setWrapWidth(double width);

    int lineCount() const;
    // Width of line i (stretch included); without its trailing white space
    // unless `trailingSpaces`.
    double lineWidth(int i, bool trailingSpaces) const;
    // Widest line.
    double maxLineWidth(bool trailingSpaces) const;

    // Draws line i with the current cairo source, its left end at x and its
    // baseline at y (cairo user coordinates).
    void drawLine(cairo_t* cr, int i, double x, double y) const;
    // Appends the outlines of line i to the cairo path, placed as drawLine.
    void appendLinePath(cairo_t* cr, int i, double x, double y) const;

    const FontMetrics& metrics() const { return m_metrics; }
    const FontSpec& font() const { return m_font; }
    // The text after '&' processing, UTF-8.
    const std::string& text() const { return m_text; }

private:
    FontSpec m_font;
    FontMetrics m_metrics;
    std::string m_text;
    std::unique_ptr<_PangoLayout, TextLayoutUnref> m_layout;
};
