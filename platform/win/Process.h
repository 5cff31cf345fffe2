#pragma once
// Process and system facilities: the named mutex, last error, module path,
// files, text conversion, privileges and run-time lookup of the layered
// window functions. Thread-safe.

#include "WinTypes.h"

DWORD GetLastError();
void SetLastError(DWORD err);

// A named mutex held for the life of the handle or the process: an
// exclusive lock on a file named after `name` in $XDG_RUNTIME_DIR (else
// /tmp). When another holder exists, a handle is still returned and
// GetLastError() gives ERROR_ALREADY_EXISTS. The lock disappears when the
// process ends, also by a crash.
HANDLE CreateMutexW(SECURITY_ATTRIBUTES* attrs, BOOL initialOwner, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);
BOOL CloseHandle(HANDLE h);

// The running program's path (/proc/self/exe). Returns the length copied,
// `size` when truncated.
DWORD GetModuleFileNameW(HMODULE mod, LPWSTR buf, DWORD size);
HMODULE GetModuleHandleW(LPCWSTR name);
BOOL PathFileExistsW(LPCWSTR path);
BOOL DeleteFileW(LPCWSTR path);

// CP_ACP, CP_THREAD_ACP, CP_OEMCP and CP_UTF8 are all UTF-8. A count of -1
// means "up to and including the terminator". A zero output size asks for
// the size needed.
int WideCharToMultiByte(UINT cp, DWORD flags, LPCWSTR src, int srcLen, char* dst, int dstSize, const char* defChar,
                        BOOL* usedDef);
int MultiByteToWideChar(UINT cp, DWORD flags, const char* src, int srcLen, LPWSTR dst, int dstSize);

// Nothing to ask for on Linux: these succeed.
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
BOOL OpenProcessToken(HANDLE process, DWORD access, HANDLE* token);
BOOL LookupPrivilegeValueW(LPCWSTR system, LPCWSTR name, LUID* luid);
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* state, DWORD len,
                           TOKEN_PRIVILEGES* prev, DWORD* retLen);

// "user32.dll" (any case) gives SetLayeredWindowAttributes and
// UpdateLayeredWindow; other libraries are not found.
HMODULE LoadLibraryW(LPCWSTR name);
FARPROC GetProcAddress(HMODULE mod, const char* name);
BOOL FreeLibrary(HMODULE mod);
