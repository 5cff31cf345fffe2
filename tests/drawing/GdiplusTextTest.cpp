// Text: colours, metrics of "Arial" (Liberation Sans), wrapping, alignment,
// '&' prefixes, vertical text and text as a path.
#include "DrawingTestUtil.h"

#include <memory>
#include <string>

using namespace Gdiplus;
using drawtest::Px;

namespace {

constexpr ARGB kWhite = 0xFFFFFFFF;

RectF Measure(const std::wstring& text, const Font& font, const RectF& box, const StringFormat* fmt = nullptr) {
    Bitmap scratch(1, 1);
    Graphics g(&scratch);
    RectF out;
    EXPECT_EQ(g.MeasureString(text.c_str(), -1, &font, box, fmt, &out), Ok);
    return out;
}

int CountExact(const Bitmap& b, ARGB color) {
    int n = 0;
    for (UINT y = 0; y < b.GetHeight(); ++y)
        for (UINT x = 0; x < b.GetWidth(); ++x) n += Px(b, int(x), int(y)) == color;
    return n;
}

}  // namespace

// Arial 14 px measures like Arial: "Hello" is 2.278 em of advances plus
// 1/6 em of padding at each end, and a line is 1.149 em high.
TEST(GdiplusText, ArialMetrics) {
    Font font(L"Arial", 14, FontStyleRegular, UnitPixel);
    RectF r = Measure(L"Hello", font, RectF(0, 0, 0, 0));
    EXPECT_NEAR(r.Width, 14 * 2.278 + 2 * 14 / 6.0, 1.0);
    EXPECT_NEAR(r.Height, 14 * 1.149, 0.3);
    EXPECT_NEAR(font.GetHeight(96.0f), 14 * 1.149, 0.3);

    Font bold(L"Arial", 16, FontStyleBold, UnitPixel);
    RectF rb = Measure(L"Hello", bold, RectF(0, 0, 0, 0));
    EXPECT_NEAR(rb.Width, 16 * 2.389 + 2 * 16 / 6.0, 1.2);

    // Two lines from CR LF; empty text measures nothing.
    RectF two = Measure(L"Tips\r\nTwo", font, RectF(0, 0, 0, 0));
    EXPECT_NEAR(two.Height, 2 * r.Height, 0.5);
    RectF none = Measure(L"", font, RectF(0, 0, 100, 50));
    EXPECT_EQ(none.Width, 0);
    EXPECT_EQ(none.Height, 0);
}

// The default format wraps inside the layout box (the 100 x 50 measuring
// box); NoWrap keeps one line; trailing spaces count only when asked.
TEST(GdiplusText, WrapAndTrailingSpaces) {
    Font font(L"Arial", 14, FontStyleRegular, UnitPixel);
    const std::wstring text = L"Capture the screen now";
    RectF wrapped = Measure(text, font, RectF(0, 0, 100, 50));
    EXPECT_LE(wrapped.Width, 100);
    EXPECT_NEAR(wrapped.Height, 2 * font.GetHeight(96.0f), 0.5);
    StringFormat nowrap(StringFormatFlagsNoWrap);
    RectF line = Measure(text, font, RectF(0, 0, 100, 50), &nowrap);
    EXPECT_GT(line.Width, 100);
    EXPECT_NEAR(line.Height, font.GetHeight(96.0f), 0.5);

    StringFormat trailing(StringFormatFlagsMeasureTrailingSpaces | StringFormatFlagsNoFitBlackBox);
    RectF plain = Measure(L"Cut   ", font, RectF(0, 0, 200, 0));
    RectF spaced = Measure(L"Cut   ", font, RectF(0, 0, 200, 0), &trailing);
    RectF bare = Measure(L"Cut", font, RectF(0, 0, 200, 0));
    EXPECT_NEAR(plain.Width, bare.Width, 0.01);
    EXPECT_GT(spaced.Width, bare.Width + 7);
}

