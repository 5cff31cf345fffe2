#include "PortalScreenCast.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace kte {

namespace {
// The open casts by cursor mode; weak, so a cast ends with its last user.
std::mutex g_castsMutex;
std::weak_ptr<PortalScreenCast> g_casts[2];
}  // namespace

std::shared_ptr<PortalScreenCast> PortalScreenCast::Acquire(bool embedCursor, std::string& error) {
    // Held across Open: a second caller waits for the first one's answer
    // instead of asking the user twice.
    std::lock_guard<std::mutex> lock(g_castsMutex);
    std::weak_ptr<PortalScreenCast>& slot = g_casts[embedCursor ? 1 : 0];
    if (auto cast = slot.lock())
        if (cast->Failure().empty()) return cast;
    std::shared_ptr<PortalScreenCast> cast(new PortalScreenCast);
    if (!cast->Open(embedCursor, error)) return nullptr;
    slot = cast;
    return cast;
}

PortalScreenCast::~PortalScreenCast() {
    m_stream.Close();  // no more pictures before the session goes
}

bool PortalScreenCast::Open(bool embedCursor, std::string& error) {
    if (!m_session.Open(embedCursor, error)) return false;
    m_info = m_session.Stream();
    return m_stream.Open(
        m_session.TakePipeWireFd(), m_info.node,
        [this](const uint8_t* d, int s, int w, int h, bool redFirst) { OnPicture(d, s, w, h, redFirst); },
        [this](const std::string& reason) { OnFailure(reason); }, error);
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
        error = "the desktop portal's screen stream delivered no picture (a compositor may send none until the screen changes)";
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

std::string PortalScreenCast::Failure() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

}  // namespace kte
