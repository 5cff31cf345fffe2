/*
 * Checks the arguments and version, then hands out tokens from an atomic counter that starts at 1;
 * shutdown does nothing, since no state is kept per token.
 */
#include "gdiplus/GdiplusStartup.h"

#include <atomic>

namespace Gdiplus {

namespace {
std::atomic<ULONG_PTR> g_nextToken{1};
}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    if (!token || !input) return InvalidParameter;
    if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
    if (output) *output = GdiplusStartupOutput{};
    *token = g_nextToken++;
    return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

}  // namespace Gdiplus
