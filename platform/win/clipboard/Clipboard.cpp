/*
 * Runs clipboard access as a session held in one static Session that the public functions share.
 * Opening starts a blank session, setting or emptying changes only that session, and closing hands
 * the result to the backend in one step. Reads prefer the session's own text and go to the backend
 * only when the session has neither set nor emptied anything. Inside, text is a wide string; it is
 * converted from or to a memory handle at the edges.
 */
#include "clipboard/Clipboard.h"

#include "Process.h"
#include "backend/Backend.h"
#include "core/WindowCore.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace {

constexpr DWORD kErrorClipboardNotOpen = 1418;

// What the clipboard holds while it is open: the content set in this
// session (published at close) and the handles given out to readers.
struct Session {
    bool open = false;
    HWND window = nullptr;
    bool emptied = false;                 // EmptyClipboard ran: publish at close
    std::optional<std::wstring> pending;  // text set in this session
    std::map<UINT, HGLOBAL> handles;      // given out or taken over; freed at close
};

Session& State() {
    static Session s;
    return s;
}

bool IsText(UINT format) { return format == CF_TEXT || format == CF_UNICODETEXT; }

// Frees the session's handles except `keep`, so that SetClipboardData can be given a handle the
// session already holds without losing it.
void FreeHandles(Session& s, HGLOBAL keep = nullptr) {
    for (auto& [format, h] : s.handles)
        if (h != keep) GlobalFree(h);
    s.handles.clear();
}

// The text a data handle holds, up to its first NUL or its end.
bool TextFromHandle(UINT format, HGLOBAL mem, std::wstring* out) {
    // An empty block cannot even hold the terminator.
    SIZE_T size = GlobalSize(mem);
    if (size == 0) return false;
    const void* p = GlobalLock(mem);
    if (!p) return false;
    if (format == CF_UNICODETEXT) {
        const auto* w = static_cast<const wchar_t*>(p);
        // A size that is no multiple of wchar_t is rounded down, so the scan stays inside the
        // block even without a terminator.
        size_t n = size / sizeof(wchar_t);
        size_t len = 0;
        while (len < n && w[len]) ++len;
        out->assign(w, len);
    } else {
        const auto* c = static_cast<const char*>(p);
        size_t len = 0;
        while (len < size && c[len]) ++len;
        int wlen = MultiByteToWideChar(CP_UTF8, 0, c, static_cast<int>(len), nullptr, 0);
        out->assign(static_cast<size_t>(wlen), L'\0');
        if (wlen > 0) MultiByteToWideChar(CP_UTF8, 0, c, static_cast<int>(len), out->data(), wlen);
    }
    GlobalUnlock(mem);
    return true;
}

HGLOBAL HandleFromText(UINT format, const std::wstring& text) {
    if (format == CF_UNICODETEXT) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        // When the allocation failed, GlobalLock finds no block for the null handle, the copy is
        // skipped and null goes back to the caller.
        if (auto* p = static_cast<wchar_t*>(GlobalLock(h))) {
            std::wmemcpy(p, text.c_str(), text.size() + 1);
            GlobalUnlock(h);
        }
        return h;
    }
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(n) + 1);
    if (auto* p = static_cast<char*>(GlobalLock(h))) {
        if (n > 0)
            WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), p, n, nullptr, nullptr);
        p[n] = 0;
        GlobalUnlock(h);
    }
    return h;
}

ktwin::Backend& Backend() { return ktwin::WindowCore::Get().backend(); }

}  // namespace

BOOL OpenClipboard(HWND owner) {
    Session& s = State();
    // The same window may open again and keeps its session, pending text included; a single
    // CloseClipboard then ends it.
    if (s.open && s.window != owner) return FALSE;
    if (!s.open) {
        s = Session();
        s.open = true;
        s.window = owner;
    }
    return TRUE;
}

BOOL CloseClipboard() {
    Session& s = State();
    if (!s.open) {
        SetLastError(kErrorClipboardNotOpen);
        return FALSE;
    }
    // Pending text wins over the emptied flag, because a session may empty first and then set. A
    // session that only read leaves the backend's clipboard alone.
    if (s.pending)
        Backend().SetClipboardText(&*s.pending);
    else if (s.emptied)
        Backend().SetClipboardText(nullptr);
    // Must come before the reset: assigning a new Session drops the raw handles without freeing
    // their blocks.
    FreeHandles(s);
    s = Session();
    return TRUE;
}

BOOL EmptyClipboard() {
    Session& s = State();
    if (!s.open) {
        SetLastError(kErrorClipboardNotOpen);
        return FALSE;
    }
    FreeHandles(s);
    s.pending.reset();
    s.emptied = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
    Session& s = State();
    if (!s.open) {
        SetLastError(kErrorClipboardNotOpen);
        return nullptr;
    }
    std::wstring text;
    // The text is checked and copied before anything is freed, so a refused handle leaves the
    // session unchanged and still belongs to the caller.
    if (!IsText(format) || !mem || !TextFromHandle(format, mem, &text)) return nullptr;
    // Text handed out earlier no longer matches.
    FreeHandles(s, mem);
    s.handles[format] = mem;
    // One text serves both formats: after CF_TEXT is set, asking for CF_UNICODETEXT builds a
    // second handle from it.
    s.pending = std::move(text);
    return mem;
}

HANDLE GetClipboardData(UINT format) {
    Session& s = State();
    if (!s.open) {
        SetLastError(kErrorClipboardNotOpen);
        return nullptr;
    }
    if (!IsText(format)) return nullptr;
    auto it = s.handles.find(format);
    if (it != s.handles.end()) return it->second;
    std::wstring text;
    if (s.pending) {
        text = *s.pending;
    } else if (s.emptied || !Backend().GetClipboardText(&text)) {
        return nullptr;
    }
    HGLOBAL h = HandleFromText(format, text);
    // Kept so that a repeated read returns the same handle. Backend text is not made pending, so
    // reading publishes nothing at close.
    if (h) s.handles[format] = h;
    return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (!IsText(format)) return FALSE;
    Session& s = State();
    // Unpublished changes of an open session decide first; a closed clipboard can be queried too
    // and goes straight to the backend.
    if (s.open && s.pending) return TRUE;
    if (s.open && s.emptied) return FALSE;
    std::wstring text;
    return Backend().GetClipboardText(&text) ? TRUE : FALSE;
}

HWND GetOpenClipboardWindow() {
    Session& s = State();
    return s.open ? s.window : nullptr;
}
