/*
 * Implements the string's conversions, searching, editing and printf-style formatting over one
 * std::wstring. The formatting methods all go through FormatInto, which parses the format, takes
 * arguments from the va_list in order, and hands numbers to snprintf under a temporary C locale
 * while padding text itself. They build the result in a separate string and only then store or
 * append it. The search and edit methods mostly clamp positions and treat null pointers as empty
 * text or as no match.
 */
#include "CString.h"

#include "CaseFold.h"
#include "Utf8.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <locale.h>

namespace {

// The C locale, so numbers always use '.' whatever setlocale() chose.
locale_t CLocale() {
    // Created on first use and kept for the life of the process, since ScopedCLocale may need it
    // at any time.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// A UTF-8 aware locale for upper/lower case mapping; the C locale (ASCII
// only) when none is installed.
locale_t CaseLocale() {
    // The lambda runs once, so the choice between the two locales is fixed at the first call.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : CLocale();
    }();
    return loc;
}

// Switches the calling thread to the C locale for one scope. uselocale affects only this thread,
// and the destructor puts back the locale that was active before.
class ScopedCLocale {
public:
    ScopedCLocale() : m_old(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(m_old); }

private:
    locale_t m_old;
};

// The cast through unsigned char keeps a byte above 127 from being sign-extended.
void AppendNarrow(std::wstring& out, const char* s) {
    // Numbers are ASCII; a plain widening is exact.
    for (; *s; ++s) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*s)));
}

// Pads `text` to `width` with spaces (left or right) and appends it.
void AppendPadded(std::wstring& out, std::wstring_view text, int width, bool left) {
    // A width of -1 (none given) or one shorter than the text gives no padding; text is never cut
    // here. "abc" at width 5 gets two spaces.
    const int pad = width > static_cast<int>(text.size()) ? width - static_cast<int>(text.size()) : 0;
    if (!left) out.append(static_cast<size_t>(pad), L' ');
    out.append(text);
    if (left) out.append(static_cast<size_t>(pad), L' ');
}

// The length modifier as parsed. `q` is stored as L, `I64` as ll and a bare `I` as z; `I32` stays
// None because it is a plain int.
enum class Length { None, hh, h, l, ll, L, j, z, t };

// Formats one numeric conversion through snprintf in the C locale.
template <class T>
void AppendNumber(std::wstring& out, const std::string& flags, int width, int precision, const char* lengthMod,
                  char conv, T value) {
    // Rebuilds a narrow format from the parsed parts: flags "-", width 8, precision 3, modifier
    // "ll" and 'd' give "%-8.3lld". A negative width or precision means it was not given.
    std::string spec = "%" + flags;
    if (width >= 0) spec += std::to_string(width);
    if (precision >= 0) spec += "." + std::to_string(precision);
    spec += lengthMod;
    spec += conv;
    char small[128];
    int n;
    {
        ScopedCLocale c;
        n = std::snprintf(small, sizeof small, spec.c_str(), value);
    }
    // snprintf reports failure as a negative count; nothing is appended then.
    if (n < 0) return;
    // snprintf returns the full length even when it had to cut the text. A result of exactly 128
    // does not fit either, because the terminator needs a byte.
    if (static_cast<size_t>(n) < sizeof small) {
        AppendNarrow(out, small);
        return;
    }
    // Second pass for long output: "%.150f" of 1.0 needs 152 characters, so 153 bytes are
    // allocated.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    {
        ScopedCLocale c;
        std::snprintf(big.data(), big.size(), spec.c_str(), value);
    }
    AppendNarrow(out, big.c_str());
}

