/*
 * Keeps a table of named factories and the one backend the program currently uses. Factories are
 * registered by name; the first CurrentBackend call builds one, and UseBackend can replace it at
 * any time. One mutex guards the table and the owning pointer, while an atomic copy of the pointer
 * lets later calls skip the lock.
 */
#include "backend/Backend.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace ktwin {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, BackendFactory> factories;
    std::unique_ptr<Backend> current;
    std::atomic<Backend*> fast{nullptr};
};

// Built on first use, so factories can register from static initialisers in other files whatever
// order those run in.
Registry& Reg() {
    static Registry* r = new Registry();  // lives for the whole process
    return *r;
}

// Call with the mutex held. The factory runs under that lock, so it must not call back into this
// registry.
std::unique_ptr<Backend> Make(Registry& r, const std::string& name) {
    auto it = r.factories.find(name);
    if (it == r.factories.end()) return nullptr;
    return it->second();
}

}  // namespace

bool RegisterBackendFactory(const char* name, BackendFactory factory) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.factories[name] = std::move(factory);
    return true;
}

Backend& CurrentBackend() {
    Registry& r = Reg();
    if (Backend* b = r.fast.load(std::memory_order_acquire)) return *b;
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.current) {
        const char* env = std::getenv("KTWIN_BACKEND");
        // Unset and empty both select x11.
        std::string name = env && *env ? env : "x11";
        r.current = Make(r, name);
        if (!r.current && name != "memory") {
            std::fprintf(stderr, "window layer: the %s backend cannot start; using the in-memory screen\n",
                         name.c_str());
            r.current = Make(r, "memory");
        }
        if (!r.current) {
            std::fprintf(stderr, "window layer: no backend available\n");
            std::abort();
        }
        // Published last, with release order, so a lock-free reader sees a fully built backend.
        r.fast.store(r.current.get(), std::memory_order_release);
    }
    return *r.current;
}

bool UseBackend(const char* name) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.current && std::string(r.current->Name()) == name) return true;
    std::unique_ptr<Backend> b = Make(r, name);
    if (!b) return false;
    // The previous backend stays alive: the core may still hold its
    // pointer until its next call switches over.
    (void)r.current.release();
    r.current = std::move(b);
    r.fast.store(r.current.get(), std::memory_order_release);
    return true;
}

}  // namespace ktwin
