#pragma once
// The UI thread's queues: posted messages, raw input from the backend, and
// messages sent from other threads waiting for their result. Posting and
// sending from other threads is thread-safe; everything else runs on the UI
// thread.

#include "WinTypes.h"
#include "backend/Backend.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace ktwin {

// Raw input as the backend reported it; routed to a window when retrieved.
struct InputEvent {
    enum class Type { Motion, Button, Wheel, Key };
    Type type = Type::Motion;
    NativeId surface = 0;
    int x = 0, y = 0;  // screen
    MouseButton button = MouseButton::Left;
    bool pressed = false;
    int delta = 0;
    UINT vk = 0;
    std::wstring text;
    Modifiers mods = 0;
    DWORD time = 0;
};

struct PostedMessage {
    MSG msg;
    std::wstring text;  // key text of a routed WM_KEYDOWN, for TranslateMessage
};

// A message sent from another thread, waiting for the UI thread.
struct CrossThreadSend {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
};

class MessageQueue {
public:
    // Any thread. `wake` is called after the message is queued.
    void Post(const MSG& msg, std::wstring text = {});
    // Any thread: queues the send, wakes the UI thread and waits for the result.
    LRESULT SendAndWait(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void SetWake(std::function<void()> wake) { m_wake = std::move(wake); }

    // UI thread.
    void PushInput(InputEvent ev);
    bool PopInput(InputEvent* ev);
    bool HasInput();
    // Takes the first posted message matching the filter (hwnd null = any;
    // min = max = 0 = any message). With remove false, copies it only.
    bool TakePosted(HWND filter, UINT min, UINT max, bool remove, PostedMessage* out);
    bool HasPosted();
    // Runs `deliver` for each waiting cross-thread send and signals its sender.
    void RunIncomingSends(const std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>& deliver);
    // Drops everything addressed to a window being destroyed.
    void Purge(HWND hwnd);
    void PostQuit(int code);
    bool TakeQuit(int* code);

private:
    std::mutex m_mutex;
    std::condition_variable m_sendDone;
    std::deque<PostedMessage> m_posted;
    std::deque<InputEvent> m_input;
    std::deque<CrossThreadSend*> m_sends;
    bool m_quit = false;
    int m_quitCode = 0;
    std::function<void()> m_wake;
};

}  // namespace ktwin