// Appends the formatted text to `out`. Each specification is read as flags, width, precision,
// length and conversion, and takes its arguments in that order: the `*` width, the `*` precision,
// then the value. The types taken must match what the caller passed, or every later argument is
// misread. A null format appends nothing.
void FormatInto(std::wstring& out, const wchar_t* fmt, va_list ap) {
    if (!fmt) return;
    for (const wchar_t* p = fmt; *p;) {
        if (*p != L'%') {
            out.push_back(*p++);
            continue;
        }
        // `start` keeps the position of the '%' so that an unfinished or unknown specification can
        // be copied out unchanged.
        const wchar_t* start = p++;
        if (*p == L'%') {
            out.push_back(L'%');
            ++p;
            continue;
        }
        // Flags.
        std::string flags;
        // Kept beside `flags` because text is padded by AppendPadded, which does not see the flags
        // given to snprintf.
        bool left = false;
        // The test of `*p` comes first because wcschr also finds the terminating NUL, which would
        // carry the scan past the end of the format.
        while (*p && std::wcschr(L"-+ #0", *p)) {
            if (*p == L'-') left = true;
            if (flags.find(static_cast<char>(*p)) == std::string::npos) flags.push_back(static_cast<char>(*p));
            ++p;
        }
        // Width.
        int width = -1;
        if (*p == L'*') {
            width = va_arg(ap, int);
            // As in C, a negative `*` width means left alignment: -8 becomes the '-' flag with
            // width 8.
            if (width < 0) {
                left = true;
                if (flags.find('-') == std::string::npos) flags.push_back('-');
                width = -width;
            }
            ++p;
        } else if (*p >= L'0' && *p <= L'9') {
            // Leading zeros were already taken as the '0' flag, so "%05d" arrives here with just
            // the 5.
            width = 0;
            while (*p >= L'0' && *p <= L'9') width = width * 10 + (*p++ - L'0');
        }
        // Precision.
        int precision = -1;
        if (*p == L'.') {
            ++p;
            if (*p == L'*') {
                // A negative `*` precision stays negative and so counts as not given.
                precision = va_arg(ap, int);
                ++p;
            } else {
                // A dot without digits means precision 0, as in "%.f".
                precision = 0;
                while (*p >= L'0' && *p <= L'9') precision = precision * 10 + (*p++ - L'0');
            }
        }
        // Length.
        Length len = Length::None;
        bool narrowText = false;  // h on s/c
        bool wideText = false;    // l or w on s/c
        if (*p == L'h') {
            ++p;
            len = Length::h;
            if (*p == L'h') {
                ++p;
                len = Length::hh;
            }
        } else if (*p == L'l') {
            ++p;
            len = Length::l;
            if (*p == L'l') {
                ++p;
                len = Length::ll;
            }
        } else if (*p == L'L' || *p == L'q') {
            ++p;
            len = Length::L;
        } else if (*p == L'j') {
            ++p;
            len = Length::j;
        } else if (*p == L'z') {
            ++p;
            len = Length::z;
        } else if (*p == L't') {
            ++p;
            len = Length::t;
        } else if (*p == L'w') {
            ++p;
            wideText = true;
        } else if (*p == L'I') {
            // The system runtime's sized integers: I64, I32, I (pointer size).
            if (p[1] == L'6' && p[2] == L'4') {
                p += 3;
                len = Length::ll;
            } else if (p[1] == L'3' && p[2] == L'2') {
                p += 3;
            } else {
                ++p;
                len = Length::z;
            }
        }
        // These two matter only to the text conversions; the numeric ones look at `len`.
        if (len == Length::h || len == Length::hh) narrowText = true;
        if (len == Length::l) wideText = true;

        const wchar_t conv = *p;
        // The format ended inside a specification, so its text is kept: "50%" yields "50%".
        if (!conv) {
            out.append(start);
            break;
        }
        ++p;
        switch (conv) {
        case L'd':
        case L'i': {
            long long v;
            switch (len) {
            // Small types arrive promoted to int, so the cast cuts them back: 300 under "%hhd"
            // prints as 44.
            case Length::hh: v = static_cast<signed char>(va_arg(ap, int)); break;
            case Length::h: v = static_cast<short>(va_arg(ap, int)); break;
            case Length::l: v = va_arg(ap, long); break;
            case Length::ll:
            case Length::L: v = va_arg(ap, long long); break;
            case Length::j: v = va_arg(ap, std::intmax_t); break;
            case Length::z: v = va_arg(ap, std::ptrdiff_t); break;
            case Length::t: v = va_arg(ap, std::ptrdiff_t); break;
            default: v = va_arg(ap, int); break;
            }
            // Whatever its original size, the value is now a long long, so the modifier passed on
            // is always "ll".
            AppendNumber(out, flags, width, precision, "ll", 'd', v);
            break;
        }
        case L'u':
        case L'o':
        case L'x':
        case L'X': {
            unsigned long long v;
            switch (len) {
            case Length::hh: v = static_cast<unsigned char>(va_arg(ap, unsigned)); break;
            case Length::h: v = static_cast<unsigned short>(va_arg(ap, unsigned)); break;
            case Length::l: v = va_arg(ap, unsigned long); break;
            case Length::ll:
            case Length::L: v = va_arg(ap, unsigned long long); break;
            case Length::j: v = va_arg(ap, std::uintmax_t); break;
            case Length::z: v = va_arg(ap, std::size_t); break;
            // The unsigned counterpart of ptrdiff_t has no standard name, so the signed value is
            // read and converted.
            case Length::t: v = static_cast<unsigned long long>(va_arg(ap, std::ptrdiff_t)); break;
            default: v = va_arg(ap, unsigned); break;
            }
            AppendNumber(out, flags, width, precision, "ll", static_cast<char>(conv), v);
            break;
        }
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            if (len == Length::L) {
                AppendNumber(out, flags, width, precision, "L", static_cast<char>(conv), va_arg(ap, long double));
            } else {
                // "%lf" is a double as well.
                AppendNumber(out, flags, width, precision, "", static_cast<char>(conv), va_arg(ap, double));
            }
            break;
        case L'p':
            AppendNumber(out, flags, width, precision, "", 'p', va_arg(ap, void*));
            break;
        case L'c':
        case L'C': {
            // Lower-case `c` is wide unless `h` is given; upper-case `C` is narrow unless `l` or
            // `w` is given. `s` and `S` follow the same rule below.
            const bool narrow = conv == L'C' ? !wideText : narrowText;
            const int v = va_arg(ap, int);
            // A narrow character is one byte, not a UTF-8 sequence. A signed char of -23 arrives
            // as a negative int and becomes 233.
            const wchar_t ch = narrow ? static_cast<wchar_t>(static_cast<unsigned char>(v)) : static_cast<wchar_t>(v);
            AppendPadded(out, std::wstring_view(&ch, 1), width, left);
            break;
        }
        case L's':
        case L'S': {
            const bool narrow = conv == L'S' ? !wideText : narrowText;
            std::wstring text;
            if (narrow) {
                const char* s = va_arg(ap, const char*);
                // Converted before the precision is applied, so the argument must be
                // NUL-terminated even when a precision is given.
                text = s ? afx::Utf8ToWide(s) : L"(null)";
            } else {
                const wchar_t* s = va_arg(ap, const wchar_t*);
                text = s ? s : L"(null)";
            }
            // Precision counts wide characters of the converted text, so it cannot split a UTF-8
            // sequence.
            if (precision >= 0 && static_cast<size_t>(precision) < text.size()) text.resize(static_cast<size_t>(precision));
            AppendPadded(out, text, width, left);
            break;
        }
        case L'n': {
            int* where = va_arg(ap, int*);
            // Counts the wide characters produced by this call; text the CString held before an
            // append is not included.
            if (where) *where = static_cast<int>(out.size());
            break;
        }
        default:
            // Unknown conversion: copied as written.
            out.append(start, static_cast<size_t>(p - start));
            break;
        }
    }
}

}  // namespace

