/*
 * Keeps a flat, unsorted list of window timers keyed by window and id, and finds the one that is
 * due by scanning it. Set, Kill and KillAll edit the list, while Due and NextDue only read it. The
 * caller passes the time in, so nothing here reads a clock or advances a timer after it fires.
 */
#include "core/TimerTable.h"

#include <algorithm>

namespace ktwin {

UINT_PTR TimerTable::Set(HWND hwnd, UINT_PTR id, uint32_t period, TIMERPROC proc, uint64_t now) {
    if (!hwnd) {
        auto used = [&](UINT_PTR v) {
            return std::any_of(m_timers.begin(), m_timers.end(),
                               [&](const Timer& t) { return !t.hwnd && t.id == v; });
        };
        // Without a window, an id that matches no live windowless timer is not kept: the caller
        // gets a fresh number and must use the returned one.
        if (id == 0 || !used(id)) {
            do {
                id = ++m_nextThreadId;
            } while (used(id));
        }
    }
    period = std::max<uint32_t>(period, 1);
    for (auto& t : m_timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.period = period;
            t.due = now + period;
            t.proc = proc;
            return id;
        }
    }
    Timer t;
    t.hwnd = hwnd;
    t.id = id;
    t.period = period;
    t.due = now + period;
    t.proc = proc;
    t.order = ++m_order;
    m_timers.push_back(t);
    return id;
}

bool TimerTable::Kill(HWND hwnd, UINT_PTR id) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == m_timers.end()) return false;
    m_timers.erase(it);
    return true;
}

void TimerTable::KillAll(HWND hwnd) {
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                   m_timers.end());
}

Timer* TimerTable::Due(uint64_t now, HWND filter) {
    Timer* best = nullptr;
    for (auto& t : m_timers) {
        if (t.due > now || (filter && t.hwnd != filter)) continue;
        // With due times 100, 90 and 90, the older of the two at 90 wins.
        if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
    }
    return best;
}

bool TimerTable::NextDue(uint64_t* due) const {
    if (m_timers.empty()) return false;
    uint64_t d = m_timers.front().due;
    for (auto& t : m_timers) d = std::min(d, t.due);
    *due = d;
    return true;
}

}  // namespace ktwin
