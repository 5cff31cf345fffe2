#pragma once
// "capVE.dat": the video effect record, 28 bytes, 7 signed 32-bit
// little-endian values, no header. Written by the video effect dialog on OK,
// read by that dialog when it opens and by the main window before each start.

#include <cstdint>

#include "mfc/CString.h"

struct tagKtVideoEffect {
    int32_t enabled;     // 0, 1
    int32_t lightness;   // 0..255
    int32_t saturation;  // 0..255, 255 = unchanged
    int32_t contrast;    // 0..255
    int32_t darkness;    // 0..255
    int32_t greyscale;   // 0, 1
    int32_t invert;      // 0, 1
};
static_assert(sizeof(tagKtVideoEffect) == 28, "capVE.dat is 28 bytes");

class CKtVideoEffectFile {
public:
    // All 0, saturation 255.
    static tagKtVideoEffect Defaults();
    // Program folder + "capVE.dat".
    static CString Path();
    // Missing or unreadable file: false, `rec` untouched. Otherwise `rec`
    // becomes the defaults overlaid with the bytes the file has, clamped.
    static bool Read(const CString& path, tagKtVideoEffect& rec);
    static bool Write(const CString& path, const tagKtVideoEffect& rec);
};
