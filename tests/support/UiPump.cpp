/*
 * Runs the calling thread's message queue for a bounded time; PumpUntil repeats short PumpFor
 * spans between tests of its condition.
 */
#include "UiPump.h"

#include "Windows.h"

#include <chrono>
#include <thread>

namespace testsupport {

void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Tested before the first dispatch: a condition that already holds returns with the queue
    // untouched, as does ms = 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return done();
        PumpFor(10);
    }
    return true;
}

}  // namespace testsupport
