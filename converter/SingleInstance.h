#pragma once
// A named, system-wide mutex, held from construction to destruction: an
// exclusive flock on a file named after the mutex in $XDG_RUNTIME_DIR (else
// /tmp). The kernel drops the lock when the process ends, also by a crash.

#include <string>

class SingleInstance {
public:
    explicit SingleInstance(const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Another holder of the same name exists (this one then holds nothing).
    bool AlreadyExists() const { return m_alreadyExists; }
    // The lock could be neither taken nor found taken (no usable folder).
    bool Failed() const { return m_fd < 0 && !m_alreadyExists; }

private:
    int m_fd = -1;
    bool m_alreadyExists = false;
};
