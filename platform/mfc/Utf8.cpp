/*
 * Forwards both conversions to ktutf8, which does the actual work.
 */
#include "Utf8.h"
#include "utf8/Utf8.h"

namespace afx {

std::wstring Utf8ToWide(std::string_view s) { return ktutf8::ToWide(s); }

std::string WideToUtf8(std::wstring_view w) { return ktutf8::FromWide(w); }

}  // namespace afx
