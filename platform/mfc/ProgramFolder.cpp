/*
 * Finds the executable's folder through /proc, caches it under a lock and builds file paths on it.
 */
#include "ProgramFolder.h"

#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool FolderExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExecutableFolder() {
    std::string buf(4096, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return "./";
        // readlink truncates silently, so a result that fills the buffer may be cut; the buffer
        // doubles and the call is repeated.
        if (static_cast<size_t>(n) < buf.size()) {
            buf.resize(static_cast<size_t>(n));
            break;
        }
        buf.resize(buf.size() * 2);
    }
    const size_t slash = buf.rfind('/');
    if (slash == std::string::npos) return "./";
    return buf.substr(0, slash + 1);
}

}  // namespace

CString GetProgramFolder() {
    static std::mutex mutex;
    static std::string cached;
    std::lock_guard<std::mutex> lock(mutex);
    if (cached.empty() || !FolderExists(cached)) cached = ExecutableFolder();
    return CString::FromAnsi(cached);
}

CString GetProgramPath(const wchar_t* relative) {
    CString rel(relative);
    // Converting first lets the loop below strip leading backslashes too: "\data\a.txt" becomes
    // "data/a.txt".
    rel.Replace(L'\\', L'/');
    while (!rel.IsEmpty() && rel[0] == L'/') rel.Delete(0);
    return GetProgramFolder() + rel;
}
