/*
 * Process-level Win32 calls are carried out with POSIX ones: a named mutex is an flock on a file,
 * paths and text go through the UTF-8 codec, and token and library calls answer with fixed values.
 * Failures are reported through a per-thread last error. Mutex handles are heap objects listed in
 * one set under a lock, and a handle must be found in that set before it is dereferenced.
 */
#include "Process.h"
#include "utf8/Utf8.h"

#include "Window.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

// Each thread has its own value, so a failure on one thread cannot overwrite what another is about
// to read.
thread_local DWORD t_lastError = 0;

// UTF-8 <-> UTF-32 (wchar_t). Malformed input becomes U+FFFD.
std::string ToUtf8(const wchar_t* s, size_t n) { return ktutf8::FromWide(std::wstring_view(s, n)); }

std::wstring FromUtf8(const char* s, size_t n) { return ktutf8::ToWide(std::string_view(s, n)); }

std::string PathOf(LPCWSTR path) { return path ? ToUtf8(path, std::wcslen(path)) : std::string(); }

// The descriptor is -1 when no lock file is held: for an unnamed mutex, or when someone else has
// the lock.
struct MutexHandle {
    int fd = -1;
};

// Guards g_mutexes, the list of live handles. CloseHandle and ReleaseMutex test pointers against
// it, so an unknown value is rejected without being read.
std::mutex g_handlesMutex;
std::unordered_set<MutexHandle*> g_mutexes;

// Fixed marker values, not pointers: they are only compared and must never be dereferenced or
// freed.
HANDLE const kToken = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-8));
HMODULE const kUser32 = reinterpret_cast<HMODULE>(static_cast<intptr_t>(0x7532));
HMODULE const kSelf = reinterpret_cast<HMODULE>(static_cast<intptr_t>(0x5e1f));

std::string LockDir() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    // The variable is used only if it names an existing directory. Processes must arrive at the
    // same directory to exclude one another.
    if (xdg && *xdg && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) return xdg;
    return "/tmp";
}

}  // namespace

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD err) { t_lastError = err; }

