#pragma once
// The CLIPBOARD selection for the X11 backend: owning it with a text and
// answering other clients' requests (TARGETS, UTF8_STRING, TEXT, STRING,
// TIMESTAMP), and reading another owner's text with XConvertSelection,
// waiting a bounded time for the answer (INCR transfers included).
// Uses a private unmapped window of its own. UI thread only (the backend's
// display connection).

#include "x11/X11Handles.h"
#include "x11/X11Includes.h"

#include <cstdint>
#include <string>

namespace ktwin {

class X11Clipboard {
public:
    explicit X11Clipboard(Display* display);
    ~X11Clipboard() = default;
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // Takes the selection with `text` (null: owned but holding no text).
    void SetText(const std::wstring* text);
    // Our own text while we own the selection, else the owner's answer.
    bool GetText(std::wstring* text);
    // Handles an event addressed to the clipboard's window (requests from
    // other clients, losing the selection). False for any other event.
    bool HandleEvent(const XEvent& ev);

    // How long another owner has to answer one request.
    static constexpr int kAnswerTimeoutMs = 1500;

private:
    struct Wanted {
        const X11Clipboard* self;
        int type;       // SelectionNotify or PropertyNotify
        Atom property;  // for PropertyNotify: the property that must change
    };
    static Bool MatchEvent(Display* d, XEvent* ev, XPointer arg);
    bool WaitFor(int type, Atom property, uint64_t deadlineMs, XEvent* out);
    bool Convert(Atom target, std::string* bytes, Atom* type);
    bool ReadIncremental(std::string* bytes, Atom* type);
    Time ServerTime();
    void Answer(const XSelectionRequestEvent& req);
    bool StoreTarget(Window requestor, Atom property, Atom target);
    size_t MaxPropertyBytes() const;

    Display* m_display;
    XWindowHandle m_window;
    Atom m_clipboard, m_targets, m_utf8, m_text, m_timestamp, m_incr, m_property, m_timeProperty;

    bool m_owned = false;
    bool m_hasText = false;
    std::wstring m_textValue;
    Time m_ownedSince = CurrentTime;
};

}  // namespace ktwin
