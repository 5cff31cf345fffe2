#pragma once
// Colour adjustments applied when an image is drawn: a 5 x 5 colour matrix
// (for example an alpha factor in m[3][3]).

#include "gdiplus/Color.h"
#include "gdiplus/GdiplusTypes.h"

#include <cstdint>

namespace Gdiplus {

class ImageAttributes {
public:
    ImageAttributes() = default;

    ImageAttributes* Clone() const { return new ImageAttributes(*this); }
    Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    // Accepted for source compatibility; drawing always pads edges.
    Status SetWrapMode(WrapMode mode, const Color& color = Color(), BOOL clamp = FALSE);
    Status GetLastStatus() const { return Ok; }

    bool hasMatrix() const { return m_hasMatrix; }
    const ColorMatrix& matrix() const { return m_matrix; }
    // The matrix only scales alpha: returns the factor through `alpha`.
    bool alphaOnly(double* alpha) const;
    // Applies the matrix to one premultiplied pixel.
    uint32_t apply(uint32_t premultiplied) const;

private:
    bool m_hasMatrix = false;
    ColorMatrix m_matrix{};
};

}  // namespace Gdiplus
