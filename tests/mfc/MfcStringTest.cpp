// CString: the formats the programs use, case-insensitive comparison of
// device and codec names, search/replace and the UTF-8 ("ANSI") bridge.

#include "mfc/CString.h"

#include "Subprocess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Exercises CString through formatting, caseless comparison, searching, byte conversion and raw
// buffer access, and compares the results with hand-written literals. Formatting is table-driven:
// a row pairs the expected text with a callable that builds the string, so calls with different
// argument lists run through one loop. The tests share no strings, but the locale test changes two
// process-wide settings, LOCPATH and the C locale, and puts both back before it compares its
// results.
struct FormatCase {
    const wchar_t* expected;
    std::function<CString()> make;
};

// Starts from non-empty text so that a Format which appended would show: "%d" with 42 has to give
// "42", not "old text42".
CString Fmt(const std::function<void(CString&)>& f) {
    CString s(L"old text");
    f(s);
    return s;
}

TEST(MfcString, FormatsTheProgramsFormats) {
    const CString name(L"Cam");
    // A width is a minimum, so 123 under "%02d" stays "123" and 100 hours print as "100:00:05". A
    // star takes the width from the arguments: 3 and 7 give "  7" for "%*d" and "7  " for "%-*d".
    // ~0ULL is the largest 64-bit value, which a 32-bit path would cut.
    const FormatCase cases[] = {
        {L"42", [] { return Fmt([](CString& s) { s.Format(L"%d", 42); }); }},
        {L"-7", [] { return Fmt([](CString& s) { s.Format(L"%d", -7); }); }},
        {L"05", [] { return Fmt([](CString& s) { s.Format(L"%02d", 5); }); }},
        {L"123", [] { return Fmt([](CString& s) { s.Format(L"%02d", 123); }); }},
        {L"29.97", [] { return Fmt([](CString& s) { s.Format(L"%3.2lf", 29.97); }); }},
        {L"5.00", [] { return Fmt([](CString& s) { s.Format(L"%3.2lf", 5.0); }); }},
        {L"1.500000", [] { return Fmt([](CString& s) { s.Format(L"%f", 1.5f); }); }},
        {L"01:02:03", [] { return Fmt([](CString& s) { s.Format(L"%02d:%02d:%02d", 1, 2, 3); }); }},
        {L"100:00:05", [] { return Fmt([](CString& s) { s.Format(L"%02d:%02d:%02d", 100, 0, 5); }); }},
        {L"320 x 240", [] { return Fmt([](CString& s) { s.Format(L"%d x %d", 320, 240); }); }},
        {L"* X = -5, Y = 1080", [] { return Fmt([](CString& s) { s.Format(L"* X = %d, Y = %d", -5, 1080); }); }},
        {L"100%", [] { return Fmt([](CString& s) { s.Format(L"%d%%", 100); }); }},
        // Strings: "%s" is wide, "%hs" narrow UTF-8; CString arguments pass directly.
        {L"[Cam|  Cam|Cam  |Ca]", [name] { return Fmt([&](CString& s) { s.Format(L"[%s|%5s|%-5s|%.2s]", name, name, name, name); }); }},
        {L"Größe ✓", [] { return Fmt([](CString& s) { s.Format(L"%hs %s", "Gr\xC3\xB6\xC3\x9F" "e", L"✓"); }); }},
        {L"é-x", [] { return Fmt([](CString& s) { s.Format(L"%c-%hc", L'é', 'x'); }); }},
        {L"ff|FF|0x1f|  7|7  ", [] { return Fmt([](CString& s) { s.Format(L"%x|%X|%#x|%*d|%-*d", 255, 255, 31, 3, 7, 3, 7); }); }},
        {L"-9000000000 18446744073709551615", [] { return Fmt([](CString& s) { s.Format(L"%lld %llu", -9000000000LL, ~0ULL); }); }},
        // The system runtime's sized integer.
        {L"9000000000", [] { return Fmt([](CString& s) { s.Format(L"%I64d", 9000000000LL); }); }},
    };
    for (const auto& c : cases) {
        const CString got = c.make();
        // STREQ compares the characters; EXPECT_EQ on the two pointers would compare addresses.
        EXPECT_STREQ(c.expected, got.GetString());
    }
}

