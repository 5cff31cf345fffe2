/*
 * Turns packed 4-byte pixels into separate Y, U and V planes, two rows at a time: each pair of
 * rows gives two rows of Y and one row each of U and V. The entry point picks one of two
 * coefficient sets at run time; the template then makes that set a compile-time constant inside
 * the loops.
 */
#include "ColorConvert.h"

namespace kte {

namespace {

// Fixed-point coefficients (x256) for Y, U and V from R, G, B.
struct Coefficients {
    int yr, yg, yb, yOffset;
    int ur, ug, ub, vr, vg, vb;
};
// The Y weights sum to 256, so white gives (256 * 255 + 128) >> 8 = 255. Each U and V triple sums
// to 0, so any grey lands on 128.
constexpr Coefficients kFull{77, 150, 29, 0, -43, -85, 128, 128, -107, -21};
// Here the Y weights sum to 220: white gives 219 + 16 = 235 and black gives 16.
constexpr Coefficients kStudio{66, 129, 25, 16, -38, -74, 112, 112, -94, -18};

template <const Coefficients& C>
void Convert(const uint8_t* src, int srcStride, int width, int height, uint8_t* const dst[3], const int dstStride[3]) {
    for (int y = 0; y < height; y += 2) {
        const uint8_t* r0 = src + static_cast<long>(y) * srcStride;
        // The second row is read and written without a check, which is why the height must be
        // even.
        const uint8_t* r1 = r0 + srcStride;
        uint8_t* y0 = dst[0] + static_cast<long>(y) * dstStride[0];
        uint8_t* y1 = y0 + dstStride[0];
        uint8_t* u = dst[1] + static_cast<long>(y / 2) * dstStride[1];
        uint8_t* v = dst[2] + static_cast<long>(y / 2) * dstStride[2];
        for (int x = 0; x < width; ++x) {
            const int b0 = r0[4 * x], g0 = r0[4 * x + 1], rr0 = r0[4 * x + 2];
            const int b1 = r1[4 * x], g1 = r1[4 * x + 1], rr1 = r1[4 * x + 2];
            y0[x] = static_cast<uint8_t>(((C.yr * rr0 + C.yg * g0 + C.yb * b0 + 128) >> 8) + C.yOffset);
            y1[x] = static_cast<uint8_t>(((C.yr * rr1 + C.yg * g1 + C.yb * b1 + 128) >> 8) + C.yOffset);
        }
        for (int x = 0; x < width / 2; ++x) {
            const uint8_t* a = r0 + 8 * x;
            const uint8_t* b = r1 + 8 * x;
            // Sums of the 2x2 block, so the coefficients are applied once.
            const int sb = a[0] + a[4] + b[0] + b[4];
            const int sg = a[1] + a[5] + b[1] + b[5];
            const int sr = a[2] + a[6] + b[2] + b[6];
            // Full-range chroma of pure red or blue rounds to 256: clamp.
            const int cu = ((C.ur * sr + C.ug * sg + C.ub * sb + 512) >> 10) + 128;
            const int cv = ((C.vr * sr + C.vg * sg + C.vb * sb + 512) >> 10) + 128;
            // The shift by 10 removes the x256 scale and the factor 4 of the block sum. Pure blue
            // at full range: (128 * 1020 + 512) >> 10 = 128, plus 128 is 256, which the cast would
            // wrap to 0. The lowest result is 1, so no lower clamp is needed.
            u[x] = static_cast<uint8_t>(cu < 255 ? cu : 255);
            v[x] = static_cast<uint8_t>(cv < 255 ? cv : 255);
        }
    }
}

}  // namespace

void ColorConvert::Bgr0ToYuv420(const uint8_t* src, int srcStride, int width, int height, uint8_t* const dst[3],
                                const int dstStride[3], bool fullRange) {
    if (fullRange)
        Convert<kFull>(src, srcStride, width, height, dst, dstStride);
    else
        Convert<kStudio>(src, srcStride, width, height, dst, dstStride);
}

}  // namespace kte
