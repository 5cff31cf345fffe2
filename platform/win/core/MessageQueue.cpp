/*
 * Guards posted messages, raw input, waiting sends and the quit flag with one mutex. The wake
 * callback and the deliver function run with the mutex released, so they can call back into the
 * queue without deadlock. A cross-thread send is a handshake: SendAndWait queues a pointer and
 * sleeps, and RunIncomingSends fills in the result and signals it.
 */
#include "core/MessageQueue.h"

namespace ktwin {

static bool Matches(const MSG& m, HWND filter, UINT min, UINT max) {
    if (filter && m.hwnd != filter) return false;
    if (min == 0 && max == 0) return true;
    return m.message >= min && m.message <= max;
}

void MessageQueue::Post(const MSG& msg, std::wstring text) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back({msg, std::move(text)});
    }
    if (m_wake) m_wake();
}

LRESULT MessageQueue::SendAndWait(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CrossThreadSend send;
    send.hwnd = hwnd;
    send.message = message;
    send.wParam = wParam;
    send.lParam = lParam;
    std::unique_lock<std::mutex> lock(m_mutex);
    // The queue points at this function's local variable, which stays valid because the function
    // does not return before done is set.
    m_sends.push_back(&send);
    lock.unlock();
    if (m_wake) m_wake();
    lock.lock();
    // The predicate covers a result that arrived before the wait began, and wake-ups meant for
    // other senders.
    m_sendDone.wait(lock, [&] { return send.done; });
    return send.result;
}

void MessageQueue::PushInput(InputEvent ev) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Pointer motion is coalesced, as the window system does, so a slow
    // handler never falls behind the pointer.
    if (ev.type == InputEvent::Type::Motion && !m_input.empty() && m_input.back().type == InputEvent::Type::Motion &&
        m_input.back().surface == ev.surface) {
        // Only the last entry is replaced, so a button press between two motions keeps all three
        // events in order.
        m_input.back() = std::move(ev);
        return;
    }
    m_input.push_back(std::move(ev));
}

bool MessageQueue::PopInput(InputEvent* ev) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_input.empty()) return false;
    *ev = std::move(m_input.front());
    m_input.pop_front();
    return true;
}

bool MessageQueue::HasInput() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_input.empty();
}

bool MessageQueue::TakePosted(HWND filter, UINT min, UINT max, bool remove, PostedMessage* out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if (!Matches(it->msg, filter, min, max)) continue;
        *out = *it;
        if (remove) m_posted.erase(it);
        return true;
    }
    return false;
}

bool MessageQueue::HasPosted() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_posted.empty();
}

void MessageQueue::RunIncomingSends(const std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>& deliver) {
    for (;;) {
        CrossThreadSend* send = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_sends.empty()) return;
            send = m_sends.front();
            // The send leaves the queue before delivery, so a handler that pumps messages itself
            // cannot deliver it twice.
            m_sends.pop_front();
        }
        LRESULT r = deliver(send->hwnd, send->message, send->wParam, send->lParam);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            send->result = r;
            // Once the lock is released the sender may return and its struct is gone, so send must
            // not be touched after this block.
            send->done = true;
        }
        m_sendDone.notify_all();
    }
}

void MessageQueue::Purge(HWND hwnd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_posted.begin(); it != m_posted.end();) {
        if (it->msg.hwnd == hwnd)
            it = m_posted.erase(it);
        else
            ++it;
    }
}

void MessageQueue::PostQuit(int code) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Quit is a flag, not a queue entry: codes 1 and then 2 posted before a TakeQuit yield one
        // quit with code 2.
        m_quit = true;
        m_quitCode = code;
    }
    if (m_wake) m_wake();
}

bool MessageQueue::TakeQuit(int* code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_quit) return false;
    m_quit = false;
    *code = m_quitCode;
    return true;
}

}  // namespace ktwin
