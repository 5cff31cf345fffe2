/*
 * Stores a colour matrix and applies it to pixels one at a time. alphaOnly recognises a matrix
 * that amounts to a plain opacity factor, and apply handles the general case; neither looks at
 * m_hasMatrix, so callers check hasMatrix first.
 */
#include "gdiplus/ImageAttributes.h"

#include "gdiplus/PixelConvert.h"

#include <algorithm>
#include <cmath>

namespace Gdiplus {

Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags, ColorAdjustType) {
    if (!matrix) return InvalidParameter;
    m_matrix = *matrix;
    m_hasMatrix = true;
    return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType) {
    m_hasMatrix = false;
    return Ok;
}

Status ImageAttributes::SetWrapMode(WrapMode, const Color&, BOOL) { return Ok; }

// Compares all entries but m[3][3] with the identity, within 1e-6. On false, *alpha is left
// unwritten; on true it is clamped, so 1.5 comes back as 1.
bool ImageAttributes::alphaOnly(double* alpha) const {
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            if (r == 3 && c == 3) continue;
            double want = (r == c) ? 1.0 : 0.0;
            if (std::fabs(m_matrix.m[r][c] - want) > 1e-6) return false;
        }
    *alpha = std::clamp(double(m_matrix.m[3][3]), 0.0, 1.0);
    return true;
}

uint32_t ImageAttributes::apply(uint32_t p) const {
    uint32_t c = gdipluspx::Unpremultiply(p);
    double in[5] = {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, (c >> 24) / 255.0,
                    1.0};
    uint32_t out[4];
    for (int k = 0; k < 4; ++k) {
        double v = 0;
        // The colour is a row vector (R, G, B, A, 1), so row 4 holds offsets: with an otherwise
        // identity matrix, m[4][0] = 0.2 raises red by 51 of 255. The matrix works on straight
        // colour, hence the conversions around it.
        for (int r = 0; r < 5; ++r) v += in[r] * m_matrix.m[r][k];
        out[k] = static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    }
    return gdipluspx::Premultiply((out[3] << 24) | (out[0] << 16) | (out[1] << 8) | out[2]);
}

}  // namespace Gdiplus
