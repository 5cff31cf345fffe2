/*
 * Converts between wide text and UTF-8 by forwarding to ktutf8.
 */
#include "WideString.h"
#include "utf8/Utf8.h"

std::string WideToUtf8(const std::wstring& text) { return ktutf8::FromWide(text); }

std::wstring Utf8ToWide(const std::string& text) { return ktutf8::ToWide(text); }
