#pragma once
#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

namespace kte {

// The one time base of a capture session: CLOCK_MONOTONIC in nanoseconds.
// Every source stamps its data with Now(); this class decides which instants
// belong to the recording (after Start, outside pauses, before Stop) and maps
// an instant to recorded time, so audio and video are cut at the same moments
// and pauses leave no gap. Thread-safe.
class RecordClock {
public:
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
    static int64_t Now();

    void Start(int64_t t0);
    void Pause(int64_t t);
    void Resume(int64_t t);
    void Stop(int64_t t);  // the first call wins

    bool Started() const;
    bool Paused() const;
    int64_t StartTime() const;
    int64_t StopTime() const;  // kNever while running
    // Resume instants so far; a source compares the count to notice a resume.
    int ResumeCount() const;

    bool IsRecorded(int64_t t) const;
    // Recorded nanoseconds between the start and `t` (pauses left out).
    int64_t RecordedAt(int64_t t) const;
    int64_t RecordedNow() const { return RecordedAt(Now()); }

    // The parts of [from, to) that are recorded, in order.
    std::vector<std::pair<int64_t, int64_t>> RecordedSegments(int64_t from, int64_t to) const;

private:
    mutable std::mutex m_mutex;
    int64_t m_t0 = kNever;
    int64_t m_stop = kNever;
    int64_t m_pauseStart = kNever;  // an open pause
    int m_resumes = 0;
    std::vector<std::pair<int64_t, int64_t>> m_pauses;  // closed pauses [begin, end)
};

}  // namespace kte