CString::CString(const char* ansi) : m_s(ansi ? afx::Utf8ToWide(ansi) : std::wstring()) {}

wchar_t* CString::GetBuffer(int minLength) {
    // Only ever grows. Added characters are NUL, which lets ReleaseBuffer find the end of a
    // shorter text. The pointer holds until the string is next resized or assigned.
    if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength));
    return m_s.data();
}

wchar_t* CString::GetBufferSetLength(int length) {
    // Unlike GetBuffer this also shortens the string; a negative length counts as 0.
    m_s.resize(static_cast<size_t>(length > 0 ? length : 0));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0) {
        // After GetBuffer(10) and writing "abc" with its terminator, the length becomes 3.
        m_s.resize(std::wcslen(m_s.c_str()));
    } else if (static_cast<size_t>(newLength) <= m_s.size()) {
        m_s.resize(static_cast<size_t>(newLength));
    }
}

std::string CString::ToAnsi() const { return afx::WideToUtf8(m_s); }

CString CString::FromAnsi(std::string_view ansi) { return CString(afx::Utf8ToWide(ansi)); }

int CString::Compare(const wchar_t* s) const {
    // Null compares as empty text. The result is reduced to -1, 0 or 1.
    const int r = m_s.compare(s ? s : L"");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const wchar_t* s) const {
    if (!s) s = L"";
    size_t i = 0;
    for (;; ++i) {
        const bool endA = i >= m_s.size();
        const bool endB = s[i] == 0;
        // When one side ends first it is the smaller: "abc" against "abcd" gives -1. Returning
        // here also keeps `s` from being read past its terminator.
        if (endA || endB) return endA && endB ? 0 : (endA ? -1 : 1);
        const char32_t a = afx::SimpleCaseFold(static_cast<char32_t>(m_s[i]));
        const char32_t b = afx::SimpleCaseFold(static_cast<char32_t>(s[i]));
        if (a != b) return a < b ? -1 : 1;
    }
}

