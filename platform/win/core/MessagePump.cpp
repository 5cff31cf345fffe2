/*
 * Retrieves messages for the UI thread in a fixed order: cross-thread sends are delivered first,
 * then come posted messages, routed input, quit, paint and timers. Peek makes one pass over these
 * sources, GetOne repeats it with WaitForWork in between, and Translate and Dispatch act on the
 * result. RunModal nests the same loop on the stack and keeps its frame in m_modal, where EndModal
 * finds it and marks it done. Handlers may destroy windows at nearly any step, so handles are
 * checked with IsLocal before their records are used.
 */
#include "core/MessagePump.h"

#include "Message.h"
#include "Window.h"
#include "core/WindowCore.h"

#include <algorithm>

namespace ktwin {

namespace {

// A range of 0 to 0 accepts any message. With 0x100 to 0x109, WM_KEYDOWN (0x100) passes and
// WM_PAINT (0x0F) does not.
bool InRange(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

bool IsKeyDown(UINT m) { return m == WM_KEYDOWN || m == WM_SYSKEYDOWN; }

}  // namespace

MessagePump& MessagePump::Get() {
    static MessagePump* pump = new MessagePump();
    return *pump;
}

bool MessagePump::Peek(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
    WindowCore& core = WindowCore::Get();
    core.AdoptUiThread();
    Backend& backend = core.backend();
    // Every continue starts again at the top, so sends and posts that arrived meanwhile go ahead
    // of input. The bound ends the call with false if the rounds keep yielding nothing to return.
    for (int round = 0; round < 64; ++round) {
        core.queue().RunIncomingSends(
            [&](HWND h, UINT m, WPARAM w, LPARAM l) { return core.Send(h, m, w, l); });
        core.FlushForeignPosts();
        backend.Wait(0);

        PostedMessage pm;
        if (core.queue().TakePosted(filter, min, max, remove, &pm)) {
            if (pm.msg.hwnd && !core.IsLocal(pm.msg.hwnd)) {
                // A plain peek left the stale message in the queue; without this, the next round
                // would find the same one again.
                if (!remove) core.queue().TakePosted(filter, min, max, true, &pm);
                continue;  // the window is gone
            }
            *out = pm.msg;
            m_lastTime = out->time;
            m_lastPos = out->pt;
            return true;
        }

        // Input is routed when it is retrieved, so capture and focus
        // changes made by earlier messages apply to it.
        if (m_routed.empty() && core.queue().HasInput()) {
            PostedMessage routed;
            if (core.input().Next(&routed)) m_routed.push_back(std::move(routed));
            // Messages posted while routing (WM_MOUSELEAVE) come first, even
            // when the input itself gave no message.
            continue;
        }
        bool found = false;
        // A message that fails the filter stays in m_routed, and no further raw input is routed
        // until it has been retrieved.
        for (auto it = m_routed.begin(); it != m_routed.end(); ++it) {
            if (filter && it->msg.hwnd != filter) continue;
            if (!InRange(it->msg.message, min, max)) continue;
            if (!core.IsLocal(it->msg.hwnd)) {
                m_routed.erase(it);
                found = true;  // look again
                break;
            }
            *out = it->msg;
            // MSG has no room for the key's text, so the whole entry is handed over here for the
            // KeyText call in Translate.
            if (IsKeyDown(out->message)) core.input().RememberKey(*it);
            if (remove) m_routed.erase(it);
            m_lastTime = out->time;
            m_lastPos = out->pt;
            return true;
        }
        if (found) continue;

        int code = 0;
        if (!filter && core.queue().TakeQuit(&code)) {
            // TakeQuit cleared the flag, so a peek without removal has to set it again.
            if (!remove) core.queue().PostQuit(code);
            *out = MSG();
            out->message = WM_QUIT;
            out->wParam = static_cast<WPARAM>(code);
            return true;
        }

        if (InRange(WM_PAINT, min, max)) {
            // Nothing is consumed here, even with remove set: the window stays due until
            // BeginPaint or Validate clears its update state.
            if (HWND p = core.painter().NextToPaint(filter)) {
                *out = MSG();
                out->hwnd = p;
                out->message = WM_PAINT;
                out->time = static_cast<DWORD>(backend.NowMs());
                out->pt = core.input().pointer();
                return true;
            }
        }

        if (InRange(WM_TIMER, min, max)) {
            uint64_t now = backend.NowMs();
            if (Timer* t = core.timers().Due(now, filter)) {
                *out = MSG();
                out->hwnd = t->hwnd;
                out->message = WM_TIMER;
                out->wParam = t->id;
                out->lParam = reinterpret_cast<LPARAM>(t->proc);
                out->time = static_cast<DWORD>(now);
                out->pt = core.input().pointer();
                // The next time counts from now, not from the missed due time. A timer with period
                // 100 that was due at 1000 and is served at 1250 fires next at 1350, with no burst
                // to catch up.
                if (remove) t->due = now + t->period;
                m_lastTime = out->time;
                return true;
            }
        }
        return false;
    }
    return false;
}

void MessagePump::WaitForWork() {
    WindowCore& core = WindowCore::Get();
    Backend& backend = core.backend();
    int timeout = -1;
    uint64_t due;
    if (core.timers().NextDue(&due)) {
        uint64_t now = backend.NowMs();
        // An overdue timer gives 0; one due at 1500 when it is 1200 gives 300. The cap keeps the
        // value within int, and waking early is harmless because GetOne peeks again.
        timeout = due <= now ? 0 : static_cast<int>(std::min<uint64_t>(due - now, 1u << 30));
    }
    backend.Wait(timeout);
}

bool MessagePump::GetOne(MSG* msg, HWND filter, UINT min, UINT max) {
    for (;;) {
        if (Peek(msg, filter, min, max, true)) return msg->message != WM_QUIT;
        WaitForWork();
    }
}

LRESULT MessagePump::Dispatch(const MSG* msg) {
    if (!msg) return 0;
    WindowCore& core = WindowCore::Get();
    // A timer with a callback bypasses the window procedure. A null window is allowed, but a
    // window destroyed since retrieval drops the call.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (!msg->hwnd || core.IsLocal(msg->hwnd))
            proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(core.backend().NowMs()));
        return 0;
    }
    if (!msg->hwnd || !core.IsLocal(msg->hwnd)) return 0;
    return Rec(msg->hwnd)->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

bool MessagePump::Translate(const MSG* msg) {
    if (!msg || !IsKeyDown(msg->message)) return false;
    std::wstring text;
    WindowCore& core = WindowCore::Get();
    if (!core.input().KeyText(*msg, &text)) return false;
    UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The characters are posted, so Peek returns them before it routes the next key.
    for (wchar_t ch : text) core.Post(msg->hwnd, charMsg, static_cast<WPARAM>(ch), msg->lParam);
    return true;
}

int MessagePump::PumpPending() {
    int n = 0;
    MSG msg;
    for (int guard = 0; guard < 100000; ++guard) {
        if (!Peek(&msg, nullptr, 0, 0, true)) break;
        if (msg.message == WM_QUIT) {
            // The quit is put back for the enclosing loop to see, and is not counted in the
            // result.
            WindowCore::Get().queue().PostQuit(static_cast<int>(msg.wParam));
            break;
        }
        Translate(&msg);
        Dispatch(&msg);
        ++n;
    }
    return n;
}

int MessagePump::RunModal(HWND hwnd, const std::function<bool(MSG&)>& preTranslate) {
    WindowCore& core = WindowCore::Get();
    if (!core.IsLocal(hwnd)) return -1;
    HWND owner = Rec(hwnd)->isChild() ? nullptr : Rec(hwnd)->owner;
    ModalFrame frame{hwnd};
    // The owner is recorded only if this loop disabled it. One already disabled, say by an outer
    // modal loop, is left for that loop to enable.
    if (owner && core.IsLocal(owner) && !(Rec(owner)->style & WS_DISABLED)) {
        core.Enable(owner, false);
        frame.owner = owner;
    }
    m_modal.push_back(&frame);
    MSG msg;
    while (!frame.done && core.IsLocal(hwnd)) {
        if (!GetOne(&msg, nullptr, 0, 0)) {
            // Quit ends this loop with the frame's default result of -1 and is posted again so the
            // outer loops end too.
            core.queue().PostQuit(static_cast<int>(msg.wParam));
            break;
        }
        if (preTranslate && preTranslate(msg)) continue;
        if (!preTranslate && core.IsLocal(hwnd) && IsDialogMessageW(hwnd, &msg)) continue;
        Translate(&msg);
        Dispatch(&msg);
    }
    // Loops started inside this one have ended by now (they run on this stack).
    m_modal.erase(std::remove(m_modal.begin(), m_modal.end(), &frame), m_modal.end());
    bool wasActive = core.IsLocal(hwnd) && core.active() == hwnd;
    if (frame.owner && core.IsLocal(frame.owner)) core.Enable(frame.owner, true);
    // Activation returns to the owner if the modal window still held it or no window has it;
    // otherwise the window that is active now keeps it.
    if (owner && core.IsLocal(owner) && (wasActive || !core.active()) && (Rec(owner)->style & WS_VISIBLE) &&
        core.CanActivate(owner))
        core.Activate(owner, WA_ACTIVE, true);
    return frame.result;
}

void MessagePump::EndModal(HWND hwnd, int result) {
    // The search runs from the innermost loop outwards and skips finished frames. An outer loop
    // ended this way returns only after the loops nested inside it have.
    for (auto it = m_modal.rbegin(); it != m_modal.rend(); ++it) {
        if ((*it)->hwnd == hwnd && !(*it)->done) {
            (*it)->done = true;
            (*it)->result = result;
            // The owner comes back now, so hiding the window next hands
            // the activation straight to it.
            WindowCore& core = WindowCore::Get();
            HWND owner = (*it)->owner;
            (*it)->owner = nullptr;
            if (owner && core.IsLocal(owner)) core.Enable(owner, true);
            WindowCore::Get().Post(nullptr, WM_NULL, 0, 0);  // wake the loop
            return;
        }
    }
}

bool MessagePump::InModal(HWND hwnd) const {
    for (auto* f : m_modal)
        if (f->hwnd == hwnd && !f->done) return true;
    return false;
}

}  // namespace ktwin
