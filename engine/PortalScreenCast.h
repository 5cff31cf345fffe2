#pragma once
#include "PipeWireStream.h"
#include "PortalSession.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kte {

// One monitor's picture through the desktop portal and PipeWire, kept as the
// newest BGR0 picture (bytes B, G, R, unused). The portal session stays open
// while the object lives or until a cast in the other cursor mode replaces
// it. One cast per process at a time: a compositor's portal may keep one
// record of what changed on the screen for all its casts, so two casts at
// once would each miss changes the other was sent, and show old pictures.
// A recording and the display reads of the window layer therefore share the
// cast. Thread-safe.
class PortalScreenCast {
public:
    // A running cast with the cursor embedded or hidden: the one already
    // open in that mode, else a new one (blocking while the portal asks),
    // which ends an open cast of the other mode.
    static std::shared_ptr<PortalScreenCast> Acquire(bool embedCursor, std::string& error);
    // The running cast in either mode, else a new one with the cursor hidden.
    static std::shared_ptr<PortalScreenCast> AcquireAny(std::string& error);

    ~PortalScreenCast();

    // Waits up to `ms` for the first picture; false (with the reason) when
    // none came or the cast failed.
    bool WaitFirstPicture(int ms, std::string& error);
    // The newest picture's size; 0 x 0 before the first one.
    void PictureSize(int& width, int& height) const;
    // Where the monitor sits on the desktop (the portal's position).
    int OriginX() const { return m_info.x; }
    int OriginY() const { return m_info.y; }
    // Copies [x, x + w) x [y, y + h) of the newest picture (monitor pixels)
    // into a BGR0 buffer; parts outside the picture are left as they are.
    // Returns the picture's serial number (0: no picture yet).
    uint64_t Copy(int x, int y, int w, int h, uint8_t* dst, int dstStride) const;
    // Empty while the cast runs; the reason once it has failed or was
    // replaced (then Replaced() is true as well).
    std::string Failure() const;
    bool Replaced() const;
    bool EmbedsCursor() const { return m_embedCursor; }

    // Once the stream runs, the cast reads the monitor itself (WlrScreenGrab)
    // after kSettleMs, and again whenever the stream has sent nothing for
    // kQuietMs (ms); see Refresh.
    static constexpr int kSettleMs = 300;
    static constexpr int kQuietMs = 1000;

    // Packs 32-bit pixels into BGR0, swapping red and blue when the source
    // has them the other way round. Rows of `width` pixels.
    static void ToBgr0(const uint8_t* src, int srcStride, int width, int height, bool redFirst, uint8_t* dst, int dstStride);

private:
    explicit PortalScreenCast(bool embedCursor) : m_embedCursor(embedCursor) {}
    static std::shared_ptr<PortalScreenCast> OpenLocked(bool embedCursor, std::string& error);
    bool Open(std::string& error);
    void Retire();
    void OnPicture(const uint8_t* data, int stride, int width, int height, bool redFirst);
    void OnFailure(const std::string& reason);
    void OnStreaming();
    void Refresh();

    const bool m_embedCursor;
    PortalSession m_session;
    PortalStreamInfo m_info;
    PipeWireStream m_stream;
    std::thread m_grabber;  // Refresh; joined by Retire and the destructor

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<uint8_t> m_picture;  // m_width x m_height BGR0, rows packed
    int m_width = 0, m_height = 0;
    uint64_t m_serial = 0;
    std::chrono::steady_clock::time_point m_pictureTime;  // of the newest picture
    std::string m_failure;
    std::string m_grabFailure;  // why the monitor could not be read directly
    bool m_streaming = false, m_replaced = false, m_closing = false;
};

}  // namespace kte