TEST(MfcString, FormatMayUseItsOwnTextAndAppends) {
    CString s(L"abc");
    // The destination is also the argument, so the old text must be read before it is replaced.
    // Clearing the buffer first would give "<>".
    s.Format(L"<%s>", s);
    EXPECT_STREQ(L"<abc>", s.GetString());
    s.AppendFormat(L" %d", 7);
    EXPECT_STREQ(L"<abc> 7", s.GetString());
    // A very long result is not cut.
    s.Format(L"%0300d", 1);
    // 299 zeros and the digit 1.
    EXPECT_EQ(300, s.GetLength());
}

TEST(MfcString, FormatKeepsTheDecimalPointUnderACommaLocale) {
    // Build a German locale (decimal comma) privately and make it the
    // process locale: Format must still write '.'.
    testsupport::TempDir dir;
    // A non-zero exit status skips the test, because a machine without the locale sources cannot
    // build de_DE.
    if (testsupport::Run({"localedef", "-i", "de_DE", "-f", "UTF-8", dir / "de_DE.UTF-8"}) != 0) {
        GTEST_SKIP() << "localedef cannot build de_DE here";
    }
    // The C library looks in LOCPATH for compiled locales, so it has to be set before setlocale
    // asks for the new one.
    setenv("LOCPATH", dir.path().c_str(), 1);
    // Copied into a std::string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(nullptr, std::setlocale(LC_ALL, "de_DE.UTF-8"));
    char probe[16];
    // The control: plain snprintf must write "0,50" here. Without it the test would also pass if
    // the German locale had never taken effect.
    std::snprintf(probe, sizeof probe, "%.2f", 0.5);
    CString s;
    s.Format(L"%3.2lf|%f", 0.5, 2.25);
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");
    EXPECT_STREQ("0,50", probe);  // the locale really is in force
    EXPECT_STREQ(L"0.50|2.250000", s.GetString());
}

TEST(MfcString, CompareNoCaseFoldsUnicodeSimpleCases) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        // The expected sign of a compared with b; the size of the result is not fixed.
        int sign;
    };
    const Case cases[] = {
        {L"PCM", L"pcm", 0},
        {L"MJPEG Compressor", L"mjpeg compressor", 0},
        {L"ffdshow video encoder", L"FFDSHOW Video Encoder", 0},
        {L"ÄÖÜ Kamera", L"äöü kamera", 0},
        {L"ΣΑΣ", L"σας", 0},          // final sigma folds to sigma
        {L"\u212A", L"k", 0},         // Kelvin sign
        {L"\u1E9E", L"ß", 0},         // capital sharp s
        {L"Straße", L"STRASSE", 1},   // no multi-character folding: 'ß' > 's'
        {L"İ", L"i", 1},              // dotted capital I has no simple fold
        {L"abc", L"abd", -1},
        {L"abc", L"ab", 1},
        {L"ab", L"ABC", -1},
        {L"", L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CW2A(c.a).str() + " vs " + CW2A(c.b).str());
        const int r = CString(c.a).CompareNoCase(c.b);
        EXPECT_EQ(c.sign, r < 0 ? -1 : (r > 0 ? 1 : 0));
        // Swapping the operands must flip the sign, as an ordering requires: "abc" against "ab"
        // gives 1, so "ab" against "abc" must give -1.
        EXPECT_EQ(-c.sign, [&] {
            const int q = CString(c.b).CompareNoCase(c.a);
            return q < 0 ? -1 : (q > 0 ? 1 : 0);
        }());
    }
    EXPECT_NE(0, CString(L"PCM").Compare(L"pcm"));
}

