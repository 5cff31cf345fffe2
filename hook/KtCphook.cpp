#include "KtCphook.h"

#include "HotKeyListener.h"

namespace {
// One watch per process. Deliberately never destroyed: the library may be
// unloaded or the process may end with a watch running, and joining a
// thread from a static destructor at exit is not worth the risk.
ktcphook::HotKeyListener& Listener() {
    static auto* listener = new ktcphook::HotKeyListener();
    return *listener;
}
}  // namespace

KTCPHOOK_API BOOL ktcpdll_StartHook(HWND hwnd) { return Listener().Start(hwnd) ? TRUE : FALSE; }

KTCPHOOK_API void ktcpdll_StopHook() { Listener().Stop(); }
