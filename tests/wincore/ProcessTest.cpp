// Process facilities: the named mutex across processes, text conversion,
// module path, files and the run-time lookup of user32 functions.
#include "Process.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "Watchdog.h"
#include "Window.h"

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts the helper holding the mutex and waits until it has it.
pid_t StartHolder(const std::string& name, std::string* firstLine) {
    int fds[2];
    // The -1 given back on failure is caught by the caller's ASSERT_GT.
    if (pipe(fds) != 0) return -1;
    pid_t pid = testsupport::Spawn({MUTEX_HELPER, name, "hold"}, fds[1]);
    // The parent's copy of the write end must be closed, or the read below would never see the end
    // of the pipe if the helper died before printing its line.
    close(fds[1]);
    // The helper prints its line after CreateMutexW, so once the newline has arrived the mutex
    // exists and firstLine holds the helper's GetLastError().
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') *firstLine += c;
    close(fds[0]);
    return pid;
}

}  // namespace

TEST(Process, NamedMutexIsSeenByOtherProcessesAndDiesWithItsOwner) {
    testsupport::Watchdog dog(30, "mutex");
    testsupport::TempDir dir;
    // Set before the first mutex is created and before a helper is started.
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    const std::string name = "{A54EFEE8-6DB0-4605-82C2-BF7A17F537D4}";
    // Widening char by char is enough because the name is plain ASCII.
    std::wstring wname(name.begin(), name.end());

    // Creation succeeds whether or not the name is taken; GetLastError() tells the cases apart, 0
    // for a new mutex and ERROR_ALREADY_EXISTS for one that was there.
    HANDLE mine = CreateMutexW(nullptr, TRUE, wname.c_str());
    ASSERT_TRUE(mine);
    EXPECT_EQ(GetLastError(), 0u);
    // A second process sees it.
    EXPECT_EQ(testsupport::Run({MUTEX_HELPER, name}), 1);
    CloseHandle(mine);
    // The helper's exit code is 0 now, as the only handle was closed above and the name is free
    // again.
    EXPECT_EQ(testsupport::Run({MUTEX_HELPER, name}), 0);

    // Held by another process, then that process is killed: free again.
    std::string line;
    pid_t holder = StartHolder(name, &line);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(line, "0");
    HANDLE second = CreateMutexW(nullptr, TRUE, wname.c_str());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Closed before the kill, so that this process doesn't keep the name alive itself and only the
    // holder's death can free it.
    CloseHandle(second);
    kill(holder, SIGKILL);
    // kill only sends the signal; waiting makes sure the process is gone before the mutex is
    // created again.
    waitpid(holder, nullptr, 0);
    HANDLE third = CreateMutexW(nullptr, TRUE, wname.c_str());
    EXPECT_EQ(GetLastError(), 0u);
    CloseHandle(third);
    unsetenv("XDG_RUNTIME_DIR");
}

TEST(Process, Utf8ConversionsRoundTripAndReportSizes) {
    struct Case {
        const wchar_t* wide;
        const char* utf8;
    } cases[] = {
        {L"", ""},
        {L"abc", "abc"},
        {L"C:\\new.avi", "C:\\new.avi"},
        {L"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
        {L"\u20ac", "\xe2\x82\xac"},
        {L"\U0001F600", "\xf0\x9f\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        // A null buffer of size 0 asks for the size needed. With length -1 the terminator counts
        // too, so the euro sign gives 3 + 1 = 4. The three code pages used in this loop are all
        // expected to mean UTF-8.
        int need = WideCharToMultiByte(CP_ACP, 0, c.wide, -1, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(need, static_cast<int>(std::strlen(c.utf8)) + 1);  // with the terminator
        std::string out(need, '\0');
        EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, c.wide, -1, &out[0], need, nullptr, nullptr), need);
        EXPECT_STREQ(out.c_str(), c.utf8);
        // Large enough for the longest case, ten characters and the terminator.
        wchar_t back[16];
        int n = MultiByteToWideChar(CP_THREAD_ACP, 0, c.utf8, -1, back, 16);
        EXPECT_EQ(n, static_cast<int>(std::wcslen(c.wide)) + 1);
        EXPECT_STREQ(back, c.wide);
    }
    // Too small a buffer fails; malformed input becomes U+FFFD.
    char small[2];
    // An explicit length of 3 leaves out the terminator, but the three bytes still don't fit into
    // two.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"abc", 3, small, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    wchar_t bad[4];
    // Two bytes in, two characters out: 'a' stays and the byte 0xFF, which can't occur in UTF-8,
    // is replaced. No terminator is written, so bad can't be read as a string.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\xff", 2, bad, 4), 2);
    EXPECT_EQ(bad[1], L'\xFFFD');
}

TEST(Process, ModulePathFilesAndRuntimeLookup) {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    std::wstring p(path, n);
    EXPECT_EQ(p.substr(p.rfind(L'/') + 1), L"wincore_test");
    EXPECT_TRUE(PathFileExistsW(path));
    wchar_t tiny[4];
    // The return value is the buffer size: three characters of the path and the terminator.
    EXPECT_EQ(GetModuleFileNameW(nullptr, tiny, 4), 4u);  // truncated, still terminated
    EXPECT_EQ(tiny[3], L'\0');

    testsupport::TempDir dir;
    std::string file = dir / "pipCap.dat";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is looked up.
    std::ofstream(file) << "x";
    std::wstring wfile(file.begin(), file.end());
    EXPECT_TRUE(PathFileExistsW(wfile.c_str()));
    EXPECT_TRUE(DeleteFileW(wfile.c_str()));
    EXPECT_FALSE(PathFileExistsW(wfile.c_str()));
    EXPECT_FALSE(DeleteFileW(wfile.c_str()));

    // Spelled with a capital here and in lower case in the layered window test; both have to find
    // the module.
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    ASSERT_TRUE(user32);
    // The lookup must give the very function that a direct call uses, not a separate copy.
    EXPECT_EQ(GetProcAddress(user32, "UpdateLayeredWindow"), reinterpret_cast<FARPROC>(&UpdateLayeredWindow));
    EXPECT_EQ(GetProcAddress(user32, "NoSuchFunction"), nullptr);
    EXPECT_EQ(LoadLibraryW(L"gdi32.dll"), nullptr);

    HANDLE token = nullptr;
    LUID luid;
    TOKEN_PRIVILEGES tp;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    EXPECT_TRUE(LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &luid));
    EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &tp, sizeof(tp), nullptr, nullptr));
    EXPECT_TRUE(CloseHandle(token));
}
