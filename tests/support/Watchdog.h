#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// How much longer than normal the tests may take: ORVALO_TEST_TIME_FACTOR
// (a number >= 1; the sanitizer builds set it), else 1.
double TimeFactor();

// Ends the test process if it is still alive after `seconds` (times
// TimeFactor()), so a test that waits on a loop fails instead of hanging the
// suite. It says so on stderr, kills the processes the test started (an Xvfb
// or a sound server left running would keep the test runner waiting on their
// inherited output) and leaves with _exit, which no stuck thread, lock or
// signal handler can hold up. Disarmed by destruction.
class Watchdog {
public:
    explicit Watchdog(int seconds, std::string what = "test");
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The exit status of a process the watchdog ended.
    static constexpr int kExitStatus = 124;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread;
};

}  // namespace testsupport
