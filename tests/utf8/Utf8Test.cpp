// The UTF-8 codec every layer uses: well-formed text decodes to its code
// points, and each malformed form gives U+FFFD for its first byte and
// decoding goes on with the next byte.
#include "utf8/Utf8.h"

#include <gtest/gtest.h>

namespace {

// What the decoder puts in place of a byte it cannot use.
constexpr wchar_t R = 0xFFFD;

TEST(Utf8, DecodesWellFormedAndReplacesEachMalformedForm) {
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring wide;
        bool valid;
    };
    // The NUL case gives its length, as a plain literal would end at the NUL. Malformed rows hold
    // one R per rejected byte: after a bad lead, each continuation byte is itself stray, so F5 80
    // 80 80 gives four.
    const Case cases[] = {
        {"ASCII and NUL", std::string("a\0b", 3), std::wstring(L"a\0b", 3), true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA5", L"\u00E9\u20AC\U0001F3A5", true},
        {"boundaries", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         L"\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF", true},
        {"a literal U+FFFD is text", "\xEF\xBF\xBD", L"\uFFFD", true},
        {"overlong two-byte slash", "\xC0\xAF", {R, R}, false},
        {"overlong three-byte slash", "\xE0\x80\xAF", {R, R, R}, false},
        {"overlong four-byte", "\xF0\x80\x80\xAF", {R, R, R, R}, false},
        {"surrogate D800", "\xED\xA0\x80", {R, R, R}, false},
        {"surrogate DFFF", "\xED\xBF\xBF", {R, R, R}, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}, false},
        {"F5 lead", "\xF5\x80\x80\x80", {R, R, R, R}, false},
        {"FF byte", "a\xFF" "b", {L'a', R, L'b'}, false},
        {"stray continuation", "\x80x", {R, L'x'}, false},
        {"sequence cut by the end", "x\xE2\x82", {L'x', R, R}, false},
        {"sequence cut by ASCII", "\xE2\x82(", {R, R, L'('}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ktutf8::ToWide(c.bytes), c.wide);
        EXPECT_EQ(ktutf8::IsValid(c.bytes), c.valid);
        // Malformed input cannot come back: C0 AF decodes to two U+FFFD, which encode as six
        // bytes.
        if (c.valid) {
            EXPECT_EQ(ktutf8::FromWide(c.wide), c.bytes) << "well-formed text survives a round trip";
        }
    }
}

TEST(Utf8, EncodesCodePointsAndReplacesWhatIsNotOne) {
    // The first four take one, two, three and four bytes. The two surrogates and the value just
    // past U+10FFFF are not encodable and each become EF BF BD.
    const std::wstring wide = {L'A', 0xE9, 0x20AC, 0x1F3A5, 0xD800, 0xDFFF, static_cast<wchar_t>(0x110000)};
    EXPECT_EQ(ktutf8::FromWide(wide),
              "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA5\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
