#pragma once
// Conversions between premultiplied cairo pixels and straight-alpha colours
// (internal).

#include <cstdint>

namespace gdipluspx {

// Premultiplied 0xAARRGGBB to straight alpha.
inline uint32_t Unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto ch = [&](int shift) { return ((((p >> shift) & 0xFF) * 255 + a / 2) / a) & 0xFF; };
    return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

// Straight alpha 0xAARRGGBB to premultiplied.
inline uint32_t Premultiply(uint32_t c) {
    uint32_t a = c >> 24;
    if (a == 255) return c;
    if (a == 0) return 0;
    auto ch = [&](int shift) { return (((c >> shift) & 0xFF) * a + 127) / 255; };
    return (a << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

}  // namespace gdipluspx
