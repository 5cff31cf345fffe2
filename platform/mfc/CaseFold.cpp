/*
 * Folds ASCII by arithmetic and other code points by binary search in a constant table of runs.
 */
#include "CaseFold.h"

#include <algorithm>
#include <iterator>

namespace afx {
namespace {

// The table must be sorted by first, because the search inspects a single run. With stride 2, code
// points at odd offsets from first stay unchanged.
struct FoldRun {
    char32_t first;
    char32_t last;
    int delta;
    int stride;
};

constexpr FoldRun kRuns[] = {
#include "CaseFoldTable.inc"
};

}  // namespace

char32_t SimpleCaseFold(char32_t c) {
    if (c < 0x41) return c;
    if (c <= 0x7F) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    // Last run starting at or before c.
    auto it = std::upper_bound(std::begin(kRuns), std::end(kRuns), c,
                               [](char32_t v, const FoldRun& r) { return v < r.first; });
    if (it == std::begin(kRuns)) return c;
    const FoldRun& r = *std::prev(it);
    if (c > r.last || (c - r.first) % r.stride != 0) return c;
    return static_cast<char32_t>(static_cast<int>(c) + r.delta);
}

}  // namespace afx
