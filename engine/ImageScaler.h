#pragma once
#include "ffmpeg/FfmpegPtr.h"
#include "KtCaptureEngine.h"

namespace kte {

// Scales pictures with libswscale, keeping its context between calls of the
// same geometry. Used by one thread.
class ImageScaler {
public:
    // The largest size with the source's aspect ratio that fits into max.
    static void FitSize(int srcW, int srcH, int maxW, int maxH, int& w, int& h);

    bool Scale(const uint8_t* const src[], const int srcStride[], int srcW, int srcH, AVPixelFormat srcFmt, uint8_t* const dst[],
               const int dstStride[], int dstW, int dstH, AVPixelFormat dstFmt);
    // A frame of any format into an image fitted into maxW x maxH.
    bool ToImage(const AVFrame* frame, int maxW, int maxH, KtImage& out);

private:
    SwsPtr m_sws;
};

}  // namespace kte
