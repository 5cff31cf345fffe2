#pragma once
// Wide text (UTF-32 wchar_t here) to and from UTF-8, for file names handed
// to the C library and FFmpeg.

#include <string>

// Characters that are not Unicode scalar values become U+FFFD.
std::string WideToUtf8(const std::wstring& text);
// Invalid bytes become U+FFFD.
std::wstring Utf8ToWide(const std::string& text);
