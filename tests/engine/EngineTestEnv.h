#pragma once
// Shared pieces of the engine's integration tests.
#include <string>
#include <sys/types.h>

namespace enginetest {

// The moving scene program, started on the current $DISPLAY; stopped when the
// object goes away.
class Scene {
public:
    Scene();
    ~Scene();
    bool ok() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
};

// Puts the X pointer at (x, y) of the root window.
void WarpPointer(int x, int y);

// Waits until `done` is true or `seconds` pass; true when it came true.
template <typename F>
bool WaitFor(F done, double seconds);

}  // namespace enginetest

#include <chrono>
#include <thread>

template <typename F>
bool enginetest::WaitFor(F done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
