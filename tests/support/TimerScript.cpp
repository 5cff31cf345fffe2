/*
 * Runs scripted steps from a thread timer whose callback gets no object pointer, so Tick() finds
 * its script through one shared pointer, set before the timer starts.
 */
#include "TimerScript.h"

namespace testsupport {

namespace {
TimerScript* s_current = nullptr;
}

TimerScript::TimerScript(std::vector<Step> steps, UINT periodMs) : m_steps(std::move(steps)) {
    s_current = this;
    m_timer = ::SetTimer(nullptr, 0, periodMs, &TimerScript::Tick);
}

TimerScript::~TimerScript() {
    ::KillTimer(nullptr, m_timer);
    s_current = nullptr;
}

void TimerScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
    TimerScript* s = s_current;
    if (!s || s->done() || s->m_running) return;
    s->m_running = true;  // a step may run a nested loop that ticks again
    if (s->m_steps[s->m_next]()) ++s->m_next;
    s->m_running = false;
}

}  // namespace testsupport
