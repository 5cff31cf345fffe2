/*
 * Reads a rectangle of the X root window at a steady pace and passes each picture to a handler.
 * Open settles the rectangle, checks the pixel layout and makes one trial grab; Start then
 * launches a thread that reuses the same connection and image buffer for each picture. The thread
 * ends when Stop sets the flag, when the handler returns false or after a long run of failed
 * grabs. SleepUntil also paces other sources in this namespace.
 */
#include "ScreenSource.h"

#include "RecordClock.h"
#include "xutil/ShmImage.h"
#include "xutil/X11Handles.h"
#include "xutil/X11ErrorTrap.h"
#include "xutil/X11Monitor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <pthread.h>

namespace kte {

void NameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

void SleepUntil(int64_t t) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(t / 1000000000LL);
    ts.tv_nsec = static_cast<long>(t % 1000000000LL);
    // The deadline is absolute, so starting again after a signal does not lengthen the sleep.
    // clock_nanosleep returns the error itself instead of setting errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

ScreenSource::ScreenSource(bool fullScreen, int left, int top, int right, int bottom, double fps, bool drawCursor)
    : m_fullScreen(fullScreen), m_left(left), m_top(top), m_right(right), m_bottom(bottom),
      m_fps(fps > 0 ? std::min(fps, 120.0) : 10.0), m_drawCursor(drawCursor) {}

ScreenSource::~ScreenSource() {
    // The thread uses the display and the image, so it has to be joined before Close releases
    // them.
    Stop();
    Close();
}

bool ScreenSource::SharedMemory() const { return m_image && m_image->shared(); }

bool ScreenSource::Open(std::string& error) {
    Close();
    // X errors on this connection are trapped or printed, never fatal.
    ktx11::X11ErrorTrap::InstallHandler();
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        error = "cannot open the X display";
        return false;
    }
    int screen = DefaultScreen(m_display);
    int sw = DisplayWidth(m_display, screen), sh = DisplayHeight(m_display, screen);
    if (m_fullScreen) {
        const ktx11::MonitorRect m = ktx11::PrimaryMonitor(m_display, screen);
        m_x = m.x;
        m_y = m.y;
        m_width = m.width;
        m_height = m.height;
    } else {
        m_x = m_left;
        m_y = m_top;
        m_width = m_right - m_left;
        m_height = m_bottom - m_top;
    }
    // Clip to the screen: image reads fail for areas outside the root window.
    int x1 = std::max(0, m_x), y1 = std::max(0, m_y);
    int x2 = std::min(sw, m_x + m_width), y2 = std::min(sh, m_y + m_height);
    m_x = x1;
    m_y = y1;
    // Clearing the lowest bit rounds down to an even size. An area from x = -10 to 101 is clipped
    // to 0..101 and becomes 100 wide. An area wholly off the screen gives a size of zero or less,
    // which the next test catches.
    m_width = (x2 - x1) & ~1;
    m_height = (y2 - y1) & ~1;
    if (m_width < 2 || m_height < 2) {
        error = "the capture area is outside the screen";
        Close();
        return false;
    }
    m_image = std::make_unique<ktx11::ShmImage>(m_display, DefaultVisual(m_display, screen),
                                                DefaultDepth(m_display, screen), m_width, m_height,
                                                ktx11::ShmImage::Available(m_display));
    XImage* image = m_image->valid() ? m_image->image() : nullptr;
    // DrawCursor writes four bytes per pixel with blue first, so any other layout is refused here.
    if (!image || image->bits_per_pixel != 32 || image->red_mask != 0xFF0000 || image->blue_mask != 0xFF) {
        error = "unsupported X visual (need 24-bit true colour, 32 bits per pixel)";
        Close();
        return false;
    }
    int evBase = 0, errBase = 0;
    m_hasXfixes = XFixesQueryExtension(m_display, &evBase, &errBase);
    // Grab once so that an unusable area fails here rather than on the thread.
    if (!m_image->Get(RootWindow(m_display, screen), m_x, m_y)) {
        error = "cannot read the screen";
        Close();
        return false;
    }
    return true;
}

