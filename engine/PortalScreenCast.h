#pragma once
#include "PipeWireStream.h"
#include "PortalSession.h"

#include <atomic>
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
//
// Pictures are handed over without copying under the lock: the PipeWire
// thread fills a free buffer and then swaps it in as the newest; readers
// take a reference to the newest under the lock and copy from it outside.
// A reader is never held up by the PipeWire thread's copy of a whole
// monitor (which a busy machine can stretch to a tenth of a second), and
// the PipeWire thread is never held up by a reader.
class PortalScreenCast {
public:
    // A running cast with the cursor embedded or hidden and at least `fps`
    // pictures a second: the one already open when it is so, else a new one
    // (blocking while the portal asks), which ends the open one.
    static std::shared_ptr<PortalScreenCast> Acquire(bool embedCursor, double fps, std::string& error);
    // The running cast in either mode, else a new one with the cursor hidden
    // at kDisplayReadFps.
    static std::shared_ptr<PortalScreenCast> AcquireAny(std::string& error);
    // Pictures a second of a cast opened for display reads alone.
    static constexpr double kDisplayReadFps = 30;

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
    struct Picture {
        std::vector<uint8_t> bgr0;  // width x height BGR0, rows packed
        int width = 0, height = 0;
    };
    // The newest picture itself (null before the first), which stays as it
    // is while the caller holds it: a reader that only reads needs no copy.
    std::shared_ptr<const Picture> Newest() const;
    // As Copy, for a picture with `scale` pixels per unit each way: pixel
    // (i, j) of dst is the picture's pixel at ((x + i) * scale, (y + j) *
    // scale), rounded down, for x, y, w, h in units of the monitor.
    uint64_t CopyScaled(int x, int y, int w, int h, double scale, uint8_t* dst, int dstStride) const;
    // The newest picture's serial number (0: none yet), without copying.
    uint64_t Serial() const;
    // Empty while the cast runs; the reason once it has failed or was
    // replaced (then Replaced() is true as well).
    std::string Failure() const;
    // Whether Failure() is set; lock-free, for a capture thread's every tick.
    bool Failed() const { return m_failed.load(std::memory_order_acquire); }
    bool Replaced() const;
    bool EmbedsCursor() const { return m_embedCursor; }
    // The most pictures a second the stream was asked for.
    double MaxFps() const { return m_maxFps; }

    // Once the stream runs, the cast reads the monitor itself (WlrScreenGrab)
    // after kSettleMs when the stream has sent nothing by then, and whenever
    // the stream has sent nothing for kQuietMs (ms); see Refresh.
    static constexpr int kSettleMs = 300;
    static constexpr int kQuietMs = 1000;

    // Packs 32-bit pixels into BGR0, swapping red and blue when the source
    // has them the other way round. Rows of `width` pixels.
    static void ToBgr0(const uint8_t* src, int srcStride, int width, int height, bool redFirst, uint8_t* dst, int dstStride);

private:
    PortalScreenCast(bool embedCursor, double maxFps) : m_embedCursor(embedCursor), m_maxFps(maxFps) {}
    static std::shared_ptr<PortalScreenCast> OpenLocked(bool embedCursor, double maxFps, std::string& error);
    bool Open(std::string& error);
    void Retire();
    void OnPicture(const uint8_t* data, int stride, int width, int height, bool redFirst);
    void OnFailure(const std::string& reason);
    void OnStreaming();
    void Refresh();
    // Makes `picture` the newest one and keeps the one it replaces for
    // reuse. Caller holds m_mutex.
    void PublishLocked(std::shared_ptr<Picture> picture);
    void SetFailureLocked(const std::string& reason);

    const bool m_embedCursor;
    const double m_maxFps;
    PortalSession m_session;
    PortalStreamInfo m_info;
    PipeWireStream m_stream;
    std::thread m_grabber;  // Refresh; joined by Retire and the destructor

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    // Never changed once published: readers copy from it outside the lock.
    std::shared_ptr<const Picture> m_picture;
    // Former pictures kept for the PipeWire thread to fill again once no
    // reader holds them (use count 1): a reader still busy with one does
    // not make the next picture allocate and fault in a whole new buffer.
    std::vector<std::shared_ptr<Picture>> m_retired;
    static constexpr size_t kRetiredMax = 2;
    uint64_t m_serial = 0;
    std::chrono::steady_clock::time_point m_pictureTime;  // of the newest picture
    std::string m_failure;
    std::atomic<bool> m_failed{false};  // m_failure is set
    std::string m_grabFailure;  // why the monitor could not be read directly
    bool m_streaming = false, m_replaced = false, m_closing = false;
};

}  // namespace kte
