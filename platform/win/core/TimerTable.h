#pragma once
// Window timers (SetTimer/KillTimer), due against the backend's clock. UI
// thread only.

#include "WinTypes.h"

#include <cstdint>
#include <vector>

namespace ktwin {

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    uint32_t period = 0;  // ms
    uint64_t due = 0;     // clock ms
    TIMERPROC proc = nullptr;
    uint64_t order = 0;   // creation order, breaks ties between equal due times
};

class TimerTable {
public:
    // Creates or replaces the timer (hwnd, id). For hwnd null a fresh id is
    // chosen when `id` is 0 or unused. Returns the id.
    UINT_PTR Set(HWND hwnd, UINT_PTR id, uint32_t period, TIMERPROC proc, uint64_t now);
    bool Kill(HWND hwnd, UINT_PTR id);
    void KillAll(HWND hwnd);
    // The earliest timer due at `now` for `filter` (null = any), or null.
    // The pointer is valid until the table changes.
    Timer* Due(uint64_t now, HWND filter);
    // The earliest due time of any timer; false when there are none.
    bool NextDue(uint64_t* due) const;

private:
    std::vector<Timer> m_timers;
    uint64_t m_order = 0;
    UINT_PTR m_nextThreadId = 0x7000;
};

}  // namespace ktwin
