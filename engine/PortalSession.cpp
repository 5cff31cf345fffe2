/*
 * Sets up a screen cast with the desktop portal over D-Bus and ends with a PipeWire descriptor and
 * the stream's node and place. Open runs the steps in a fixed order: connect, find the portal's
 * unique name, create the session, select sources, start, then fetch the descriptor. The first
 * three portal calls answer later by signal, which Bus::Request turns into a blocking call; the
 * last answers directly. Later steps depend on the owner name, sender path and session handle that
 * earlier ones store in Bus.
 */
#include "PortalSession.h"

#include "glib/GObjectPtr.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace kte {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

// Requests that need no user answer end in well under a second; Start may
// show the desktop's screen chooser, so it waits as long as a user might.
constexpr int kQuickMs = 30000;
constexpr int kUserMs = 180000;

// These are bits of two separate options, which is why two names share the value 1: the first goes
// into "types", the others into "cursor_mode".
enum : uint32_t { kSourceMonitor = 1, kCursorHidden = 1, kCursorEmbedded = 2 };

std::string Text(const GError* e) { return e && e->message ? e->message : "unknown error"; }

// The process id and a counter keep tokens apart, so no two requests share a path: in process 4242
// the first is orvalo_4242_1. The counter is atomic because it is shared by all sessions in the
// process.
std::string NextToken() {
    static std::atomic<unsigned> counter{0};
    return "orvalo_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

}  // namespace

// What one session needs between calls. Request builds its paths and filters from portalOwner and
// senderPath, so both must be set before the first request.
struct PortalSession::Bus {
    GObjectPtr<GDBusConnection> connection;
    GMainContextPtr context{g_main_context_new()};
    std::string portalOwner;  // the portal's unique name; only it may answer
    std::string senderPath;   // our unique name as the portal spells it in request paths
    std::string sessionHandle;

    // One portal request: subscribe to its Response on the path the portal
    // will use, call the method, then run our context until the answer, a
    // timeout or the portal leaving the bus.
    struct Wait {
        // Lives on Request's stack; the signal callbacks write to it through their data pointer,
        // so it must outlast both subscriptions.
        bool done = false;
        uint32_t code = 2;
        GVariantPtr results;
        bool portalGone = false;
    };

    // A message of another shape is ignored and the wait goes on, because g_variant_get needs the
    // exact type. The "@a{sv}" format hands over a new reference, which w->results then owns.
    static void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(ua{sv})"))) return;
        GVariant* results = nullptr;
        g_variant_get(params, "(u@a{sv})", &w->code, &results);
        w->results.reset(results);
        w->done = true;
    }

    // An empty new owner means that nobody holds the portal's name any more, so no answer can
    // come. The strings are borrowed from params and are valid only during this call.
    static void OnOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params, gpointer data) {
        auto* w = static_cast<Wait*>(data);
        const gchar *name = nullptr, *oldOwner = nullptr, *newOwner = nullptr;
        g_variant_get(params, "(&s&s&s)", &name, &oldOwner, &newOwner);
        if (newOwner && !*newOwner) w->portalGone = true;
    }

    static gboolean OnTimeout(gpointer data) {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
    }

    // The token must be the one given as handle_token in args, since the answer is awaited on a
    // path made from it: with sender 1_42 and token orvalo_4242_1 it ends in
    // /request/1_42/orvalo_4242_1. On failure error is set and results is left as it was.
    bool Request(const char* method, GVariant* args, const std::string& token, int timeoutMs, GVariantPtr& results, std::string& error) {
        const std::string path = std::string(kPortalPath) + "/request/" + senderPath + "/" + token;
        Wait wait;
        // GDBus delivers signals to the context that is the thread's default at the time of
        // subscribing. With ours pushed, the callbacks run inside the loop below on this thread,
        // so Wait needs no lock.
        g_main_context_push_thread_default(context.get());
        // Subscribed before the call, because the portal may send its Response before the method's
        // own reply has been handled here.
        const guint sub = g_dbus_connection_signal_subscribe(connection.get(), portalOwner.c_str(), kRequest, "Response", path.c_str(),
                                                             nullptr, G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &wait, nullptr);
        const guint gone = g_dbus_connection_signal_subscribe(connection.get(), "org.freedesktop.DBus", "org.freedesktop.DBus",
                                                              "NameOwnerChanged", "/org/freedesktop/DBus", kPortal,
                                                              G_DBUS_SIGNAL_FLAGS_NONE, OnOwnerChanged, &wait, nullptr);
        GErrorPtr callError;
        // This reply carries only the request's object path; the outcome comes with the Response.
        // kQuickMs limits the call alone, and timeoutMs starts afterwards, so Start can take up to
        // 30 s plus 180 s.
        GVariantPtr reply(g_dbus_connection_call_sync(connection.get(), kPortal, kPortalPath, kScreenCast, method, args,
                                                      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kQuickMs, nullptr, GOut(callError)));
        bool timedOut = false;
        if (reply) {
            GSourcePtr timer(g_timeout_source_new(static_cast<guint>(timeoutMs)));
            g_source_set_callback(timer.get(), OnTimeout, &timedOut, nullptr);
            // The loop below blocks in each iteration, so the timer must sit in this same context
            // to wake it when nothing else arrives.
            g_source_attach(timer.get(), context.get());
            while (!wait.done && !wait.portalGone && !timedOut) g_main_context_iteration(context.get(), TRUE);
            g_source_destroy(timer.get());  // detaches it from the context; the owner drops our reference
        }
        // Both subscriptions point at the local wait, so they have to go before it does, on the
        // failure paths too.
        g_dbus_connection_signal_unsubscribe(connection.get(), sub);
        g_dbus_connection_signal_unsubscribe(connection.get(), gone);
        g_main_context_pop_thread_default(context.get());
        const std::string what = std::string("the desktop portal's ScreenCast.") + method;
        if (!reply) {
            error = what + " failed: " + Text(callError.get());
            return false;
        }
        // The answer is checked first, so one that arrived still counts when the portal left the
        // bus right after it.
        if (!wait.done) {
            error = what + (wait.portalGone ? " failed: the desktop portal left the session bus" : " got no answer");
            return false;
        }
        // In a Response 0 is success, 1 means the user cancelled, and other values mean it ended
        // in some other way.
        if (wait.code == 1) {
            error = "screen recording was declined in the desktop's screen sharing dialog";
            return false;
        }
        if (wait.code != 0) {
            error = what + " was refused by the desktop portal";
            return false;
        }
        results = std::move(wait.results);
        return true;
    }
};

