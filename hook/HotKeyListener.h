#pragma once
// Watches F12 and F11 on the whole display through passive key grabs on the
// root window, on an X connection and a thread of its own, and posts the
// hot-key messages to a window.

#include "WinTypes.h"

#include <mutex>
#include <thread>

namespace ktcphook {

class HotKeyListener {
public:
    static constexpr UINT kPauseMessage = WM_APP + 101;   // F12
    static constexpr UINT kResumeMessage = WM_APP + 102;  // F11

    HotKeyListener() = default;
    ~HotKeyListener() { Stop(); }
    HotKeyListener(const HotKeyListener&) = delete;
    HotKeyListener& operator=(const HotKeyListener&) = delete;

    // Stops a running watch, then starts one for `target`. False if the X
    // display cannot be opened.
    bool Start(HWND target);
    // Ends the watch: the thread has stopped and the grabs are gone when
    // this returns.
    void Stop();

private:
    void StopLocked();

    std::mutex m_mutex;  // serialises Start and Stop
    std::thread m_thread;
    int m_stopFd = -1;  // eventfd the thread polls beside its X connection
};

}  // namespace ktcphook