// With HotkeyPrefixShow the '&' is neither drawn nor measured and the next
// letter is underlined; without it the '&' is an ordinary character.
TEST(GdiplusText, HotkeyPrefix) {
    Font font(L"Arial", 12, FontStyleRegular, UnitPixel);
    StringFormat show;
    show.SetHotkeyPrefix(HotkeyPrefixShow);
    RectF withPrefix = Measure(L"Cu&t", font, RectF(0, 0, 200, 0), &show);
    RectF plain = Measure(L"Cut", font, RectF(0, 0, 200, 0));
    RectF literal = Measure(L"Cu&t", font, RectF(0, 0, 200, 0));
    EXPECT_NEAR(withPrefix.Width, plain.Width, 0.01);
    EXPECT_GT(literal.Width, plain.Width + 3);

    // Drawn: the prefixed text differs from the plain one only by the
    // underline under the 't'.
    auto draw = [&](const wchar_t* text, const StringFormat* fmt) {
        auto b = std::unique_ptr<Bitmap>(drawtest::Filled(60, 20, kWhite));
        Graphics g(b.get());
        SolidBrush black(Color(255, 0, 0, 0));
        g.DrawString(text, -1, &font, PointF(0, 0), fmt, &black);
        return b;
    };
    auto a = draw(L"Cu&t", &show);
    auto p = draw(L"Cut", nullptr);
    drawtest::Box diff;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            if (Px(*a, x, y) != Px(*p, x, y)) {
                diff.left = std::min(diff.left, x);
                diff.right = std::max(diff.right, x);
                diff.top = std::min(diff.top, y);
                diff.bottom = std::max(diff.bottom, y);
            }
    ASSERT_FALSE(diff.empty());
    auto ink = drawtest::InkBox(*p, kWhite);
    EXPECT_GE(diff.top, ink.bottom - 3);       // below the letters' baseline area
    EXPECT_GT(diff.left, ink.left + 8);        // not under "Cu"
    EXPECT_LE(diff.height(), 2);
}

// Text is drawn in the brush colour, aligned and centred as asked, and
// clipped to its layout box.
TEST(GdiplusText, ColourAlignmentAndClip) {
    Font font(L"Arial", 20, FontStyleBold, UnitPixel);
    SolidBrush brush(Color(255, 200, 30, 40));
    struct Case {
        StringAlignment align;
        StringAlignment lineAlign;
    };
    for (Case c : {Case{StringAlignmentNear, StringAlignmentNear}, Case{StringAlignmentCenter, StringAlignmentCenter},
                   Case{StringAlignmentFar, StringAlignmentFar}}) {
        SCOPED_TRACE(testing::Message() << c.align << "/" << c.lineAlign);
        std::unique_ptr<Bitmap> bmp(drawtest::Filled(200, 60, kWhite));
        Graphics g(bmp.get());
        g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
        StringFormat fmt;
        fmt.SetAlignment(c.align);
        fmt.SetLineAlignment(c.lineAlign);
        RectF box(20, 10, 160, 40);
        ASSERT_EQ(g.DrawString(L"HIH", -1, &font, box, &fmt, &brush), Ok);
        EXPECT_GT(CountExact(*bmp, 0xFFC81E28), 20);  // stems in the exact colour
        auto ink = drawtest::InkBox(*bmp, kWhite);
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.left, 20);
        EXPECT_LE(ink.right, 180);
        double cx = (ink.left + ink.right) / 2.0, cy = (ink.top + ink.bottom) / 2.0;
        switch (c.align) {
        case StringAlignmentNear: EXPECT_NEAR(ink.left, 20 + 20 / 6.0, 2); break;
        case StringAlignmentCenter: EXPECT_NEAR(cx, 100, 2); break;
        case StringAlignmentFar: EXPECT_NEAR(ink.right, 180 - 20 / 6.0, 2); break;
        }
        // A line is 1.149 em: the capitals' tops sit 0.905 - 0.716 em below
        // the line's top and their feet 0.212 + 0.032 em above its bottom.
        switch (c.lineAlign) {
        case StringAlignmentNear: EXPECT_NEAR(ink.top, 10 + 20 * 0.189, 1.5); break;
        case StringAlignmentCenter: EXPECT_NEAR(cy, 30 + 20 * (0.189 - 0.244) / 2, 1.5); break;
        case StringAlignmentFar: EXPECT_NEAR(ink.bottom, 50 - 20 * 0.244 - 1, 1.5); break;
        }
    }

    // A box smaller than the text clips it.
    std::unique_ptr<Bitmap> bmp(drawtest::Filled(200, 60, kWhite));
    Graphics g(bmp.get());
    g.DrawString(L"HHHHHHHH", -1, &font, RectF(10, 10, 30, 12), nullptr, &brush);
    auto ink = drawtest::InkBox(*bmp, kWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 39);
    EXPECT_LE(ink.bottom, 21);
}

