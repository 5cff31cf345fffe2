#pragma once
// Shared bits of the framework tests: the in-memory window backend, a log
// of handler calls, and a watchdog for tests that run message loops.

#include "Watchdog.h"
#include "backend/MemoryBackend.h"
#include "mfc/Mfc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mfctest {

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
inline void Note(const std::string& s) { Log().push_back(s); }
inline std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(Log());
    return out;
}

class MfcTest : public ::testing::Test {
protected:
    void SetUp() override {
        mem = &ktwin::UseMemoryBackend();
        mem->SetIdleAdvance(true);
        ktwin::PumpPendingMessages();
        Take();
    }
    void TearDown() override {
        ktwin::PumpPendingMessages();
        Take();
    }
    ktwin::MemoryBackend* mem = nullptr;
    testsupport::Watchdog dog{30, "framework test"};
};

}  // namespace mfctest
