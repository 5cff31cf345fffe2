/*
 * Resolves the link to the running executable and cuts its path after the last slash.
 */
#include "ProgramFolder.h"

#include <unistd.h>
#include <vector>

std::string GetProgramFolder() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink cuts long paths silently, so a completely filled buffer counts as too small.
        if (static_cast<size_t>(n) < buf.size()) {
            std::string path(buf.data(), static_cast<size_t>(n));
            size_t slash = path.rfind('/');
            return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        }
        buf.resize(buf.size() * 2);
    }
}
