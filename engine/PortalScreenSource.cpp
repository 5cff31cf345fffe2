#include "PortalScreenSource.h"

#include "PortalScreenCast.h"
#include "RecordClock.h"

#include <algorithm>
#include <cmath>

namespace kte {

PortalScreenSource::PortalScreenSource(bool fullScreen, int left, int top, int right, int bottom, double fps, bool drawCursor)
    : m_fullScreen(fullScreen), m_left(left), m_top(top), m_right(right), m_bottom(bottom),
      m_fps(fps > 0 ? std::min(fps, 120.0) : 10.0), m_drawCursor(drawCursor) {}

PortalScreenSource::~PortalScreenSource() {
    Stop();
    m_cast.reset();
}

bool PortalScreenSource::Open(std::string& error) {
    m_cast = PortalScreenCast::Acquire(m_drawCursor, error);
    if (!m_cast) return false;
    if (!m_cast->WaitFirstPicture(kFirstPictureMs, error)) {
        m_cast.reset();
        return false;
    }
    int mw = 0, mh = 0;
    m_cast->PictureSize(mw, mh);
    int x = 0, y = 0, w = mw, h = mh;
    if (!m_fullScreen) {
        x = m_left - m_cast->OriginX();
        y = m_top - m_cast->OriginY();
        w = m_right - m_left;
        h = m_bottom - m_top;
    }
    const int x1 = std::max(0, x), y1 = std::max(0, y);
    const int x2 = std::min(mw, x + w), y2 = std::min(mh, y + h);
    m_x = x1;
    m_y = y1;
    m_width = std::max(0, x2 - x1) & ~1;
    m_height = std::max(0, y2 - y1) & ~1;
    if (m_width < 2 || m_height < 2) {
        error = "the capture area is outside the screen";
        m_cast.reset();
        return false;
    }
    m_image.assign(static_cast<size_t>(m_width) * m_height * 4, 0);
    return true;
}

void PortalScreenSource::Start(FrameHandler onFrame, ErrorHandler onError) {
    Stop();
    m_onFrame = std::move(onFrame);
    m_onError = std::move(onError);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void PortalScreenSource::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void PortalScreenSource::Run() {
    if (!m_cast) return;
    const int64_t period = static_cast<int64_t>(std::llround(1e9 / m_fps));
    int64_t next = RecordClock::Now();
    while (!m_stop) {
        SleepUntil(next);
        if (m_stop) break;
        const std::string failure = m_cast->Failure();
        if (!failure.empty()) {
            if (m_onError) m_onError(failure);
            break;
        }
        // The newest picture, changed or not: a still screen sends nothing.
        m_cast->Copy(m_x, m_y, m_width, m_height, m_image.data(), m_width * 4);
        if (!m_onFrame(m_image.data(), m_width * 4, m_width, m_height, next)) break;
        next = NextTick(next, period, RecordClock::Now());
    }
}

}  // namespace kte
