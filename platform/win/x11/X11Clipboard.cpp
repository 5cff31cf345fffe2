/*
 * Holds a text as owner of the CLIPBOARD selection and fetches the text of another owner. SetText
 * stores the text and claims the selection; requests for it then reach Answer either through
 * HandleEvent or from inside WaitFor, and StoreTarget writes the data onto the requestor's window.
 * GetText returns the stored text while we are the owner, otherwise it runs Convert, which passes
 * large transfers on to ReadIncremental. Both directions share one window, whose events WaitFor
 * picks out of the connection's queue with MatchEvent.
 */
#include "x11/X11Clipboard.h"

#include "x11/X11ErrorTrap.h"
#include "x11/X11KeyMap.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <vector>

namespace ktwin {

namespace {

// Steady clock, so a change of the wall clock neither stretches nor cuts a deadline.
uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Text for a STRING request: Latin-1, '?' for what it cannot hold.
std::string Latin1FromWide(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    // U+00E9 becomes the byte 0xE9, while U+20AC becomes '?'. The test against 0 matters where
    // wchar_t is signed.
    for (wchar_t c : text) out += (c >= 0 && c <= 0xFF) ? static_cast<char>(c) : '?';
    return out;
}

// Upper bound of an INCR transfer, so a misbehaving owner cannot make us
// buffer without end.
constexpr size_t kMaxTransferBytes = 64u << 20;

}  // namespace

X11Clipboard::X11Clipboard(Display* display) : m_display(display) {
    const char* names[] = {"CLIPBOARD", "TARGETS", "UTF8_STRING", "TEXT", "TIMESTAMP", "INCR",
                           "_KTWIN_CLIPBOARD", "_KTWIN_CLIPBOARD_TIME"};
    Atom atoms[8];
    // One round trip for all eight atoms. The order of the names must match the assignments below.
    XInternAtoms(display, const_cast<char**>(names), 8, False, atoms);
    m_clipboard = atoms[0];
    m_targets = atoms[1];
    m_utf8 = atoms[2];
    m_text = atoms[3];
    m_timestamp = atoms[4];
    m_incr = atoms[5];
    m_property = atoms[6];
    m_timeProperty = atoms[7];
    Window root = DefaultRootWindow(display);
    m_window = XWindowHandle(display, XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0));
    // Without this mask no PropertyNotify arrives, and both ServerTime and ReadIncremental would
    // run into their timeouts. Selection events come without a mask.
    XSelectInput(display, m_window.get(), PropertyChangeMask);
}

// Xlib gives the limit in units of four bytes, and the extended call returns 0 when the server
// lacks big requests. A limit of 65535 units gives 262140 - 256 = 261884 bytes.
size_t X11Clipboard::MaxPropertyBytes() const {
    long units = XExtendedMaxRequestSize(m_display);
    if (units <= 0) units = XMaxRequestSize(m_display);
    return static_cast<size_t>(units) * 4 - 256;  // room for the request header
}

// Runs inside XCheckIfEvent, so it must not call Xlib itself. Requests to our window match
// whatever type is awaited. Property deletions do not match, since our own reads with delete cause
// them.
Bool X11Clipboard::MatchEvent(Display*, XEvent* ev, XPointer arg) {
    const auto* w = reinterpret_cast<const Wanted*>(arg);
    Window mine = w->self->m_window.get();
    if (ev->type == SelectionRequest) return ev->xselectionrequest.owner == mine;
    if (ev->type != w->type) return False;
    if (ev->type == SelectionNotify)
        return ev->xselection.requestor == mine && ev->xselection.selection == w->self->m_clipboard;
    if (ev->type == PropertyNotify)
        return ev->xproperty.window == mine && ev->xproperty.atom == w->property &&
               ev->xproperty.state == PropertyNewValue;
    return False;
}

