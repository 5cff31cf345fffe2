#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// Aborts the test process if it is still alive after `seconds`, so a test that
// waits on a loop fails instead of hanging the suite. Disarmed by destruction.
class Watchdog {
public:
    explicit Watchdog(int seconds, std::string what = "test");
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace testsupport
