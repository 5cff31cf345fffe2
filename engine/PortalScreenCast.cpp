#include "PortalScreenCast.h"

#include "WlrScreenGrab.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace kte {

namespace {
// The process's one open cast (see the class comment); weak, so a cast ends
// with its last user.
std::mutex g_castsMutex;
std::weak_ptr<PortalScreenCast> g_cast;
constexpr int kGrabTimeoutMs = 2000;
}  // namespace

std::shared_ptr<PortalScreenCast> PortalScreenCast::Acquire(bool embedCursor, double fps, std::string& error) {
    // Held across Open: a second caller waits for the first one's answer
    // instead of asking the user twice.
    std::lock_guard<std::mutex> lock(g_castsMutex);
    if (auto cast = g_cast.lock()) {
        if (cast->Failure().empty() && cast->m_embedCursor == embedCursor && cast->m_maxFps >= fps) return cast;
        // Its other users (display reads) see it replaced and take the new one.
        cast->Retire();
    }
    return OpenLocked(embedCursor, fps, error);
}

std::shared_ptr<PortalScreenCast> PortalScreenCast::AcquireAny(std::string& error) {
    std::lock_guard<std::mutex> lock(g_castsMutex);
    if (auto cast = g_cast.lock())
        if (cast->Failure().empty()) return cast;
    return OpenLocked(false, kDisplayReadFps, error);
}

std::shared_ptr<PortalScreenCast> PortalScreenCast::OpenLocked(bool embedCursor, double maxFps, std::string& error) {
    std::shared_ptr<PortalScreenCast> cast(new PortalScreenCast(embedCursor, maxFps));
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
        SetFailureLocked("the screen cast was replaced by one with the cursor " + std::string(m_embedCursor ? "hidden" : "shown"));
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
            m_session.TakePipeWireFd(), m_info.node, m_maxFps,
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
// when the compositor offers no such reading. A stream that sends pictures
// from the start is never read beside: a reading costs the compositor a
// copy of the monitor, and this process a connection and another, at the
// moment a recording starts and is most easily held up.
void PortalScreenCast::Refresh() {
    bool first = true;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] { return m_streaming || m_closing || !m_failure.empty(); });
        if (m_closing || !m_failure.empty()) return;
        const uint64_t streamingSerial = m_serial;
        if (m_cv.wait_for(lock, std::chrono::milliseconds(kSettleMs), [&] { return m_closing; })) return;
        first = m_serial == streamingSerial;  // nothing since the stream runs: read the monitor at once
    }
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
                auto newest = std::make_shared<Picture>();
                newest->bgr0 = std::move(picture.bgr0);
                newest->width = picture.width;
                newest->height = picture.height;
                PublishLocked(std::move(newest));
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

// PipeWire thread: keep the newest picture. The copy is made into a free
// buffer without the lock (see the class comment).
void PortalScreenCast::OnPicture(const uint8_t* data, int stride, int width, int height, bool redFirst) {
    std::shared_ptr<Picture> picture;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Only the list holds it: no reader has it, and none can take it.
        const auto free = std::find_if(m_retired.begin(), m_retired.end(), [](const auto& p) { return p.use_count() == 1; });
        if (free != m_retired.end()) {
            picture = std::move(*free);
            m_retired.erase(free);
        }
    }
    if (!picture) picture = std::make_shared<Picture>();
    const size_t size = static_cast<size_t>(width) * height * 4;
    if (picture->bgr0.size() != size) picture->bgr0.resize(size);
    ToBgr0(data, stride, width, height, redFirst, picture->bgr0.data(), width * 4);
    picture->width = width;
    picture->height = height;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        PublishLocked(std::move(picture));
    }
    m_cv.notify_all();
}

void PortalScreenCast::PublishLocked(std::shared_ptr<Picture> picture) {
    std::shared_ptr<const Picture> old = std::move(m_picture);
    m_picture = std::move(picture);
    ++m_serial;
    m_pictureTime = std::chrono::steady_clock::now();
    if (old && m_retired.size() < kRetiredMax) m_retired.push_back(std::const_pointer_cast<Picture>(std::move(old)));
}

void PortalScreenCast::SetFailureLocked(const std::string& reason) {
    if (!m_failure.empty()) return;
    m_failure = reason;
    m_failed.store(true, std::memory_order_release);
}

void PortalScreenCast::OnFailure(const std::string& reason) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SetFailureLocked(reason);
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
    width = m_picture ? m_picture->width : 0;
    height = m_picture ? m_picture->height : 0;
}

std::shared_ptr<const PortalScreenCast::Picture> PortalScreenCast::Newest() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_picture;
}

uint64_t PortalScreenCast::Serial() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_serial;
}

uint64_t PortalScreenCast::Copy(int x, int y, int w, int h, uint8_t* dst, int dstStride) const {
    std::shared_ptr<const Picture> picture;
    uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        picture = m_picture;
        serial = m_serial;
    }
    if (!picture) return 0;
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(picture->width, x + w), y1 = std::min(picture->height, y + h);
    for (int row = y0; row < y1 && x1 > x0; ++row)
        std::memcpy(dst + static_cast<size_t>(row - y) * dstStride + static_cast<size_t>(x0 - x) * 4,
                    picture->bgr0.data() + (static_cast<size_t>(row) * picture->width + x0) * 4, static_cast<size_t>(x1 - x0) * 4);
    return serial;
}

uint64_t PortalScreenCast::CopyScaled(int x, int y, int w, int h, double scale, uint8_t* dst, int dstStride) const {
    if (scale == 1) return Copy(x, y, w, h, dst, dstStride);
    std::shared_ptr<const Picture> picture;
    uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        picture = m_picture;
        serial = m_serial;
    }
    if (!picture || scale <= 0) return 0;
    std::vector<int> columns(static_cast<size_t>(std::max(0, w)));
    for (int i = 0; i < w; ++i) columns[i] = static_cast<int>(std::floor((x + i) * scale));
    for (int j = 0; j < h; ++j) {
        const int row = static_cast<int>(std::floor((y + j) * scale));
        if (row < 0 || row >= picture->height) continue;
        const uint8_t* src = picture->bgr0.data() + static_cast<size_t>(row) * picture->width * 4;
        uint8_t* d = dst + static_cast<size_t>(j) * dstStride;
        for (int i = 0; i < w; ++i)
            if (columns[i] >= 0 && columns[i] < picture->width) std::memcpy(d + i * 4, src + columns[i] * 4, 4);
    }
    return serial;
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
