/*
 * Converts between UTF-8 and wide text one code point at a time, replacing bad input instead of
 * failing. Decode is the reader behind both IsValid and ToWide; Append is the writer behind
 * FromWide. Callers advance by the length Decode returns, which is at least 1, so their loops end.
 */
#include "utf8/Utf8.h"

namespace ktutf8 {

// Requires i < s.size(), since s[i] is read unchecked. A failure consumes one byte, so decoding
// resumes at the next.
size_t Decode(std::string_view s, size_t i, char32_t* cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    size_t len;
    char32_t c, min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        c = b0 & 0x1F;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        c = b0 & 0x0F;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        *cp = kReplacement;  // continuation byte, C0/C1 (always overlong) or F5..FF
        return 1;
    }
    if (len > s.size() - i) {
        *cp = kReplacement;
        return 1;
    }
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            *cp = kReplacement;
            return 1;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        c = (c << 6) | (b & 0x3F);
    }
    // min rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        *cp = kReplacement;
        return 1;
    }
    *cp = c;
    return len;
}

bool IsValid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        const size_t len = Decode(s, i, &cp);
        // A literal U+FFFD is three bytes long; a replacement is one.
        if (cp == kReplacement && len == 1) return false;
        i += len;
    }
    return true;
}

void Append(std::string& out, char32_t c) {
    // Replaced before the length is chosen, so a bad value is written as the three bytes EF BF BD.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::wstring ToWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        i += Decode(utf8, i, &cp);
        // Relies on a 32-bit wchar_t, as on Linux; 16 bits would cut values above U+FFFF.
        out.push_back(static_cast<wchar_t>(cp));
    }
    return out;
}

std::string FromWide(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t wc : wide) Append(out, static_cast<char32_t>(static_cast<uint32_t>(wc)));
    return out;
}

}  // namespace ktutf8