// Point-anchored strings: far-aligned text ends at the point, line-centred
// text straddles it.
TEST(GdiplusText, AtAPoint) {
    Font font(L"Arial", 12, FontStyleRegular, UnitPixel);
    SolidBrush black(Color(255, 0, 0, 0));
    std::unique_ptr<Bitmap> bmp(drawtest::Filled(120, 40, kWhite));
    Graphics g(bmp.get());
    StringFormat fmt;
    fmt.SetAlignment(StringAlignmentFar);
    fmt.SetLineAlignment(StringAlignmentCenter);
    g.DrawString(L"F12", -1, &font, PointF(100, 20), &fmt, &black);
    auto ink = drawtest::InkBox(*bmp, kWhite);
    EXPECT_LE(ink.right, 100);
    EXPECT_GE(ink.right, 95);
    EXPECT_LT(ink.top, 20);
    EXPECT_GT(ink.bottom, 20);
}

// Vertical text runs down: it measures and draws tall and narrow.
TEST(GdiplusText, Vertical) {
    Font font(L"Arial", 14, FontStyleRegular, UnitPixel);
    StringFormat vertical(StringFormatFlagsDirectionVertical);
    RectF h = Measure(L"Vertical", font, RectF(0, 0, 0, 0));
    RectF v = Measure(L"Vertical", font, RectF(0, 0, 0, 0), &vertical);
    EXPECT_NEAR(v.Width, h.Height, 0.01);
    EXPECT_NEAR(v.Height, h.Width, 0.01);

    std::unique_ptr<Bitmap> bmp(drawtest::Filled(40, 120, kWhite));
    Graphics g(bmp.get());
    vertical.SetAlignment(StringAlignmentCenter);
    vertical.SetLineAlignment(StringAlignmentCenter);
    SolidBrush black(Color(255, 0, 0, 0));
    g.DrawString(L"Vertical", -1, &font, RectF(0, 0, 40, 120), &vertical, &black);
    auto ink = drawtest::InkBox(*bmp, kWhite);
    ASSERT_FALSE(ink.empty());
    EXPECT_GT(ink.height(), 40);
    EXPECT_LT(ink.width(), 16);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 60, 3);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 20, 3);
}

// Text as a path: bounds fit the glyphs, the path fills with a gradient
// inside those bounds only, and the tooltip size rule (bounds + 10) grows
// with a second line.
TEST(GdiplusText, StringPath) {
    FontFamily arial(L"Arial");
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    GraphicsPath path;
    ASSERT_EQ(path.AddString(L"Orvalo", -1, &arial, FontStyleBold, 16, RectF(33, 0, 200, 34), &centred), Ok);
    RectF b;
    ASSERT_EQ(path.GetBounds(&b), Ok);
    EXPECT_GT(b.Width, 40);
    EXPECT_LT(b.Width, 70);
    EXPECT_NEAR(b.Height, 16 * 0.73, 2.5);  // cap height, no descenders
    EXPECT_NEAR(b.Y + b.Height / 2, 17, 3);

    std::unique_ptr<Bitmap> bmp(drawtest::Filled(260, 40, kWhite));
    Graphics g(bmp.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    LinearGradientBrush brush(Point(0, 0), Point(0, 17), Color(255, 0, 0, 0), Color(255, 0, 0, 255));
    ASSERT_EQ(g.FillPath(&brush, &path), Ok);
    auto ink = drawtest::InkBox(*bmp, kWhite);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, int(b.X) - 1);
    EXPECT_LE(ink.right, int(b.X + b.Width) + 1);
    EXPECT_GE(ink.top, int(b.Y) - 1);
    EXPECT_LE(ink.bottom, int(b.Y + b.Height) + 1);

    GraphicsPath one, two;
    one.AddString(L"Record", -1, &arial, FontStyleRegular, 14, RectF(0, 0, 0, 0), &centred);
    two.AddString(L"Record\r\nScreen", -1, &arial, FontStyleRegular, 14, RectF(0, 0, 0, 0), &centred);
    RectF b1, b2;
    one.GetBounds(&b1);
    two.GetBounds(&b2);
    EXPECT_GT(b2.Height, b1.Height + 12);
}
