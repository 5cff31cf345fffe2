#include "PortalScreenCast.h"

#include "WlrScreenGrab.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace kte {

namespace {
// The process's one open cast (see the class comment); weak, so a cast ends
// with its last user.
std::mutex g_castsMutex;
std::weak_ptr<PortalScreenCast> g_cast;
constexpr int kGrabTimeoutMs = 2000;
}  // namespace

std::shared_ptr<PortalScreenCast> PortalScreenCast::Acquire(bool embedCursor, std::string& error) {
    // Held across Open: a second caller waits for the first one's answer
    // instead of asking the user twice.
    std::lock_guard<std::mutex> lock(g_castsMutex);
    if (auto cast = g_cast.lock()) {
        if (cast->Failure().empty() && cast->m_embedCursor == embedCursor) return cast;
        // Its other users (display reads) see it replaced and take the new one.
        cast->Retire();
    }
    return OpenLocked(embedCursor, error);
}

std::shared_ptr<PortalScreenCast> PortalScreenCast::AcquireAny(std::string& error) {
    std::lock_guard<std::mutex> lock(g_castsMutex);
    if (auto cast = g_cast.lock())
        if (cast->Failure().empty()) return cast;
    return OpenLocked(false, error);
}

std::shared_ptr<PortalScreenCast> PortalScreenCast::OpenLocked(bool embedCursor, std::string& error) {
    std::shared_ptr<PortalScreenCast> cast(new PortalScreenCast(embedCursor));
    if (!cast->Open(error)) return nullptr;
    g_cast = cast;
    return cast;
}

PortalScreenCast::~PortalScreenCast() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_cv.notify_all();
    if (m_grabber.joinable()) m_grabber.join();
    m_stream.Close();  // no more pictures before the session goes
}

void PortalScreenCast::Retire() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
        m_replaced = true;
        if (m_failure.empty()) m_failure = "the screen cast was replaced by one with the cursor " + std::string(m_embedCursor ? "hidden" : "shown");
    }
    m_cv.notify_all();
    if (m_grabber.joinable()) m_grabber.join();
    m_stream.Close();
    m_session.Close();
}

bool PortalScreenCast::Open(std::string& error) {
    if (!PipeWireStream::Reachable(error)) return false;
    if (!m_session.Open(m_embedCursor, error)) return false;
    m_info = m_session.Stream();
    if (!m_stream.Open(
            m_session.TakePipeWireFd(), m_info.node,
            [this](const uint8_t* d, int s, int w, int h, bool redFirst) { OnPicture(d, s, w, h, redFirst); },
            [this](const std::string& reason) { OnFailure(reason); }, [this] { OnStreaming(); }, error))
        return false;
    m_grabber = std::thread([this] { Refresh(); });
    return true;
}

// PipeWire thread.
void PortalScreenCast::OnStreaming() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_streaming = true;
    }
    m_cv.notify_all();
}

// Own thread, for the cast's life. A compositor's portal that sends only
// what changed keeps one record of the changes for all its casts (and for
// copies still pending from casts just closed): a new cast on a still
// screen gets nothing, and a change taken by another copy never reaches
// this one. The stream's pictures are used as they come; when it has been
// silent for a while, the monitor is read directly instead. Stops trying
// when the compositor offers no such reading.
void PortalScreenCast::Refresh() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] { return m_streaming || m_closing || !m_failure.empty(); });
        if (m_closing || !m_failure.empty()) return;
        if (m_cv.wait_for(lock, std::chrono::milliseconds(kSettleMs), [&] { return m_closing; })) return;
    }
    bool first = true;
    for (;;) {
        uint64_t before = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!first) {
                // Until the stream has been silent for kQuietMs.
                const auto quiet = [&] { return m_closing || std::chrono::steady_clock::now() - m_pictureTime >= std::chrono::milliseconds(kQuietMs); };
                while (!quiet()) m_cv.wait_until(lock, m_pictureTime + std::chrono::milliseconds(kQuietMs));
            }
            if (m_closing || !m_failure.empty()) return;
            before = m_serial;
        }
        first = false;
        WlrScreenGrab::Picture picture;
        std::string error;
        const bool grabbed = WlrScreenGrab::Grab(m_info.x, m_info.y, m_info.width, m_info.height, m_embedCursor, kGrabTimeoutMs, picture, error);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!grabbed) {
                m_grabFailure = error;
            } else if (m_serial == before && !m_closing) {
                // No picture of the stream came while reading: this one is the newest.
                m_picture = std::move(picture.bgr0);
                m_width = picture.width;
                m_height = picture.height;
                ++m_serial;
            }
            m_pictureTime = std::chrono::steady_clock::now();
        }
        m_cv.notify_all();
        if (!grabbed) return;
    }
}

void PortalScreenCast::ToBgr0(const uint8_t* src, int srcStride, int width, int height, bool redFirst, uint8_t* dst, int dstStride) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<size_t>(y) * dstStride;
        if (!redFirst) {
            std::memcpy(d, s, static_cast<size_t>(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x, s += 4, d += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    }
}

// PipeWire thread: keep the newest picture.
void PortalScreenCast::OnPicture(const uint8_t* data, int stride, int width, int height, bool redFirst) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const size_t size = static_cast<size_t>(width) * height * 4;
    if (m_picture.size() != size) m_picture.resize(size);
    ToBgr0(data, stride, width, height, redFirst, m_picture.data(), width * 4);
    m_width = width;
    m_height = height;
    ++m_serial;
    m_pictureTime = std::chrono::steady_clock::now();
    m_cv.notify_all();
}

void PortalScreenCast::OnFailure(const std::string& reason) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_failure.empty()) m_failure = reason;
    m_cv.notify_all();
}

bool PortalScreenCast::WaitFirstPicture(int ms, std::string& error) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_serial > 0 || !m_failure.empty(); });
    if (!m_failure.empty()) {
        error = m_failure;
        return false;
    }
    if (m_serial == 0) {
        error = "the desktop portal's screen stream delivered no picture";
        if (!m_grabFailure.empty()) error += ", and the monitor could not be read directly: " + m_grabFailure;
        return false;
    }
    return true;
}

void PortalScreenCast::PictureSize(int& width, int& height) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    width = m_width;
    height = m_height;
}

uint64_t PortalScreenCast::Copy(int x, int y, int w, int h, uint8_t* dst, int dstStride) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_serial == 0) return 0;
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(m_width, x + w), y1 = std::min(m_height, y + h);
    for (int row = y0; row < y1 && x1 > x0; ++row)
        std::memcpy(dst + static_cast<size_t>(row - y) * dstStride + static_cast<size_t>(x0 - x) * 4,
                    m_picture.data() + (static_cast<size_t>(row) * m_width + x0) * 4, static_cast<size_t>(x1 - x0) * 4);
    return m_serial;
}

bool PortalScreenCast::Replaced() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_replaced;
}

std::string PortalScreenCast::Failure() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

}  // namespace kte
