/*
 * Holds an XImage whose pixels live in memory shared with the X server or, when that cannot be
 * had, on the heap. The constructor tries AttachShared first and falls back by itself; m_shared
 * then decides how Put, Get and the destructor treat the pixels. FromArgb and ToArgb convert
 * between ARGB rows and the image's own format, copying 32-bit words when NativeLayout allows and
 * going through Channel pixel by pixel otherwise.
 */
#include "xutil/ShmImage.h"

#include "xutil/X11ErrorTrap.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace ktx11 {

bool ShmImage::Available(Display* display) {
    if (!XShmQueryExtension(display)) return false;
    // A server on another machine cannot see our segments: only local
    // connections qualify.
    const char* name = DisplayString(display);
    // ":0" and names with a socket path qualify; "localhost:10.0", as a forwarded connection has,
    // passes none of the three tests.
    return name && (name[0] == ':' || std::string_view(name).rfind("unix:", 0) == 0 ||
                    std::string_view(name).find("/") != std::string_view::npos);
}

// Sizes below 1 become 1, so an empty request still gives an image. If the heap path fails too,
// m_image stays null.
ShmImage::ShmImage(Display* display, Visual* visual, int depth, int width, int height, bool useShm)
    : m_display(display) {
    if (width <= 0) width = 1;
    if (height <= 0) height = 1;
    if (useShm && AttachShared(visual, depth, width, height)) return;
    m_image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                           static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!m_image) return;
    // XDestroyImage releases the pixels with free, so they must come from the malloc family.
    // Zeroed memory gives a defined picture before the first drawing.
    m_image->data = static_cast<char*>(std::calloc(static_cast<size_t>(m_image->bytes_per_line), height));
    if (!m_image->data) {
        XDestroyImage(m_image);
        m_image = nullptr;
    }
}

// Each failure undoes the steps taken so far and returns false, leaving m_image null for the
// constructor's heap path.
bool ShmImage::AttachShared(Visual* visual, int depth, int width, int height) {
    // Created without pixels, because the segment's size depends on the bytes_per_line that Xlib
    // works out here.
    XImage* img = XShmCreateImage(m_display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &m_shm,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!img) return false;
    size_t size = static_cast<size_t>(img->bytes_per_line) * static_cast<size_t>(height);
    m_shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (m_shm.shmid < 0) {
        XDestroyImage(img);
        return false;
    }
    void* addr = shmat(m_shm.shmid, nullptr, 0);
    if (addr == reinterpret_cast<void*>(-1)) {
        shmctl(m_shm.shmid, IPC_RMID, nullptr);
        XDestroyImage(img);
        return false;
    }
    m_shm.shmaddr = img->data = static_cast<char*>(addr);
    // The server writes into the segment when Get reads the screen.
    m_shm.readOnly = False;
    bool attached;
    {
        // A true result from XShmAttach only means that the request was sent; a refusal by the
        // server arrives later as an X error. The outcome must be known before the segment is
        // marked for removal below.
        X11ErrorTrap trap(m_display);
        attached = XShmAttach(m_display, &m_shm) && !trap.Failed();
    }
    // Once the server holds it (or failed to), the segment goes away with
    // its last user, also when we crash.
    shmctl(m_shm.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(addr);
        // XDestroyImage would otherwise call free on memory that came from shmat.
        img->data = nullptr;
        XDestroyImage(img);
        m_shm = {};
        return false;
    }
    m_image = img;
    m_shared = true;
    return true;
}

ShmImage::~ShmImage() {
    if (!m_image) return;
    if (m_shared) {
        // The server lets go first, and the sync makes sure it has done so before our own mapping
        // ends.
        XShmDetach(m_display, &m_shm);
        XSync(m_display, False);
        shmdt(m_shm.shmaddr);
        m_image->data = nullptr;
    }
    XDestroyImage(m_image);  // frees heap pixels too
}

// True when a pixel, read as a host uint32_t, has red, green and blue just where ARGB32 has them.
// The top byte is not checked, which is why ToArgb sets it.
bool ShmImage::NativeLayout() const {
    const uint32_t probe = 1;
    bool hostLsb = *reinterpret_cast<const uint8_t*>(&probe) == 1;
    bool imageLsb = m_image->byte_order == LSBFirst;
    return m_image->bits_per_pixel == 32 && hostLsb == imageLsb && m_image->red_mask == 0xFF0000 &&
           m_image->green_mask == 0xFF00 && m_image->blue_mask == 0xFF;
}

