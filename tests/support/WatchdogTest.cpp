// The watchdog ends a test whose threads are stuck, and the processes it
// started go with it.
#include "Subprocess.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// The child: a server-like process started, then every thread waits for
// good, one of them on a lock the other holds.
[[noreturn]] void StuckTest(int pidPipe) {
    setenv("ORVALO_TEST_TIME_FACTOR", "1", 1);
    testsupport::Watchdog dog(1, "stuck test");
    const pid_t server = testsupport::Spawn({"sleep", "600"});
    (void)!write(pidPipe, &server, sizeof server);
    static std::mutex held;
    held.lock();
    std::thread waiter([] { std::lock_guard<std::mutex> lock(held); });
    waiter.join();
    std::abort();  // not reached
}

TEST(Watchdog, EndsAStuckProcessAndWhatItStarted) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes into our pipe
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EXIT(StuckTest(fds[1]), testing::ExitedWithCode(testsupport::Watchdog::kExitStatus),
                "watchdog: stuck test still running after 1 s");
    close(fds[1]);
    pid_t server = -1;
    ASSERT_EQ(read(fds[0], &server, sizeof server), static_cast<ssize_t>(sizeof server));
    close(fds[0]);
    ASSERT_GT(server, 0);
    // The server was the stuck process's child; once that is gone it is
    // reparented and reaped elsewhere, so "gone" is: no such process, or a
    // zombie about to be reaped. Neither may still be sleeping.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        char path[64], state = 0;
        std::snprintf(path, sizeof path, "/proc/%d/stat", server);
        FILE* f = std::fopen(path, "r");
        if (!f) {
            gone = true;
            break;
        }
        int pid = 0;
        char comm[64];
        gone = std::fscanf(f, "%d %63s %c", &pid, comm, &state) == 3 && state == 'Z';
        std::fclose(f);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the process the stuck test started is still running";
    if (!gone) kill(server, SIGKILL);
}

}  // namespace
