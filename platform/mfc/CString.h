#pragma once
// A wide, value-semantics string with the shape of the class library's
// CString. Text is wchar_t (one code point per element on Linux). "ANSI"
// text, as read from and written to files, is UTF-8.
//
// Format uses the C numeric locale whatever the process locale is, so "%f"
// always writes a '.'. As in the system's runtime, "%s" and "%c" take wide
// arguments; "%hs"/"%S" and "%hc"/"%C" take narrow (UTF-8) ones. CString and
// std::wstring arguments may be passed to "%s" directly.

#include "WinTypes.h"

#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>

class CString;

namespace afx {
// Arguments of CString::Format, adjusted for a C variable argument list.
template <class T>
inline T FormatArg(T v) {
    static_assert(std::is_trivially_copyable_v<T>, "CString::Format takes numbers, characters and strings only");
    return v;
}
inline const wchar_t* FormatArg(const std::wstring& s) { return s.c_str(); }
inline const char* FormatArg(const std::string& s) { return s.c_str(); }
inline const wchar_t* FormatArg(const CString& s);
}  // namespace afx

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(const wchar_t* s) : m_s(s ? s : L"") {}  // NOLINT: implicit, as in the library
    CString(const wchar_t* s, int length) : m_s(s ? std::wstring(s, static_cast<size_t>(length > 0 ? length : 0)) : L"") {}
    explicit CString(wchar_t ch, int repeat = 1) : m_s(static_cast<size_t>(repeat > 0 ? repeat : 0), ch) {}
    CString(const std::wstring& s) : m_s(s) {}  // NOLINT
    CString(std::wstring&& s) : m_s(std::move(s)) {}  // NOLINT
    // From "ANSI" (UTF-8) text.
    CString(const char* ansi);  // NOLINT
    CString(const std::string& ansi) : CString(ansi.c_str()) {}  // NOLINT

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const wchar_t* s) {
        m_s = s ? s : L"";
        return *this;
    }
    CString& operator=(wchar_t ch) {
        m_s.assign(1, ch);
        return *this;
    }
    CString& operator=(const char* ansi) { return *this = CString(ansi); }

    // ---- access ----
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    wchar_t GetAt(int i) const { return m_s.at(static_cast<size_t>(i)); }
    void SetAt(int i, wchar_t ch) { m_s.at(static_cast<size_t>(i)) = ch; }
    wchar_t operator[](int i) const { return GetAt(i); }
    const wchar_t* GetString() const { return m_s.c_str(); }
    operator const wchar_t*() const { return m_s.c_str(); }  // NOLINT: implicit, as in the library
    const std::wstring& str() const { return m_s; }

    // A writable buffer of at least `minLength` characters (plus the
    // terminator); ReleaseBuffer fixes the length afterwards (-1 = up to the
    // first NUL).
    wchar_t* GetBuffer(int minLength = 0);
    wchar_t* GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);

    // ---- "ANSI" (UTF-8) ----
    std::string ToAnsi() const;
    static CString FromAnsi(std::string_view ansi);

    // ---- concatenation ----
    CString& operator+=(const CString& s) {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const wchar_t* s) {
        if (s) m_s += s;
        return *this;
    }
    CString& operator+=(wchar_t ch) {
        m_s += ch;
        return *this;
    }
    void Append(const wchar_t* s) { *this += s; }
    void AppendChar(wchar_t ch) { m_s += ch; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const wchar_t* b) { return CString(a.m_s + (b ? b : L"")); }
    friend CString operator+(const wchar_t* a, const CString& b) { return CString((a ? a : L"") + b.m_s); }
    friend CString operator+(const CString& a, wchar_t b) { return CString(a.m_s + b); }
    friend CString operator+(wchar_t a, const CString& b) { return CString(a + b.m_s); }

    // ---- comparison ----
    // Code-unit order: < 0, 0 or > 0.
    int Compare(const wchar_t* s) const;
    // Compares after Unicode simple case folding of both sides.
    int CompareNoCase(const wchar_t* s) const;

    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
    friend bool operator!=(const wchar_t* a, const CString& b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }
    friend bool operator>(const CString& a, const CString& b) { return a.m_s > b.m_s; }
    friend bool operator<=(const CString& a, const CString& b) { return a.m_s <= b.m_s; }
    friend bool operator>=(const CString& a, const CString& b) { return a.m_s >= b.m_s; }

    // ---- parts ----
    // Out-of-range arguments are clamped, as the library does.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;

    // ---- search and replace ----
    // Index of the first match at or after `start`, or -1.
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* sub, int start = 0) const;
    // Index of the last occurrence of `ch`, or -1.
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* chars) const;
    // Replaces every non-overlapping occurrence, left to right; returns the
    // number replaced. An empty `oldText` replaces nothing.
    int Replace(wchar_t oldCh, wchar_t newCh);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int Remove(wchar_t ch);
    int Insert(int index, wchar_t ch);
    int Insert(int index, const wchar_t* s);
    int Delete(int index, int count = 1);

    // ---- case and white space ----
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim(wchar_t ch);
    CString& TrimLeft(wchar_t ch);
    CString& TrimRight(wchar_t ch);

    // ---- formatting ----
    template <class... Args>
    void Format(const wchar_t* format, const Args&... args) {
        // Built aside: the format or an argument may point into this string.
        CString text;
        text.AppendFormatC(format, afx::FormatArg(args)...);
        m_s = std::move(text.m_s);
    }
    template <class... Args>
    void AppendFormat(const wchar_t* format, const Args&... args) {
        AppendFormatC(format, afx::FormatArg(args)...);
    }
    void FormatV(const wchar_t* format, va_list args);
    void AppendFormatV(const wchar_t* format, va_list args);

private:
    void AppendFormatC(const wchar_t* format, ...);

    std::wstring m_s;
};

inline const wchar_t* afx::FormatArg(const CString& s) { return s.GetString(); }

// Conversions for calls that want the other width, in the shape of the
// library's conversion classes: CW2A(wide) gives UTF-8, CA2W(utf8) gives wide.
class CW2A {
public:
    explicit CW2A(const wchar_t* s);
    operator const char*() const { return m_s.c_str(); }  // NOLINT
    const std::string& str() const { return m_s; }

private:
    std::string m_s;
};
class CA2W {
public:
    explicit CA2W(const char* s);
    operator const wchar_t*() const { return m_s.c_str(); }  // NOLINT
    const std::wstring& str() const { return m_s; }

private:
    std::wstring m_s;
};