void ScreenSource::Close() {
    m_image.reset();  // detaches the segment while the display is open
    if (m_display) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

void ScreenSource::Start(FrameHandler onFrame, ErrorHandler onError) {
    // Joins an earlier thread first, since it may still be calling the handlers replaced below.
    Stop();
    m_onFrame = std::move(onFrame);
    m_onError = std::move(onError);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void ScreenSource::Stop() {
    // The flag goes up before the join, so the wait lasts at most about one tick plus the grab and
    // handler call in progress. A handler must return false to end the capture, not call this,
    // because a thread cannot join itself.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void ScreenSource::Run() {
    NameThisThread("orvalo-capture");
    const int64_t period = static_cast<int64_t>(std::llround(1e9 / m_fps));
    Window root = RootWindow(m_display, DefaultScreen(m_display));
    int64_t next = RecordClock::Now();
    int failures = 0;
    while (!m_stop) {
        SleepUntil(next);
        if (m_stop) break;
        if (!m_image->Get(root, m_x, m_y)) {
            // Only failures in a row count: the 31st ends the capture, after about three seconds
            // at 10 frames per second, while one good grab starts the count again.
            if (++failures > 30) {
                if (m_onError) m_onError("the screen can no longer be read");
                break;
            }
        } else {
            failures = 0;
            if (m_drawCursor && m_hasXfixes) DrawCursor();
            // The picture is stamped with its planned tick, not the moment the grab finished, so
            // the time a grab takes does not show up as jitter.
            if (!m_onFrame(m_image->data(), m_image->stride(), m_width, m_height, next))
                break;
        }
        next = NextTick(next, period, RecordClock::Now());
    }
}

void ScreenSource::DrawCursor() {
    ktx11::XFreePtr<XFixesCursorImage> image(XFixesGetCursorImage(m_display));
    if (!image) return;
    const XFixesCursorImage* cur = image.get();
    // The hotspot is the point that marks the position, so the image starts up and left of it:
    // position 500, hotspot 4 and an area starting at 100 give column 396. Columns and rows
    // outside the picture are skipped in the loops.
    const int cx = cur->x - cur->xhot - m_x;
    const int cy = cur->y - cur->yhot - m_y;
    uint8_t* base = m_image->data();
    for (int j = 0; j < cur->height; ++j) {
        int y = cy + j;
        if (y < 0 || y >= m_height) continue;
        uint8_t* row = base + static_cast<size_t>(y) * m_image->stride();
        for (int i = 0; i < cur->width; ++i) {
            int x = cx + i;
            if (x < 0 || x >= m_width) continue;
            // Premultiplied ARGB in the low 32 bits of each long.
            auto argb = static_cast<uint32_t>(cur->pixels[j * cur->width + i]);
            uint32_t a = argb >> 24;
            if (a == 0) continue;
            uint8_t* px = row + x * 4;
            // The cursor colour is already multiplied by its alpha, so only the screen pixel is
            // scaled; adding 127 rounds the division. With alpha 128, cursor blue 64 and screen
            // blue 200, the result is 64 + (200 * 127 + 127) / 255 = 164.
            uint32_t inv = 255 - a;
            px[0] = static_cast<uint8_t>(std::min<uint32_t>(255, (argb & 0xFF) + (px[0] * inv + 127) / 255));
            px[1] = static_cast<uint8_t>(std::min<uint32_t>(255, ((argb >> 8) & 0xFF) + (px[1] * inv + 127) / 255));
            px[2] = static_cast<uint8_t>(std::min<uint32_t>(255, ((argb >> 16) & 0xFF) + (px[2] * inv + 127) / 255));
        }
    }
}

}  // namespace kte