namespace {
// Position and width of a colour mask, for the generic conversions.
struct Channel {
    int shift = 0;
    int bits = 0;
    // Counts the zeros below the mask, then its ones: 0xF800 gives shift 11 and bits 5. A zero
    // mask leaves both at 0.
    explicit Channel(unsigned long mask) {
        if (!mask) return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    // Fits an 8-bit value to the channel's width: with shift 11 and 5 bits, 255 becomes 31 << 11 =
    // 0xF800. Wider channels get zeros in their extra low bits.
    unsigned long Encode(uint32_t v8) const {
        return bits >= 8 ? static_cast<unsigned long>(v8) << (shift + bits - 8) : (v8 >> (8 - bits)) << shift;
    }
    uint32_t Decode(unsigned long pixel) const {
        // An empty mask would make the division below divide by zero.
        if (!bits) return 0;
        unsigned long v = (pixel >> shift) & ((1ul << bits) - 1);
        // Narrow channels are stretched so that their maximum gives 255: with 5 bits, 31 becomes
        // 255 and 16 becomes 131. Wider ones drop their low bits.
        return bits >= 8 ? static_cast<uint32_t>(v >> (bits - 8))
                         : static_cast<uint32_t>(v * 255 / ((1ul << bits) - 1));
    }
};
}  // namespace

// Writes a w x h block at (x, y) of the image; src points at the block's own first pixel. Nothing
// is clipped, so the caller must keep the block inside the image.
void ShmImage::FromArgb(const uint8_t* src, int srcStride, int x, int y, int w, int h) {
    if (NativeLayout()) {
        for (int row = 0; row < h; ++row)
            std::memcpy(data() + (y + row) * stride() + x * 4, src + row * srcStride, static_cast<size_t>(w) * 4);
        return;
    }
    Channel r(m_image->red_mask), g(m_image->green_mask), b(m_image->blue_mask);
    for (int row = 0; row < h; ++row) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src + row * srcStride);
        for (int col = 0; col < w; ++col) {
            uint32_t p = s[col];
            XPutPixel(m_image, x + col, y + row,
                      r.Encode((p >> 16) & 0xFF) | g.Encode((p >> 8) & 0xFF) | b.Encode(p & 0xFF));
        }
    }
}

// Converts the whole image, so dst needs room for its full width and height. Alpha is forced to
// opaque because the screen's fourth byte need not hold one.
void ShmImage::ToArgb(uint8_t* dst, int dstStride) const {
    int w = width(), h = height();
    if (NativeLayout()) {
        for (int row = 0; row < h; ++row) {
            const uint32_t* s = reinterpret_cast<const uint32_t*>(data() + row * stride());
            uint32_t* d = reinterpret_cast<uint32_t*>(dst + row * dstStride);
            for (int col = 0; col < w; ++col) d[col] = s[col] | 0xFF000000u;
        }
        return;
    }
    Channel r(m_image->red_mask), g(m_image->green_mask), b(m_image->blue_mask);
    for (int row = 0; row < h; ++row) {
        uint32_t* d = reinterpret_cast<uint32_t*>(dst + row * dstStride);
        for (int col = 0; col < w; ++col) {
            unsigned long p = XGetPixel(m_image, col, row);
            d[col] = 0xFF000000u | (r.Decode(p) << 16) | (g.Decode(p) << 8) | b.Decode(p);
        }
    }
}

void ShmImage::Put(Drawable drawable, GC gc, int x, int y, int dx, int dy, int w, int h) {
    // A negative size would turn into a huge unsigned one in the calls below.
    if (w <= 0 || h <= 0) return;
    if (m_shared) {
        XShmPutImage(m_display, drawable, gc, m_image, x, y, dx, dy, static_cast<unsigned>(w),
                     static_cast<unsigned>(h), False);
        // The server reads the segment while it handles the request; the
        // round trip makes the pixels ours again and the picture visible.
        XSync(m_display, False);
    } else {
        XPutImage(m_display, drawable, gc, m_image, x, y, dx, dy, static_cast<unsigned>(w),
                  static_cast<unsigned>(h));
        XSync(m_display, False);  // on the screen when this returns, as above
    }
}

// Fills the whole image from (x, y) of the drawable. A rectangle reaching outside what can be read
// is an X error, which the trap turns into false.
bool ShmImage::Get(Drawable drawable, int x, int y) {
    X11ErrorTrap trap(m_display);
    if (m_shared) {
        if (!XShmGetImage(m_display, drawable, m_image, x, y, AllPlanes)) return false;
    } else {
        // Writes into m_image and returns that same pointer, so there is no second image to
        // destroy.
        XImage* got = XGetSubImage(m_display, drawable, x, y, static_cast<unsigned>(m_image->width),
                                   static_cast<unsigned>(m_image->height), AllPlanes, ZPixmap, m_image, 0, 0);
        if (!got) return false;
    }
    return !trap.Failed();
}

}  // namespace ktx11
