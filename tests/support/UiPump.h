#pragma once
// The calling thread's message loop for tests against a real X server:
// dispatches what is pending (keys translated), sleeping 5 ms between passes
// so that the server's events can arrive. UI thread only.

#include <functional>

namespace testsupport {

// Dispatches for `ms` (at least one pass): a span in which something may
// not happen, or to drain what is queued.
void PumpFor(int ms);
// Dispatches until `done` holds or `ms` pass; returns done().
bool PumpUntil(const std::function<bool()>& done, int ms = 5000);

}  // namespace testsupport
