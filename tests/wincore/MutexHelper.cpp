// Takes the named mutex given as argv[1] and reports GetLastError() on
// stdout. With "hold", keeps it until killed; otherwise exits with 0
// (created) or 1 (it already existed).
#include "Process.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    wchar_t name[256];
    MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, name, 256);
    HANDLE m = CreateMutexW(nullptr, TRUE, name);
    DWORD err = GetLastError();
    std::printf("%u\n", static_cast<unsigned>(err));
    std::fflush(stdout);
    if (argc > 2 && std::string(argv[2]) == "hold")
        for (;;) pause();
    CloseHandle(m);
    return err == ERROR_ALREADY_EXISTS ? 1 : 0;
}
