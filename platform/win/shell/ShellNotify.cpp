/*
 * Implements tray icons on top of the backend. Each entry ties an owner window and id to a native
 * tray icon; Shell_NotifyIconW finds it by that pair to add, change or remove it. Mouse events
 * travel back from the backend through a handler that posts the entry's callback message to the
 * owner. The list is unlocked and belongs to the UI thread.
 */
#include "shell/ShellNotify.h"

#include "Message.h"
#include "core/WindowCore.h"
#include "resources/Resources.h"

#include <cwchar>
#include <memory>
#include <vector>

using ktwin::WindowCore;

namespace {

struct TrayEntry {
    HWND owner;
    UINT id;
    UINT callback = 0;  // 0: no callback message
    std::wstring tip;
    ktwin::NativeId native = 0;
};

// Every icon of the process. UI thread only.
std::vector<std::unique_ptr<TrayEntry>>& Entries() {
    static std::vector<std::unique_ptr<TrayEntry>> entries;
    return entries;
}

TrayEntry* FindEntry(HWND owner, UINT id) {
    for (auto& e : Entries())
        if (e->owner == owner && e->id == id) return e.get();
    return nullptr;
}

// Reads at most 128 characters, so a tip that fills the array without a terminator is still
// handled.
std::wstring TipOf(const NOTIFYICONDATAW& d) { return std::wstring(d.szTip, wcsnlen(d.szTip, 128)); }

UINT MouseMessage(ktwin::MouseButton b, bool pressed) {
    switch (b) {
    case ktwin::MouseButton::Left: return pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case ktwin::MouseButton::Right: return pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case ktwin::MouseButton::Middle: return pressed ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    return 0;
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
    if (!data || data->cbSize == 0) return FALSE;
    WindowCore& core = WindowCore::Get();
    core.AdoptUiThread();
    ktwin::Backend& backend = core.backend();
    TrayEntry* entry = FindEntry(data->hWnd, data->uID);
    switch (message) {
    case NIM_ADD: {
        // The pair of window and id must be new, and the owner must be a window that the core
        // counts as local.
        if (entry || !core.IsLocal(data->hWnd)) return FALSE;
        auto owned = std::make_unique<TrayEntry>();
        owned->owner = data->hWnd;
        owned->id = data->uID;
        if (data->uFlags & NIF_MESSAGE) owned->callback = data->uCallbackMessage;
        if (data->uFlags & NIF_TIP) owned->tip = TipOf(*data);
        HICON icon = (data->uFlags & NIF_ICON) ? data->hIcon : nullptr;
        HWND owner = owned->owner;
        UINT id = owned->id;
        // The handler looks the entry up at each event: the callback
        // message may change, and the entry may be gone.
        owned->native = backend.AddTrayIcon(
            GetIconPicture(icon, 32), GetIconPicture(icon, 16), owned->tip,
            [owner, id](ktwin::MouseButton b, bool pressed, int, int) {
                TrayEntry* e = FindEntry(owner, id);
                if (!e || !e->callback) return;
                // Posted, so the handler does not wait for the owner. Releasing the right button
                // on icon 1 posts the callback with wParam 1 and lParam WM_RBUTTONUP.
                PostMessageW(owner, e->callback, static_cast<WPARAM>(id), static_cast<LPARAM>(MouseMessage(b, pressed)));
            });
        // The list holds pointers, so an entry keeps its address when the vector grows.
        Entries().push_back(std::move(owned));
        return TRUE;
    }
    case NIM_MODIFY: {
        if (!entry) return FALSE;
        // Only fields whose flag is set are changed; the rest keep their earlier values.
        if (data->uFlags & NIF_MESSAGE) entry->callback = data->uCallbackMessage;
        if (data->uFlags & NIF_TIP) entry->tip = TipOf(*data);
        if (data->uFlags & NIF_ICON)
            backend.SetTrayIconPictures(entry->native, GetIconPicture(data->hIcon, 32),
                                        GetIconPicture(data->hIcon, 16));
        if (data->uFlags & NIF_TIP) backend.SetTrayIconTip(entry->native, entry->tip);
        return TRUE;
    }
    case NIM_DELETE: {
        if (!entry) return FALSE;
        // Must precede the erase, which frees the entry that holds the native id.
        backend.RemoveTrayIcon(entry->native);
        auto& all = Entries();
        for (auto it = all.begin(); it != all.end(); ++it)
            if (it->get() == entry) {
                all.erase(it);
                // The erase invalidates the iterator, so the loop has to end here.
                break;
            }
        return TRUE;
    }
    default: return FALSE;
    }
}
