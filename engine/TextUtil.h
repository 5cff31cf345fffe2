#pragma once
#include <string>

namespace kte {

// UTF-8 <-> wide text (wchar_t holds one code point on Linux).
std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// Equality ignoring the case of letters (simple per-character lowering).
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);
bool EqualsNoCase(const std::string& a, const std::string& b);

// Formats a frame rate the way the lists show it: "30", "29.97", "7.5".
std::string FormatRate(double fps);

}  // namespace kte
