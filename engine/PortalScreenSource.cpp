/*
 * Hands pictures of one monitor, or of a rectangle cut from it, to a handler at a fixed rate. Open
 * acquires the cast, waits for its first picture and fixes the area in picture pixels; Start then
 * runs the loop on its own thread, and Stop ends and joins it. The cast and the area are set by
 * Open and read by the loop without a lock, so they must not change while that thread runs.
 */
#include "PortalScreenSource.h"

#include "PortalScreenCast.h"
#include "RecordClock.h"
#include "xutil/X11Monitor.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace kte {

bool PortalScreenSource::DesktopMonitorSize(int originX, int originY, int& width, int& height) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    std::unique_ptr<Display, int (*)(Display*)> d(XOpenDisplay(display), XCloseDisplay);
    if (!d) return false;
    const ktx11::MonitorRect m = ktx11::PrimaryMonitor(d.get(), DefaultScreen(d.get()));
    // Only the primary monitor is compared. On false, width and height stay untouched, so Open's
    // zeros reach PictureScale and give a scale of 1.
    if (m.x != originX || m.y != originY || m.width <= 0 || m.height <= 0) return false;
    width = m.width;
    height = m.height;
    return true;
}

double PortalScreenSource::PictureScale(int desktopW, int desktopH, int pictureW, int pictureH) {
    if (desktopW <= 0 || desktopH <= 0 || pictureW <= 0 || pictureH <= 0) return 1;
    // Cross-multiplied so that a rounded desktop size still matches: 2560x1440 over 1707x960
    // differs by 480, below 1707, and gives about 1.5, while 2560x1600 over 1920x1080 differs by
    // 307200 and gives 1.
    const double mismatch = std::abs(static_cast<double>(pictureW) * desktopH - static_cast<double>(pictureH) * desktopW);
    return mismatch < std::max(desktopW, desktopH) ? static_cast<double>(pictureW) / desktopW : 1;
}

PortalScreenSource::Area PortalScreenSource::PictureArea(bool fullScreen, int left, int top, int right, int bottom, int originX,
                                                         int originY, int desktopW, int desktopH, int pictureW, int pictureH) {
    Area a;
    double x = 0, y = 0, x2 = pictureW, y2 = pictureH;
    if (!fullScreen) {
        const double scale = PictureScale(desktopW, desktopH, pictureW, pictureH);
        // The edges are scaled and rounded, not the width: with origin 1920, scale 1.5, left 2020
        // and right 2171, x is 150 and x2 is 377, and the width of 227 ends as 226.
        x = std::round((left - originX) * scale);
        y = std::round((top - originY) * scale);
        x2 = std::round((right - originX) * scale);
        y2 = std::round((bottom - originY) * scale);
    }
    const int x1 = static_cast<int>(std::max(0.0, x)), y1 = static_cast<int>(std::max(0.0, y));
    const int xe = static_cast<int>(std::min<double>(pictureW, x2)), ye = static_cast<int>(std::min<double>(pictureH, y2));
    a.x = x1;
    a.y = y1;
    a.width = std::max(0, xe - x1) & ~1;
    a.height = std::max(0, ye - y1) & ~1;
    if (a.width == 0 || a.height == 0) a.width = a.height = 0;
    return a;
}

PortalScreenSource::PortalScreenSource(bool fullScreen, int left, int top, int right, int bottom, double fps, bool drawCursor)
    : m_fullScreen(fullScreen), m_left(left), m_top(top), m_right(right), m_bottom(bottom),
      m_fps(fps > 0 ? std::min(fps, 120.0) : 10.0), m_drawCursor(drawCursor) {}

PortalScreenSource::~PortalScreenSource() {
    // The loop reads m_cast, so its thread must end before the cast is released.
    Stop();
    m_cast.reset();
}

bool PortalScreenSource::Open(std::string& error) {
    m_cast = PortalScreenCast::Acquire(m_drawCursor, m_fps, error);
    if (!m_cast) return false;
    if (!m_cast->WaitFirstPicture(kFirstPictureMs, error)) {
        m_cast.reset();
        return false;
    }
    int pw = 0, ph = 0, dw = 0, dh = 0;
    m_cast->PictureSize(pw, ph);
    if (!m_fullScreen) DesktopMonitorSize(m_cast->OriginX(), m_cast->OriginY(), dw, dh);
    const Area a = PictureArea(m_fullScreen, m_left, m_top, m_right, m_bottom, m_cast->OriginX(), m_cast->OriginY(), dw, dh, pw, ph);
    m_x = a.x;
    m_y = a.y;
    m_width = a.width;
    m_height = a.height;
    // PictureArea gives even sizes or 0, so less than 2 means nothing is left.
    if (m_width < 2 || m_height < 2) {
        error = "the capture area is outside the screen";
        m_cast.reset();
        return false;
    }
    m_image.assign(static_cast<size_t>(m_width) * m_height * 4, 0);
    return true;
}

void PortalScreenSource::Start(FrameHandler onFrame, ErrorHandler onError) {
    // A running thread must be joined before m_thread is assigned again and before the handlers it
    // calls are replaced.
    Stop();
    m_onFrame = std::move(onFrame);
    m_onError = std::move(onError);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void PortalScreenSource::Stop() {
    // The loop looks at the flag after its sleep and its handler call, so the join can last that
    // long. A handler must not call this, as it runs on the thread being joined.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void PortalScreenSource::Run() {
    if (!m_cast) return;
    NameThisThread("orvalo-capture");
    const int64_t period = static_cast<int64_t>(std::llround(1e9 / m_fps));
    int64_t next = RecordClock::Now();
    while (!m_stop) {
        SleepUntil(next);
        if (m_stop) break;
        if (m_cast->Failed()) {
            if (m_onError) m_onError(m_cast->Failure());
            break;
        }
        // The newest picture, changed or not: a still screen sends nothing.
        // A handler that does not write gets the area straight from the
        // picture, held unchanged for the call; else a copy of its own.
        std::shared_ptr<const PortalScreenCast::Picture> picture = m_handlerWrites ? nullptr : m_cast->Newest();
        bool more;
        // The area was measured on the first picture; if a later one is too small for it, Copy
        // fills m_image instead.
        if (picture && m_x + m_width <= picture->width && m_y + m_height <= picture->height) {
            const int stride = picture->width * 4;
            auto* area = const_cast<uint8_t*>(picture->bgr0.data()) + static_cast<size_t>(m_y) * stride + static_cast<size_t>(m_x) * 4;
            more = m_onFrame(area, stride, m_width, m_height, next);
        } else {
            picture.reset();
            m_cast->Copy(m_x, m_y, m_width, m_height, m_image.data(), m_width * 4);
            more = m_onFrame(m_image.data(), m_width * 4, m_width, m_height, next);
        }
        picture.reset();  // free for the next picture before sleeping
        if (!more) break;
        next = NextTick(next, period, RecordClock::Now());
    }
}

}  // namespace kte
