#pragma once
#include "ffmpeg/FfmpegPtr.h"
#include "KtCaptureEngine.h"

namespace kte {

// Scales pictures with libswscale, keeping its context between calls of the
// same geometry. Used by one thread.
class ImageScaler {
public:
    // Bytes a source picture must stay readable past its last pixel. The
    // SIMD row readers of libswscale load 16 bytes at a time and run past the
    // end of a row (3-byte pixels are read in 12-byte steps), so a buffer that
    // ends exactly at a page boundary faults on its last row. FFmpeg pads the
    // frames it allocates by the same amount.
    static constexpr size_t kInputPadding = AV_INPUT_BUFFER_PADDING_SIZE;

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
