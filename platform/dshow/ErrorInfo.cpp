#include "ErrorInfo.h"

#include <cstring>
#include <mutex>

namespace {
std::mutex g_lock;
std::string g_description;  // guarded by g_lock
}  // namespace

void SetErrorDescription(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_description.empty()) g_description = text;
}

std::string TakeErrorDescription() {
    std::lock_guard<std::mutex> lock(g_lock);
    std::string text;
    text.swap(g_description);
    return text;
}

std::string ErrnoText(int err) {
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which may not be in `buffer`.
    return strerror_r(err, buffer, sizeof buffer);
}