// Looks through the queue before the clock, so an event that has already arrived counts even at
// the deadline. Requests from other clients are answered on the way and do not end the wait.
bool X11Clipboard::WaitFor(int type, Atom property, uint64_t deadlineMs, XEvent* out) {
    Wanted wanted{this, type, property};
    for (;;) {
        // Takes only the awaited event (and requests to us) out of the
        // queue; everything else stays for the backend's own dispatch.
        while (XCheckIfEvent(m_display, out, &X11Clipboard::MatchEvent, reinterpret_cast<XPointer>(&wanted))) {
            if (out->type != SelectionRequest) return true;
            Answer(out->xselectionrequest);
        }
        uint64_t now = NowMs();
        if (now >= deadlineMs) return false;
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        // The result is not needed: data, a timeout or a signal all lead back to the queue check.
        // With 1500 ms left this sleeps at most 50 ms, with 20 ms left at most 20.
        poll(&fd, 1, static_cast<int>(std::min<uint64_t>(deadlineMs - now, 50)));
    }
}

Time X11Clipboard::ServerTime() {
    // A zero-length append changes nothing but reports the server's time.
    XChangeProperty(m_display, m_window.get(), m_timeProperty, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XFlush(m_display);
    XEvent ev;
    if (WaitFor(PropertyNotify, m_timeProperty, NowMs() + kAnswerTimeoutMs, &ev)) return ev.xproperty.time;
    return CurrentTime;
}

void X11Clipboard::SetText(const std::wstring* text) {
    // Stored before ServerTime, whose wait may already answer requests from these members.
    m_hasText = text != nullptr;
    m_textValue = text ? *text : std::wstring();
    m_ownedSince = ServerTime();
    XSetSelectionOwner(m_display, m_clipboard, m_window.get(), m_ownedSince);
    // Asked back because the server silently ignores a claim whose time is older than the
    // selection's last change.
    m_owned = XGetSelectionOwner(m_display, m_clipboard) == m_window.get();
}

// Writes `text` only on success. UTF-8 is tried first because Latin-1 loses characters; an owner
// that answers neither request holds the caller for two waits, 3 seconds in all.
bool X11Clipboard::GetText(std::wstring* text) {
    Window owner = XGetSelectionOwner(m_display, m_clipboard);
    if (owner == None) return false;
    if (owner == m_window.get() && m_owned) {
        if (!m_hasText) return false;
        *text = m_textValue;
        return true;
    }
    std::string bytes;
    Atom type = None;
    if (Convert(m_utf8, &bytes, &type) && type == m_utf8) {
        *text = WideFromUtf8(bytes);
        return true;
    }
    // Older owners offer Latin-1 only.
    if (Convert(XA_STRING, &bytes, &type) && (type == XA_STRING || type == m_utf8)) {
        *text = type == m_utf8 ? WideFromUtf8(bytes) : WideFromLatin1(bytes);
        return true;
    }
    return false;
}

bool X11Clipboard::Convert(Atom target, std::string* bytes, Atom* type) {
    Window w = m_window.get();
    // Removes what an earlier transfer left, so it cannot be taken for this answer.
    XDeleteProperty(m_display, w, m_property);
    XConvertSelection(m_display, m_clipboard, target, m_property, w, CurrentTime);
    XFlush(m_display);
    XEvent ev;
    // The property is None because MatchEvent looks at it for PropertyNotify alone.
    if (!WaitFor(SelectionNotify, None, NowMs() + kAnswerTimeoutMs, &ev)) return false;
    if (ev.xselection.property == None) return false;  // refused

    Atom actual = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // Reading with delete: for INCR this also asks for the first chunk.
    if (XGetWindowProperty(m_display, w, m_property, 0, LONG_MAX / 4, True, AnyPropertyType, &actual, &format, &n,
                           &after, &data) != Success)
        return false;
    // Owned from here, so each return below frees the data.
    XFreePtr<unsigned char> owned(data);
    // The INCR value is no text, just the announcement that chunks will follow.
    if (actual == m_incr) {
        owned.reset();
        bytes->clear();
        return ReadIncremental(bytes, type);
    }
    // Text comes in 8-bit items, which also makes `n` a count of bytes.
    if (format != 8) return false;
    *type = actual;
    bytes->assign(reinterpret_cast<const char*>(data), n);
    return true;
}

// Each chunk gets a fresh timeout, so a long transfer may last well beyond 1500 ms. A transfer
// without data leaves `type` None, which fails the type checks in GetText.
bool X11Clipboard::ReadIncremental(std::string* bytes, Atom* type) {
    Window w = m_window.get();
    *type = None;
    for (;;) {
        XEvent ev;
        if (!WaitFor(PropertyNotify, m_property, NowMs() + kAnswerTimeoutMs, &ev)) return false;
        Atom actual = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, w, m_property, 0, LONG_MAX / 4, True, AnyPropertyType, &actual, &format,
                               &n, &after, &data) != Success)
            return false;
        XFreePtr<unsigned char> owned(data);
        XFlush(m_display);  // the delete asks for the next chunk
        // Typically the notice of the INCR announcement itself, still queued after Convert read
        // and deleted that property.
        if (actual == None) continue;  // a stale notice: the property is gone
        if (n == 0) return true;       // a zero-length chunk ends the transfer
        // Checked before appending, so the buffer stays within 64 MiB.
        if (format != 8 || bytes->size() + n > kMaxTransferBytes) return false;
        if (*type == None) *type = actual;  // every chunk has the final type
        bytes->append(reinterpret_cast<const char*>(data), n);
    }
}

