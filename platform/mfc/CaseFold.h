#pragma once
// Unicode simple case folding (one code point to one code point), used for
// case-insensitive comparison of names: device, codec and format names.

namespace afx {

// The simple case fold of a code point; code points without one are returned
// unchanged.
char32_t SimpleCaseFold(char32_t c);

}  // namespace afx