// The full length is more than enough as a count; the other overload cuts it to what is left.
CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
    const int len = GetLength();
    // A negative start moves to 0 without shortening `count`: Mid(-2, 3) of "hello" is "hel".
    if (first < 0) first = 0;
    if (count < 0) count = 0;
    if (first >= len) return CString();
    // Subtracting instead of adding `first` and `count` avoids overflow with a huge count. Mid(3,
    // 10) of "hello" gives "lo".
    if (count > len - first) count = len - first;
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
    const int len = GetLength();
    if (count < 0) count = 0;
    // Keeps the start index passed to Mid from going below 0.
    if (count > len) count = len;
    return Mid(len - count, count);
}

int CString::Find(wchar_t ch, int start) const {
    if (start < 0) start = 0;
    if (start >= GetLength()) return -1;
    const size_t pos = m_s.find(ch, static_cast<size_t>(start));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(const wchar_t* sub, int start) const {
    if (!sub) return -1;
    if (start < 0) start = 0;
    // A start equal to the length is allowed here, unlike in the character search, so an empty
    // `sub` is found at the very end.
    if (start > GetLength()) return -1;
    const size_t pos = m_s.find(sub, static_cast<size_t>(start));
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(wchar_t ch) const {
    const size_t pos = m_s.rfind(ch);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(const wchar_t* chars) const {
    if (!chars) return -1;
    const size_t pos = m_s.find_first_of(chars);
    return pos == std::wstring::npos ? -1 : static_cast<int>(pos);
}

int CString::Replace(wchar_t oldCh, wchar_t newCh) {
    int n = 0;
    for (wchar_t& c : m_s) {
        if (c == oldCh) {
            c = newCh;
            ++n;
        }
    }
    return n;
}

int CString::Replace(const wchar_t* oldText, const wchar_t* newText) {
    // An empty search text would match at the same place forever.
    if (!oldText || !*oldText) return 0;
    const std::wstring_view from(oldText);
    const std::wstring_view to(newText ? newText : L"");
    std::wstring out;
    int n = 0;
    size_t i = 0;
    for (;;) {
        const size_t pos = m_s.find(from.data(), i, from.size());
        if (pos == std::wstring::npos) break;
        // Copies the stretch between matches, then the replacement. The search goes on in the
        // unchanged source, so inserted text is never searched again: replacing "aa" by "b" in
        // "aaa" gives "ba" and returns 1.
        out.append(m_s, i, pos - i);
        out.append(to);
        i = pos + from.size();
        ++n;
    }
    // Storing the result last means both arguments may point into this string. Without a match the
    // string is left untouched.
    if (n) {
        out.append(m_s, i, std::wstring::npos);
        m_s = std::move(out);
    }
    return n;
}

int CString::Remove(wchar_t ch) {
    const size_t before = m_s.size();
    // std::remove only moves the kept characters forward; erase then drops the leftover tail.
    m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
    return static_cast<int>(before - m_s.size());
}

// The temporary string lives until the call returns, so the pointer stays valid throughout.
int CString::Insert(int index, wchar_t ch) { return Insert(index, std::wstring(1, ch).c_str()); }

// Clamps the index to the ends and returns the new length; a null `s` inserts nothing.
int CString::Insert(int index, const wchar_t* s) {
    if (index < 0) index = 0;
    if (index > GetLength()) index = GetLength();
    if (s) m_s.insert(static_cast<size_t>(index), s);
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index < 0) index = 0;
    // The index test matters because erase throws for a position past the end. A count that
    // reaches too far is cut by erase itself.
    if (count > 0 && index < GetLength()) m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::MakeUpper() {
    // Maps one element to one element, so the length never changes.
    for (wchar_t& c : m_s) c = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), CaseLocale()));
    return *this;
}

