/*
 * Drives a PulseAudio context by hand: callbacks, replies and state changes arrive only while the
 * owning thread is inside Iterate. Connect and Wait each phrase their goal as a condition and hand
 * it to RunUntil, which turns the loop until the condition holds, the context fails or the
 * deadline passes.
 */
#include "PulseConnection.h"

#include "RecordClock.h"

namespace kte {

PulseConnection::PulseConnection(const char* clientName) : m_loop(pa_mainloop_new()) {
    if (m_loop) m_context.reset(pa_context_new(pa_mainloop_get_api(m_loop.get()), clientName));
}

bool PulseConnection::Ready() const {
    return m_context && pa_context_get_state(m_context.get()) == PA_CONTEXT_READY;
}

bool PulseConnection::Connect(int timeoutMs) {
    if (!m_context) return false;
    if (pa_context_connect(m_context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    RunUntil([&] { return Ready(); }, timeoutMs);
    return Ready();
}

bool PulseConnection::Iterate(int timeoutMs) {
    if (!m_loop) return false;
    if (pa_mainloop_prepare(m_loop.get(), timeoutMs * 1000) < 0) return false;
    if (pa_mainloop_poll(m_loop.get()) < 0) return false;
    return pa_mainloop_dispatch(m_loop.get()) >= 0;
}

bool PulseConnection::RunUntil(const std::function<bool()>& done, int timeoutMs) {
    const int64_t deadline = RecordClock::Now() + static_cast<int64_t>(timeoutMs) * 1000000;
    while (!done()) {
        pa_context_state_t st = pa_context_get_state(m_context.get());
        if (st == PA_CONTEXT_FAILED || st == PA_CONTEXT_TERMINATED) return false;
        int64_t left = (deadline - RecordClock::Now()) / 1000000;
        if (left <= 0) return false;
        // Rounds last at most 50 ms, so the context state and the deadline are looked at again in
        // between: with 120 ms left the waits are up to 50, 50 and 20 ms.
        if (!Iterate(static_cast<int>(left < 50 ? left : 50))) return false;
    }
    return true;
}

bool PulseConnection::Wait(pa_operation* started, int timeoutMs) {
    PulseOperationPtr op(started);
    if (!op) return false;
    bool ok = RunUntil([&] { return pa_operation_get_state(op.get()) != PA_OPERATION_RUNNING; }, timeoutMs);
    if (!ok) pa_operation_cancel(op.get());
    // A cancelled operation also leaves the running state, so only DONE counts as success.
    return ok && pa_operation_get_state(op.get()) == PA_OPERATION_DONE;
}

}  // namespace kte
