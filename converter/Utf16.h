#pragma once
// UTF-16 code units (the status file's text) to and from wide text.

#include <string>
#include <string_view>

// Unpaired surrogates become U+FFFD.
std::wstring Utf16ToWide(std::u16string_view text);
std::u16string WideToUtf16(std::wstring_view text);
