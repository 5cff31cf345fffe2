#pragma once
#include <cstdint>

namespace kte {

// Packed BGR0 to planar 4:2:0 YUV (BT.601), without scaling: the common case
// of every screen recording, where a general-purpose scaler spends as much
// time as the encoder. Full range for JPEG-style pictures, else studio range.
// Width and height must be even.
class ColorConvert {
public:
    static void Bgr0ToYuv420(const uint8_t* src, int srcStride, int width, int height, uint8_t* const dst[3], const int dstStride[3],
                             bool fullRange);
};

}  // namespace kte
