#pragma once
// The one UTF-8 codec of the tree: UTF-8 <-> UTF-32 in wchar_t (one code
// point per wchar_t on Linux). Decoding is strict: overlong forms, encoded
// surrogates, values past U+10FFFF, stray continuation bytes and cut
// sequences each give one U+FFFD for their first byte and decoding resumes
// at the next byte. Encoding writes U+FFFD for surrogates and values past
// U+10FFFF. No dependencies; thread-safe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ktutf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the sequence at `s[i]` into `*cp` and returns its length in bytes
// (1 and U+FFFD for a malformed one). `i` must be inside `s`.
size_t Decode(std::string_view s, size_t i, char32_t* cp);
// Whether the whole text is well-formed UTF-8.
bool IsValid(std::string_view s);

// Appends the UTF-8 form of `cp`.
void Append(std::string& out, char32_t cp);

std::wstring ToWide(std::string_view utf8);
std::string FromWide(std::wstring_view wide);

}  // namespace ktutf8
