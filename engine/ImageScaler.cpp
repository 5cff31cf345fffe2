/*
 * Computes fitted picture sizes and converts pictures between sizes and pixel formats with
 * libswscale. ToImage fits a frame into a limit, sizes the output to match and passes it through
 * Scale, which keeps one context for reuse.
 */
#include "ImageScaler.h"

#include <algorithm>

namespace kte {

void ImageScaler::FitSize(int srcW, int srcH, int maxW, int maxH, int& w, int& h) {
    w = h = 0;
    if (srcW <= 0 || srcH <= 0 || maxW <= 0 || maxH <= 0) return;
    // Compares the aspect ratios by cross-multiplying. 1920x1080 into 222x40: 239760 > 76800, so
    // the height limits and the result is 71x40.
    if (static_cast<int64_t>(maxW) * srcH <= static_cast<int64_t>(maxH) * srcW) {
        w = maxW;
        h = static_cast<int>(static_cast<int64_t>(maxW) * srcH / srcW);
    } else {
        h = maxH;
        w = static_cast<int>(static_cast<int64_t>(maxH) * srcW / srcH);
    }
    // Very long or narrow pictures could round down to 0 pixels.
    w = std::max(1, w);
    h = std::max(1, h);
}

bool ImageScaler::Scale(const uint8_t* const src[], const int srcStride[], int srcW, int srcH, AVPixelFormat srcFmt,
                        uint8_t* const dst[], const int dstStride[], int dstW, int dstH, AVPixelFormat dstFmt) {
    // At equal size only the format changes, so no interpolation is needed.
    const int flags = (srcW == dstW && srcH == dstH) ? SWS_POINT : SWS_BILINEAR;
    // sws_getCachedContext takes over the old context and either returns it or frees it, hence
    // release() before the call.
    m_sws.reset(sws_getCachedContext(m_sws.release(), srcW, srcH, srcFmt, dstW, dstH, dstFmt, flags, nullptr, nullptr, nullptr));
    if (!m_sws) return false;
    sws_scale(m_sws.get(), src, srcStride, 0, srcH, dst, dstStride);
    return true;
}

bool ImageScaler::ToImage(const AVFrame* frame, int maxW, int maxH, KtImage& out) {
    int w, h;
    FitSize(frame->width, frame->height, maxW, maxH, w, h);
    // FitSize leaves 0 when a source or limit size is not positive.
    if (w <= 0) return false;
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * h);
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out.pixels.data())};
    int dstStride[4] = {w * 4};
    if (!Scale(frame->data, frame->linesize, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), dst,
               dstStride, w, h, AV_PIX_FMT_BGRA))
        return false;
    // Forces alpha to opaque, whatever the source format supplied.
    for (auto& p : out.pixels) p |= 0xFF000000u;
    return true;
}

}  // namespace kte