CString& CString::MakeLower() {
    for (wchar_t& c : m_s) c = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), CaseLocale()));
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(m_s.begin(), m_s.end());
    return *this;
}

namespace {
// Uses the case-mapping locale, so the result does not depend on setlocale().
bool IsSpace(wchar_t c) { return iswspace_l(static_cast<wint_t>(c), CaseLocale()) != 0; }
}  // namespace

// Trimming the right end first leaves fewer characters for TrimLeft to shift.
CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft() {
    size_t i = 0;
    while (i < m_s.size() && IsSpace(m_s[i])) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    size_t n = m_s.size();
    while (n > 0 && IsSpace(m_s[n - 1])) --n;
    // `n` never exceeds the current size, so this only shortens.
    m_s.resize(n);
    return *this;
}

CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }

CString& CString::TrimLeft(wchar_t ch) {
    size_t i = 0;
    while (i < m_s.size() && m_s[i] == ch) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight(wchar_t ch) {
    size_t n = m_s.size();
    while (n > 0 && m_s[n - 1] == ch) --n;
    m_s.resize(n);
    return *this;
}

// Formatting goes into a separate string first: the format or an argument
// may point into this one.
void CString::FormatV(const wchar_t* format, va_list args) {
    std::wstring text;
    va_list copy;
    // Formatting consumes the copy, so the caller's `args` keeps its position and the caller still
    // has to end it.
    va_copy(copy, args);
    FormatInto(text, format, copy);
    va_end(copy);
    m_s = std::move(text);
}

void CString::AppendFormatV(const wchar_t* format, va_list args) {
    std::wstring text;
    va_list copy;
    va_copy(copy, args);
    FormatInto(text, format, copy);
    va_end(copy);
    // Appended only once formatting is done, because growing the string earlier could move text
    // that an argument points to.
    m_s += text;
}

// The variadic end of the Format and AppendFormat templates, which first turn string objects into
// plain pointers with FormatArg.
void CString::AppendFormatC(const wchar_t* format, ...) {
    std::wstring text;
    va_list ap;
    va_start(ap, format);
    FormatInto(text, format, ap);
    va_end(ap);
    m_s += text;
}

// Owns the converted text, so a pointer taken from a temporary is valid only until the end of that
// full expression. Null gives an empty string.
CW2A::CW2A(const wchar_t* s) : m_s(s ? afx::WideToUtf8(s) : std::string()) {}

// The same ownership and null rules apply in this direction.
CA2W::CA2W(const char* s) : m_s(s ? afx::Utf8ToWide(s) : std::wstring()) {}
