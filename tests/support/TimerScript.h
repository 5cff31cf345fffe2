#pragma once
// Steps run one per tick of a thread timer (every `periodMs` of the test
// clock) inside whatever message loop runs then (menus, dialogs, the
// caption move loop), for driving nested modal loops. A step that returns
// false is tried again at the next tick. One script at a time; UI thread only.

#include "Windows.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace testsupport {

class TimerScript {
public:
    using Step = std::function<bool()>;
    explicit TimerScript(std::vector<Step> steps, UINT periodMs = 20);
    ~TimerScript();
    TimerScript(const TimerScript&) = delete;
    TimerScript& operator=(const TimerScript&) = delete;

    bool done() const { return m_next >= m_steps.size(); }

private:
    static void Tick(HWND, UINT, UINT_PTR, DWORD);
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_running = false;
    UINT_PTR m_timer = 0;
};

}  // namespace testsupport