bool X11Clipboard::HandleEvent(const XEvent& ev) {
    Window mine = m_window.get();
    switch (ev.type) {
    case SelectionRequest:
        if (ev.xselectionrequest.owner != mine) return false;
        Answer(ev.xselectionrequest);
        return true;
    case SelectionClear:
        if (ev.xselectionclear.window != mine) return false;
        if (ev.xselectionclear.selection == m_clipboard) {
            m_owned = false;
            m_hasText = false;
            m_textValue.clear();
        }
        return true;
    // Also takes leftovers, such as a SelectionNotify that came after its wait had timed out.
    default: return ev.xany.window == mine;
    }
}

bool X11Clipboard::StoreTarget(Window requestor, Atom property, Atom target) {
    if (target == m_targets) {
        std::vector<Atom> list{m_targets, m_timestamp};
        // Five targets with a text, two without.
        if (m_hasText) list.insert(list.end(), {m_utf8, m_text, XA_STRING});
        XChangeProperty(m_display, requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
        return true;
    }
    if (target == m_timestamp) {
        // Xlib reads format 32 data as an array of long, even where long has 64 bits.
        long t = static_cast<long>(m_ownedSince);
        XChangeProperty(m_display, requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&t), 1);
        return true;
    }
    if (!m_hasText) return false;
    std::string bytes;
    Atom type;
    // TEXT leaves the encoding to the owner, so the reply names UTF8_STRING as the actual type.
    if (target == m_utf8 || target == m_text) {
        bytes = Utf8FromWide(m_textValue);
        type = m_utf8;
    } else if (target == XA_STRING) {
        bytes = Latin1FromWide(m_textValue);
        type = XA_STRING;
    } else {
        return false;
    }
    // Texts too large for one property are refused rather than sent in parts.
    if (bytes.size() > MaxPropertyBytes()) return false;
    XChangeProperty(m_display, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    return true;
}

// Replies to refused requests too, with property None, so the requestor need not wait for a
// timeout.
void X11Clipboard::Answer(const XSelectionRequestEvent& req) {
    // Obsolete clients name no property: the target is used instead.
    Atom property = req.property == None ? req.target : req.property;
    // A request from before we became owner was meant for the previous one: owned since 5000, a
    // request at 4000 is refused. An unknown time on either side passes.
    bool ok = m_owned && req.selection == m_clipboard &&
              (req.time == CurrentTime || m_ownedSince == CurrentTime || req.time >= m_ownedSince);
    X11ErrorTrap trap(m_display);  // the requestor may be gone already
    // The data must be in place before the notice goes out, as the requestor reads it on receiving
    // that.
    if (ok) ok = StoreTarget(req.requestor, property, req.target);
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = m_display;
    reply.xselection.requestor = req.requestor;
    reply.xselection.selection = req.selection;
    reply.xselection.target = req.target;
    reply.xselection.property = ok ? property : None;
    reply.xselection.time = req.time;
    XSendEvent(m_display, req.requestor, False, NoEventMask, &reply);
    trap.Failed();
}

}  // namespace ktwin