HANDLE CreateMutexW(SECURITY_ATTRIBUTES*, BOOL, LPCWSTR name) {
    // Handed to the caller on success, who frees it with CloseHandle.
    auto h = std::make_unique<MutexHandle>();
    if (!name || !*name) {  // unnamed: private to the process, never "exists"
        SetLastError(ERROR_SUCCESS);
        std::lock_guard<std::mutex> lock(g_handlesMutex);
        // Inserted before release(), so that the unique_ptr still frees the object if the
        // insertion throws.
        g_mutexes.insert(h.get());
        return h.release();
    }
    std::string file = "ktwin-mutex-";
    // Separators are replaced to keep the name a single file in the lock directory: "Local\App"
    // gives "ktwin-mutex-Local_App.lock".
    for (char c : PathOf(name)) file += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    file += ".lock";
    std::string path = LockDir() + "/" + file;
    // Close-on-exec: programs we start must not keep the lock alive.
    h->fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (h->fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Non-blocking, so the call returns at once when the lock is taken. An flock belongs to the
    // opened file, so a second call with the same name in this process also finds it held. Success
    // clears the last error, because callers read it to tell a new mutex from an existing one.
    if (flock(h->fd, LOCK_EX | LOCK_NB) == 0) {
        SetLastError(ERROR_SUCCESS);
    } else {
        // Held elsewhere: like the system, return a handle and say so.
        close(h->fd);
        h->fd = -1;
        SetLastError(ERROR_ALREADY_EXISTS);
    }
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    g_mutexes.insert(h.get());
    return h.release();
}

BOOL ReleaseMutex(HANDLE mutex) {
    std::lock_guard<std::mutex> lock(g_handlesMutex);
    // Only tells whether the handle is known; the file lock stays until CloseHandle.
    return g_mutexes.count(static_cast<MutexHandle*>(mutex)) ? TRUE : FALSE;
}

BOOL CloseHandle(HANDLE h) {
    if (h == kToken) return TRUE;
    auto* m = static_cast<MutexHandle*>(h);
    {
        std::lock_guard<std::mutex> lock(g_handlesMutex);
        // Erasing is both the validity check and the claim: of two threads closing one handle,
        // just one gets past this, and a repeated close fails with ERROR_INVALID_HANDLE.
        if (!g_mutexes.erase(m)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    if (m->fd >= 0) close(m->fd);  // releases the lock
    delete m;
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE, LPWSTR buf, DWORD size) {
    char path[PATH_MAX];
    // readlink writes no terminator, so the returned length is what bounds the text from here on.
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n < 0 || !buf || size == 0) return 0;
    std::wstring w = FromUtf8(path, static_cast<size_t>(n));
    // The terminator needs a place too: a path of 5 characters with size 5 is cut to 4 plus the
    // zero, and 5 is returned. Sizes count wchar_t, not bytes.
    if (w.size() >= size) {
        std::wmemcpy(buf, w.data(), size - 1);
        buf[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::wmemcpy(buf, w.data(), w.size());
    buf[w.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(w.size());
}

HMODULE GetModuleHandleW(LPCWSTR name) {
    if (!name) return kSelf;
    return LoadLibraryW(name);
}

BOOL PathFileExistsW(LPCWSTR path) {
    if (!path || !*path) return FALSE;
    struct stat st;
    return stat(PathOf(path).c_str(), &st) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileW(LPCWSTR path) {
    if (!path) return FALSE;
    std::string p = PathOf(path);
    struct stat st;
    if (stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(p.c_str()) != 0) {
        // A missing file keeps its own code; every other failure of unlink is reported as access
        // denied.
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

int WideCharToMultiByte(UINT, DWORD, LPCWSTR src, int srcLen, char* dst, int dstSize, const char*, BOOL* usedDef) {
    if (usedDef) *usedDef = FALSE;
    if (!src) return 0;
    // With a negative count the terminator is converted and counted: "é" gives 2 bytes plus the
    // zero, so 3. With an explicit count no terminator is added.
    size_t n = srcLen < 0 ? std::wcslen(src) + 1 : static_cast<size_t>(srcLen);
    std::string out = ToUtf8(src, n);
    if (dstSize == 0) return static_cast<int>(out.size());
    // Nothing is written when the buffer is too small; there is no partial result.
    if (!dst || out.size() > static_cast<size_t>(dstSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size());
    return static_cast<int>(out.size());
}

int MultiByteToWideChar(UINT, DWORD, const char* src, int srcLen, LPWSTR dst, int dstSize) {
    if (!src) return 0;
    size_t n = srcLen < 0 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
    // One element per code point: a 4-byte sequence becomes a single wchar_t, not a surrogate
    // pair.
    std::wstring out = FromUtf8(src, n);
    if (dstSize == 0) return static_cast<int>(out.size());
    if (!dst || out.size() > static_cast<size_t>(dstSize)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wmemcpy(dst, out.data(), out.size());
    return static_cast<int>(out.size());
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

BOOL OpenProcessToken(HANDLE, DWORD, HANDLE* token) {
    if (token) *token = kToken;
    return TRUE;
}

BOOL LookupPrivilegeValueW(LPCWSTR, LPCWSTR, LUID* luid) {
    if (luid) {
        luid->LowPart = 20;  // the debug privilege's usual number
        luid->HighPart = 0;
    }
    return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE, BOOL, TOKEN_PRIVILEGES*, DWORD, TOKEN_PRIVILEGES*, DWORD* retLen) {
    if (retLen) *retLen = 0;
    // Win32 callers check the last error even after TRUE, to see whether all privileges were
    // assigned, so a stale value must not remain.
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

HMODULE LoadLibraryW(LPCWSTR name) {
    if (!name) return nullptr;
    std::wstring n;
    // Folding the case makes "USER32.DLL" match; a name with a directory in front does not.
    for (const wchar_t* p = name; *p; ++p) n += static_cast<wchar_t>(std::towlower(*p));
    if (n == L"user32.dll" || n == L"user32") return kUser32;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

FARPROC GetProcAddress(HMODULE mod, const char* name) {
    // Only the handle from LoadLibraryW has functions to look up; the program's own handle gives
    // null. Names are compared with their case.
    if (mod != kUser32 || !name) return nullptr;
    if (std::strcmp(name, "SetLayeredWindowAttributes") == 0)
        return reinterpret_cast<FARPROC>(&SetLayeredWindowAttributes);
    if (std::strcmp(name, "UpdateLayeredWindow") == 0) return reinterpret_cast<FARPROC>(&UpdateLayeredWindow);
    return nullptr;
}

BOOL FreeLibrary(HMODULE mod) { return mod == kUser32 ? TRUE : FALSE; }
