#pragma once
// Retrieval and dispatch of messages for the UI thread, and the stack of
// modal loops.

#include "WinTypes.h"
#include "core/MessageQueue.h"

#include <deque>
#include <functional>
#include <vector>

namespace ktwin {

class WindowCore;

class MessagePump {
public:
    static MessagePump& Get();

    // One message if any is due now (see Message.h for the order).
    bool Peek(MSG* msg, HWND filter, UINT min, UINT max, bool remove);
    // Waits for a message; false for WM_QUIT.
    bool GetOne(MSG* msg, HWND filter, UINT min, UINT max);
    // Blocks until something may be due (input, a post, a timer).
    void WaitForWork();
    LRESULT Dispatch(const MSG* msg);
    bool Translate(const MSG* msg);
    int PumpPending();

    int RunModal(HWND hwnd, const std::function<bool(MSG&)>& preTranslate);
    void EndModal(HWND hwnd, int result);
    bool InModal(HWND hwnd) const;

    DWORD lastTime() const { return m_lastTime; }
    POINT lastPos() const { return m_lastPos; }

private:
    struct ModalFrame {
        HWND hwnd;
        HWND owner = nullptr;   // disabled by this loop, enabled again at its end
        bool done = false;
        int result = -1;
    };
    std::vector<ModalFrame*> m_modal;
    std::deque<PostedMessage> m_routed;  // routed input not yet retrieved
    DWORD m_lastTime = 0;
    POINT m_lastPos;
};

}  // namespace ktwin
