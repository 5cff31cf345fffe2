/*
 * Keeps the start, stop and pause instants of a recording under one mutex and answers questions
 * about them. Pauses are half-open intervals: an open one lives in m_pauseStart and moves to
 * m_pauses on resume. The queries walk m_pauses from the front and count on it being in time
 * order, so the instants passed in must not run backwards.
 */
#include "RecordClock.h"

#include <algorithm>
#include <ctime>

namespace kte {

int64_t RecordClock::Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void RecordClock::Start(int64_t t0) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_t0 = t0;
    m_stop = kNever;
    m_pauseStart = kNever;
    m_resumes = 0;
    m_pauses.clear();
}

void RecordClock::Pause(int64_t t) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second pause, or one after the stop, changes nothing. Before Start the maximum is kNever,
    // so no pause opens then either.
    if (m_pauseStart == kNever && m_stop == kNever) m_pauseStart = std::max(t, m_t0);
}

void RecordClock::Resume(int64_t t) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pauseStart == kNever) return;
    m_pauses.emplace_back(m_pauseStart, std::max(t, m_pauseStart));
    m_pauseStart = kNever;
    ++m_resumes;
}

void RecordClock::Stop(int64_t t) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop != kNever) return;
    // Before Start, m_t0 is kNever and clamping to it would lose the stop time, so `t` is taken as
    // it is.
    m_stop = std::max(t, m_t0 == kNever ? t : m_t0);
    // A pause still open at the stop simply runs to the end.
}

bool RecordClock::Started() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_t0 != kNever;
}

bool RecordClock::Paused() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pauseStart != kNever;
}

int64_t RecordClock::StartTime() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_t0;
}

int64_t RecordClock::StopTime() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

int RecordClock::ResumeCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_resumes;
}

bool RecordClock::IsRecorded(int64_t t) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // While running, m_stop is kNever, the largest value, so the upper test needs no special case.
    if (m_t0 == kNever || t < m_t0 || t >= m_stop) return false;
    if (m_pauseStart != kNever && t >= m_pauseStart) return false;
    for (const auto& p : m_pauses)
        if (t >= p.first && t < p.second) return false;
    return true;
}

int64_t RecordClock::RecordedAt(int64_t t) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_t0 == kNever || t <= m_t0) return 0;
    t = std::min(t, m_stop);
    int64_t paused = 0;
    for (const auto& p : m_pauses) {
        if (p.first >= t) break;
        // Only the part of a pause before `t` counts. With start 0 and a pause [10, 20), t = 15
        // gives 15 - 5 = 10, and t = 30 gives 30 - 10 = 20.
        paused += std::min(p.second, t) - p.first;
    }
    if (m_pauseStart != kNever && m_pauseStart < t) paused += t - m_pauseStart;
    return t - m_t0 - paused;
}

std::vector<std::pair<int64_t, int64_t>> RecordClock::RecordedSegments(int64_t from, int64_t to) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::pair<int64_t, int64_t>> out;
    if (m_t0 == kNever) return out;
    int64_t a = std::max(from, m_t0);
    int64_t end = std::min(to, m_stop);
    // An open pause cuts off the rest of the range; the inner maximum makes the range empty, not
    // reversed, when it begins inside that pause.
    if (m_pauseStart != kNever) end = std::min(end, std::max(m_pauseStart, a));
    // `a` is the start of the next recorded part. For [0, 100) with pauses [20, 30) and [50, 60)
    // the result is [0, 20), [30, 50), [60, 100).
    for (const auto& p : m_pauses) {
        if (a >= end) break;
        if (p.second <= a) continue;
        if (p.first >= end) break;
        if (p.first > a) out.emplace_back(a, p.first);
        a = std::max(a, p.second);
    }
    if (a < end) out.emplace_back(a, end);
    return out;
}

}  // namespace kte