TEST(MfcString, SearchReplaceAndParts) {
    // Tooltip escapes become CR LF; every occurrence, left to right.
    CString tip(L"Line 1\\r\\nLine 2\\r\\n");
    // In the source text each escape is four characters, a backslash and a letter twice; each
    // becomes the two characters CR and LF.
    EXPECT_EQ(2, tip.Replace(L"\\r\\n", L"\r\n"));
    EXPECT_STREQ(L"Line 1\r\nLine 2\r\n", tip.GetString());
    CString same(L"aaa");
    // The first two letters match and become one "a", and the search goes on behind them with a
    // single "a" left. Searching the replacement again would shrink the text to "a".
    EXPECT_EQ(1, same.Replace(L"aa", L"a"));  // non-overlapping
    EXPECT_STREQ(L"aa", same.GetString());
    // An empty search text matches nothing, so the call returns 0 and does not loop without
    // advancing.
    EXPECT_EQ(0, same.Replace(L"", L"x"));

    // Extension and file name of a path: the dot of a folder is not an extension.
    const CString path(L"/home/u/my.clips/take1");
    const int slash = path.ReverseFind(L'/');
    const int dot = path.ReverseFind(L'.');
    // The last dot is at 10 and the last slash at 16, so the dot belongs to the folder.
    EXPECT_LT(dot, slash);
    EXPECT_STREQ(L"take1", path.Mid(slash + 1).GetString());
    EXPECT_EQ(-1, path.ReverseFind(L'\\'));

    const CString s(L"Hello, world");
    EXPECT_EQ(7, s.Find(L"world"));
    // "world" starts at 7, so a search from 8 misses it.
    EXPECT_EQ(-1, s.Find(L"world", 8));
    EXPECT_EQ(4, s.Find(L'o'));
    EXPECT_EQ(8, s.Find(L'o', 5));
    EXPECT_EQ(-1, s.Find(L'o', 100));
    // Parts clamp out-of-range counts instead of failing.
    EXPECT_STREQ(L"Hello", s.Left(5).GetString());
    EXPECT_STREQ(s.GetString(), s.Left(100).GetString());
    EXPECT_STREQ(L"world", s.Right(5).GetString());
    EXPECT_STREQ(L"", s.Right(-1).GetString());
    EXPECT_STREQ(L"world", s.Mid(7).GetString());
    EXPECT_STREQ(L"wo", s.Mid(7, 2).GetString());
    EXPECT_STREQ(L"", s.Mid(50).GetString());
    // A negative start becomes 0 and the count of 3 is kept, hence "Hel".
    EXPECT_STREQ(L"Hel", s.Mid(-3, 3).GetString());

    CString cat = CString(L"a") + L"b" + L'c' + CString(L"d");
    cat += L"e";
    EXPECT_STREQ(L"abcde", cat.GetString());
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_TRUE(cat == L"abcde");
}

TEST(MfcString, AnsiIsUtf8BothWays) {
    const CString wide(L"Größe ✓ \U0001F600");
    const std::string bytes = wide.ToAnsi();
    // The literal is split before "e" because a hex escape takes every hex digit that follows, and
    // "e" is one.
    EXPECT_EQ("Gr\xC3\xB6\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x98\x80", bytes);
    EXPECT_STREQ(wide.GetString(), CString(bytes.c_str()).GetString());
    // The nested converters are temporaries that live to the end of the full expression, so the
    // pointer stays valid during the comparison.
    EXPECT_STREQ(wide.GetString(), static_cast<const wchar_t*>(CA2W(static_cast<const char*>(CW2A(wide)))));
    // Malformed input: one replacement character per bad byte, the rest kept.
    EXPECT_STREQ(L"a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFD", CString::FromAnsi("a\xFF" "b\xC0\xAF" "c\xE2\x9C").GetString());
}

TEST(MfcString, BufferAccess) {
    CString s;
    wchar_t* p = s.GetBuffer(10);
    wcscpy(p, L"abc");
    // Without an argument the length is found from the terminator that wcscpy wrote, which gives
    // 3.
    s.ReleaseBuffer();
    EXPECT_EQ(3, s.GetLength());
    p = s.GetBufferSetLength(2);
    // Here the length is given, so the text "abc" ends up as its first two characters.
    s.ReleaseBuffer(2);
    EXPECT_STREQ(L"ab", s.GetString());
}

}  // namespace
