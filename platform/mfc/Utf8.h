#pragma once
// UTF-8 <-> wide text. UTF-8 is the "ANSI" code page of the layer: text
// files hold UTF-8 bytes where the system's own files held ANSI.

#include <string>
#include <string_view>

namespace afx {

// Malformed or truncated sequences become U+FFFD, one per bad byte.
std::wstring Utf8ToWide(std::string_view utf8);
// Surrogate code units and values beyond U+10FFFF become U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

}  // namespace afx
