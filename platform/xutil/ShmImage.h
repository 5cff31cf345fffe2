#pragma once
// A ZPixmap XImage whose pixels live in a MIT-SHM segment shared with the
// server when the extension works, else in ordinary memory. Put() and Get()
// use XShmPutImage/XShmGetImage or their plain counterparts accordingly.
//
// Put() waits for the server to finish reading before it returns (the
// pixels may be overwritten right after), so what was put is on the screen
// when it returns.

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

namespace ktx11 {

class ShmImage {
public:
    // `useShm` false forces ordinary memory. Check valid() afterwards.
    ShmImage(Display* display, Visual* visual, int depth, int width, int height, bool useShm);
    ~ShmImage();
    ShmImage(const ShmImage&) = delete;
    ShmImage& operator=(const ShmImage&) = delete;

    bool valid() const { return m_image != nullptr; }
    bool shared() const { return m_shared; }
    int width() const { return m_image->width; }
    int height() const { return m_image->height; }
    int stride() const { return m_image->bytes_per_line; }
    int bitsPerPixel() const { return m_image->bits_per_pixel; }
    uint8_t* data() const { return reinterpret_cast<uint8_t*>(m_image->data); }
    XImage* image() const { return m_image; }

    // Fills (x, y, w, h) of the image from premultiplied ARGB32 pixels
    // (cairo's layout) whose row 0, column 0 is the image's (x, y).
    void FromArgb(const uint8_t* src, int srcStride, int x, int y, int w, int h);
    // Writes the whole image as opaque ARGB32 pixels.
    void ToArgb(uint8_t* dst, int dstStride) const;

    // Copies (x, y, w, h) of the image to `drawable` at (dx, dy) and flushes.
    void Put(Drawable drawable, GC gc, int x, int y, int dx, int dy, int w, int h);
    // Reads the image's size from `drawable` at (x, y). False on failure.
    bool Get(Drawable drawable, int x, int y);

    // Whether MIT-SHM can be used with `display` at all (extension present
    // and the server on this machine).
    static bool Available(Display* display);

private:
    bool AttachShared(Visual* visual, int depth, int width, int height);
    // 32-bit pixels laid out as ARGB32 in host order (the usual TrueColor).
    bool NativeLayout() const;

    Display* m_display;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_shm = {};
    bool m_shared = false;
};

}  // namespace ktx11