PortalSession::PortalSession() = default;

PortalSession::~PortalSession() { Close(); }

// Can be called repeatedly and after an Open that failed halfway: the descriptor is closed only if
// it was not taken, and m_bus may exist without a connection.
void PortalSession::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    if (m_bus && m_bus->connection) {
        // Closing our private connection ends the session on the portal's side.
        g_dbus_connection_close_sync(m_bus->connection.get(), nullptr, nullptr);
    }
    m_bus.reset();
}

// Clearing m_fd passes ownership to the caller, so Close will not close the descriptor a second
// time.
int PortalSession::TakePipeWireFd() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

// A failed Open returns with whatever it had set up so far still held; Close or the destructor
// releases it.
bool PortalSession::Open(bool embedCursor, std::string& error) {
    m_bus = std::make_unique<Bus>();
    GErrorPtr err;
    GMallocPtr<gchar> address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, GOut(err)));
    if (!address) {
        error = "no D-Bus session bus for the desktop portal: " + Text(err.get());
        return false;
    }
    // A private connection: the portal closes the session when it goes.
    m_bus->connection.reset(g_dbus_connection_new_for_address_sync(
        address.get(), static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, GOut(err)));
    address.reset();
    if (!m_bus->connection) {
        error = "cannot connect to the D-Bus session bus: " + Text(err.get());
        return false;
    }
    // With exit-on-close set, GDBus would end the whole process when the bus drops this
    // connection.
    g_dbus_connection_set_exit_on_close(m_bus->connection.get(), FALSE);
    GDBusConnection* c = m_bus->connection.get();

    // The portal must be there; its unique name is the only sender we accept
    // answers from.
    GVariantPtr owner(g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                                                  g_variant_new("(s)", kPortal), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kQuickMs,
                                                  nullptr, GOut(err)));
    if (!owner) {
        // Starts the portal when the bus can activate it.
        GVariantPtr started(g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                        "StartServiceByName", g_variant_new("(su)", kPortal, 0u), G_VARIANT_TYPE("(u)"),
                                                        G_DBUS_CALL_FLAGS_NONE, kQuickMs, nullptr, nullptr));
        // StartServiceByName returns only a status number, so the owner's unique name has to be
        // asked for again.
        if (started)
            owner.reset(g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
                                                    g_variant_new("(s)", kPortal), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kQuickMs,
                                                    nullptr, GOut(err)));
        if (!owner) {
            error = "no desktop portal on the session bus: " + Text(err.get());
            return false;
        }
    }
    const gchar* ownerName = nullptr;
    g_variant_get(owner.get(), "(&s)", &ownerName);
    m_bus->portalOwner = ownerName;

    // Request paths carry our unique name without the ':' and with '_' for '.'.
    std::string unique = g_dbus_connection_get_unique_name(c);
    // For example, ":1.42" becomes "1.42" here and "1_42" after the loop.
    if (!unique.empty() && unique[0] == ':') unique.erase(0, 1);
    for (char& ch : unique)
        if (ch == '.') ch = '_';
    m_bus->senderPath = unique;

    // Which cursor modes the portal offers (a bit set; 0 when it cannot say).
    uint32_t cursorModes = 0;
    // A failure here is not an error for Open: cursorModes stays 0 and the cursor_mode option is
    // then left out.
    GVariantPtr prop(g_dbus_connection_call_sync(c, kPortal, kPortalPath, "org.freedesktop.DBus.Properties", "Get",
                                                 g_variant_new("(ss)", kScreenCast, "AvailableCursorModes"), G_VARIANT_TYPE("(v)"),
                                                 G_DBUS_CALL_FLAGS_NONE, kQuickMs, nullptr, nullptr));
    if (prop) {
        GVariant* raw = nullptr;
        g_variant_get(prop.get(), "(v)", &raw);
        GVariantPtr inner(raw);
        if (inner && g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_UINT32)) cursorModes = g_variant_get_uint32(inner.get());
    }

    GVariantPtr results;
    {
        const std::string token = NextToken();
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&b, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        // The session gets a token of its own; only the request's token is needed again, for the
        // path in Request.
        g_variant_builder_add(&b, "{sv}", "session_handle_token", g_variant_new_string(NextToken().c_str()));
        if (!m_bus->Request("CreateSession", g_variant_new("(a{sv})", &b), token, kQuickMs, results, error)) return false;
        const gchar* handle = nullptr;
        if (!g_variant_lookup(results.get(), "session_handle", "&s", &handle) || !handle) {
            error = "the desktop portal created no ScreenCast session";
            return false;
        }
        // Copied, because handle points into results, which the next request replaces.
        m_bus->sessionHandle = handle;
    }
    {
        const std::string token = NextToken();
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&b, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        g_variant_builder_add(&b, "{sv}", "types", g_variant_new_uint32(kSourceMonitor));
        g_variant_builder_add(&b, "{sv}", "multiple", g_variant_new_boolean(FALSE));
        // If the portal offers only hidden (1), then 1 & 2 is 0 for an embedded cursor and the
        // option is not sent; with both offered, 3 & 2 is 2 and it is.
        const uint32_t wanted = embedCursor ? kCursorEmbedded : kCursorHidden;
        // Asking for a mode the portal does not offer is an error; leave the
        // choice to it then.
        if (cursorModes & wanted) g_variant_builder_add(&b, "{sv}", "cursor_mode", g_variant_new_uint32(wanted));
        if (!m_bus->Request("SelectSources", g_variant_new("(oa{sv})", m_bus->sessionHandle.c_str(), &b), token, kQuickMs, results, error))
            return false;
    }
    {
        const std::string token = NextToken();
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&b, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        if (!m_bus->Request("Start", g_variant_new("(osa{sv})", m_bus->sessionHandle.c_str(), "", &b), token, kUserMs, results, error))
            return false;
        GVariantPtr streams(g_variant_lookup_value(results.get(), "streams", G_VARIANT_TYPE("a(ua{sv})")));
        if (!streams || g_variant_n_children(streams.get()) == 0) {
            error = "the desktop portal started no screen stream";
            return false;
        }
        // SelectSources asked for a single source, so the first stream is the one used.
        GVariant* raw = nullptr;
        g_variant_get_child(streams.get(), 0, "(u@a{sv})", &m_stream.node, &raw);
        GVariantPtr props(raw);
        // A missing key leaves its fields as they were, which is 0 on a fresh object.
        g_variant_lookup(props.get(), "position", "(ii)", &m_stream.x, &m_stream.y);
        g_variant_lookup(props.get(), "size", "(ii)", &m_stream.width, &m_stream.height);
    }
    {
        // This method returns its result directly and sends no Response, so it takes no token and
        // does not go through Request.
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
        GObjectPtr<GUnixFDList> fdList;
        GVariantPtr reply(g_dbus_connection_call_with_unix_fd_list_sync(
            c, kPortal, kPortalPath, kScreenCast, "OpenPipeWireRemote", g_variant_new("(oa{sv})", m_bus->sessionHandle.c_str(), &b),
            G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, kQuickMs, nullptr, GOut(fdList), nullptr, GOut(err)));
        if (!reply) {
            error = "the desktop portal's ScreenCast.OpenPipeWireRemote failed: " + Text(err.get());
            return false;
        }
        // The "h" value is an index into the descriptor list that came with the message, not a
        // descriptor. g_unix_fd_list_get returns a duplicate, so m_fd stays open after the list is
        // freed.
        gint32 index = -1;
        g_variant_get(reply.get(), "(h)", &index);
        m_fd = fdList ? g_unix_fd_list_get(fdList.get(), index, GOut(err)) : -1;
        if (m_fd < 0) {
            error = "the desktop portal gave no PipeWire connection: " + Text(err.get());
            return false;
        }
    }
    return true;
}

}  // namespace kte
