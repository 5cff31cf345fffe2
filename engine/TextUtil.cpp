/*
 * Converts text between UTF-8 and wide form, compares it without regard to case and formats frame
 * rates.
 */
#include "TextUtil.h"
#include "utf8/Utf8.h"

#include <cmath>
#include <cstdio>
#include <cwctype>

namespace kte {

std::string ToUtf8(const std::wstring& text) { return ktutf8::FromWide(text); }

std::wstring FromUtf8(const std::string& text) { return ktutf8::ToWide(text); }

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
    // Lowering maps one character to one character, so texts of different length cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return true;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return EqualsNoCase(FromUtf8(a), FromUtf8(b));
}

std::string FormatRate(double fps) {
    char buf[32];
    // Rates within 0.005 of a whole number print as one: 29.998 gives "30", while 7.5 is printed
    // as "7.50" and trimmed below to "7.5".
    if (std::fabs(fps - std::round(fps)) < 0.005)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::lround(fps)));
    else
        std::snprintf(buf, sizeof buf, "%.2f", fps);
    std::string s = buf;
    // Without this test, the trimming would turn "30" into "3".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

}  // namespace kte
