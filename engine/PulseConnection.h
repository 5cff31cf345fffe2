#pragma once
#include "pulse/PulsePtr.h"

#include <functional>
#include <string>

namespace kte {

// A PulseAudio context on a private, non-threaded main loop that the owning
// thread drives itself, so every wait has a time-out and nothing blocks for
// good when the server is gone. Never autospawns a daemon. Not thread-safe:
// one thread owns it.
class PulseConnection {
public:
    explicit PulseConnection(const char* clientName);
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Connects to the default server ($PULSE_SERVER or the user's daemon).
    bool Connect(int timeoutMs);
    bool Ready() const;
    pa_context* Context() const { return m_context.get(); }

    // Runs the loop until `done` is true, the context fails, or the time-out.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs);
    // Runs one round of the loop, waiting at most `timeoutMs` for events.
    bool Iterate(int timeoutMs);

    // Waits for an operation to finish, then releases it (`op` is taken
    // over, null included); false on time-out or failure.
    bool Wait(pa_operation* op, int timeoutMs);

private:
    PulseMainloopPtr m_loop;  // declared first: outlives the context
    PulseContextPtr m_context;
};

}  // namespace kte
