#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace kte {

// A source of 32-bit BGR0 pictures (bytes B, G, R, unused) running on its own
// thread once started.
class VideoSource {
public:
    // Receives each picture on the source's thread; the buffer is the
    // source's and may be changed in place until the call returns. `timeNs`
    // is the RecordClock instant the picture belongs to. Returning false
    // stops the source.
    using FrameHandler = std::function<bool(uint8_t* data, int stride, int width, int height, int64_t timeNs)>;
    // Called once, on the source's thread, when the device fails for good.
    using ErrorHandler = std::function<void(const std::string& reason)>;

    virtual ~VideoSource() = default;
    // Acquires the device; Width/Height are known afterwards.
    virtual bool Open(std::string& error) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual double FrameRate() const = 0;
    virtual void Start(FrameHandler onFrame, ErrorHandler onError) = 0;
    // Stops the thread and waits for it; safe to call more than once.
    virtual void Stop() = 0;

    // Whether the frame handler may change the picture in place (the
    // default). When it does not, a source may hand over a picture it
    // shares with others without copying it first. Set before Start.
    void SetHandlerWrites(bool writes) { m_handlerWrites = writes; }

    // Frame times the source let pass because it could not keep up.
    int64_t Skipped() const { return m_skipped; }
    // Frames that were a whole frame period or more overdue when the source
    // finished the one before (a busy machine that did not give the source's
    // thread the processor, or a slow frame), and the most a frame was
    // overdue then, in ns. Fixed-rate sources only.
    int64_t LateTicks() const { return m_lateTicks; }
    int64_t MaxLateNs() const { return m_maxLateNs; }

protected:
    // Paces a fixed-rate source: returns the next frame time after `next`.
    // A source that fell behind (a busy machine) catches up on up to a
    // second of frames, grabbing at once: a gap in the file would show the
    // same still picture, and the file keeps its frame count. Beyond that it
    // skips ahead and counts what it skipped.
    int64_t NextTick(int64_t next, int64_t period, int64_t now) {
        next += period;
        if (now > next + 1000000000LL) {
            const int64_t behind = (now - next) / period;
            next += behind * period;
            m_skipped += behind;
        }
        const int64_t late = now - next;  // how overdue the next frame already is
        if (late >= period) ++m_lateTicks;
        if (late > m_maxLateNs) m_maxLateNs = late;
        return next;
    }

    bool m_handlerWrites = true;
    // Written by the source's thread only.
    std::atomic<int64_t> m_skipped{0}, m_lateTicks{0}, m_maxLateNs{0};
};

// Sleeps until the absolute CLOCK_MONOTONIC instant `t` (ns).
void SleepUntil(int64_t t);

// Names the calling thread (at most 15 characters), so that its processor
// time can be told apart in /proc and by profilers.
void NameThisThread(const char* name);

}  // namespace kte
