/*
 * Takes one still picture of a monitor directly from a Wayland compositor through its screencopy
 * protocol. Grab opens its own connection, binds the globals, picks the output, asks for a frame,
 * and lets the compositor copy into shared memory that is then converted to BGR0. The listener
 * callbacks only record answers in State and Output; they run while Grab dispatches events, so
 * Grab reads those fields after each wait. The connection and its objects live for one call.
 */
#include "WlrScreenGrab.h"

#include "PortalScreenCast.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace kte {

namespace {

// The compositor's screencopy interfaces at version 1 (capture_output, copy,
// destroy; events buffer, flags, ready, failed), described for libwayland as
// its scanner would from the protocol's definition.
extern const wl_interface kFrameInterface;

// libwayland reads one type entry per argument, with the interface for an object and null for a
// plain number.
const wl_interface* const kCopyTypes[] = {&wl_buffer_interface};
const wl_message kFrameRequestsTyped[] = {
    {"copy", "o", const_cast<const wl_interface**>(kCopyTypes)},
    {"destroy", "", nullptr},
};
// Four nulls cover the longest event signature, "uuuu"; the shorter ones use the first entries.
const wl_interface* const kNoTypes[] = {nullptr, nullptr, nullptr, nullptr};
// An event's position here is its opcode on the wire, so the order must stay as the protocol has
// it.
const wl_message kFrameEvents[] = {
    {"buffer", "uuuu", const_cast<const wl_interface**>(kNoTypes)},
    {"flags", "u", const_cast<const wl_interface**>(kNoTypes)},
    {"ready", "uuu", const_cast<const wl_interface**>(kNoTypes)},
    {"failed", "", nullptr},
};
// The numbers are the version, the request count and the event count; they must agree with the
// arrays beside them.
const wl_interface kFrameInterface = {"zwlr_screencopy_frame_v1", 1, 2, kFrameRequestsTyped, 4, kFrameEvents};

// One entry for each letter of "nio": the new frame object, the cursor switch (a plain integer)
// and the output.
const wl_interface* const kCaptureTypes[] = {&kFrameInterface, nullptr, &wl_output_interface};
const wl_message kManagerRequests[] = {
    {"capture_output", "nio", const_cast<const wl_interface**>(kCaptureTypes)},
};
const wl_interface kManagerInterface = {"zwlr_screencopy_manager_v1", 1, 1, kManagerRequests, 0, nullptr};

// Request opcodes, which are the positions in the request arrays above.
enum : uint32_t { kFrameCopy = 0, kFrameDestroy = 1, kManagerCaptureOutput = 0 };
enum : uint32_t { kFlagYInvert = 1 };
// wl_shm formats: ARGB8888 and XRGB8888 are 0 and 1; the others are DRM fourcc codes.
enum : uint32_t { kArgb8888 = 0, kXrgb8888 = 1, kAbgr8888 = 0x34324241, kXbgr8888 = 0x34324258 };

struct DisplayCloser {
    void operator()(wl_display* d) const {
        if (d) wl_display_disconnect(d);
    }
};
// Frees only the client's side of an object and sends no request. Objects with a destroy request
// that the compositor should see are ended explicitly in Grab.
struct ProxyDestroyer {
    void operator()(void* p) const {
        if (p) wl_proxy_destroy(static_cast<wl_proxy*>(p));
    }
};
template <typename T>
using ProxyPtr = std::unique_ptr<T, ProxyDestroyer>;

// One monitor as the compositor describes it; the fields stay 0 until its geometry and mode events
// are dispatched.
struct Output {
    ProxyPtr<wl_output> proxy;
    int x = 0, y = 0, width = 0, height = 0;
};

// Shared by the registry and frame listeners, which get it as their data pointer.
struct State {
    wl_registry* registry = nullptr;
    ProxyPtr<wl_shm> shm;
    ProxyPtr<wl_proxy> manager;
    std::vector<std::unique_ptr<Output>> outputs;

    // The frame's answers.
    bool buffer = false, ready = false, failed = false, yInvert = false;
    uint32_t format = 0, width = 0, height = 0, stride = 0;
};

// Runs once per global the compositor announces. Each is bound at version 1, which limits the
// events that can arrive to those the listeners handle.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* iface, uint32_t) {
    auto* s = static_cast<State*>(data);
    if (std::strcmp(iface, wl_shm_interface.name) == 0) {
        s->shm.reset(static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1)));
    } else if (std::strcmp(iface, wl_output_interface.name) == 0) {
        auto out = std::make_unique<Output>();
        out->proxy.reset(static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1)));
        s->outputs.push_back(std::move(out));
    } else if (std::strcmp(iface, kManagerInterface.name) == 0) {
        s->manager.reset(static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 1)));
    }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {
    auto* o = static_cast<Output*>(data);
    o->x = x;
    o->y = y;
}
// An output may report several modes; only the current one gives the size that Grab compares.
void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto* o = static_cast<Output*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        o->width = width;
        o->height = height;
    }
}
void OnOutputDone(void*, wl_output*) {}
void OnOutputScale(void*, wl_output*, int32_t) {}
// Bound at version 1: the later name and description events are never sent.
const wl_output_listener kOutputListener = {OnGeometry, OnMode, OnOutputDone, OnOutputScale, nullptr, nullptr};

// Describes the buffer the compositor expects. Grab must create one with exactly this format, size
// and stride before it sends the copy request.
void OnFrameBuffer(void* data, wl_proxy*, uint32_t format, uint32_t width, uint32_t height, uint32_t stride) {
    auto* s = static_cast<State*>(data);
    s->buffer = true;
    s->format = format;
    s->width = width;
    s->height = height;
    s->stride = stride;
}
void OnFrameFlags(void* data, wl_proxy*, uint32_t flags) { static_cast<State*>(data)->yInvert = flags & kFlagYInvert; }
void OnFrameReady(void* data, wl_proxy*, uint32_t, uint32_t, uint32_t) { static_cast<State*>(data)->ready = true; }
void OnFrameFailed(void* data, wl_proxy*) { static_cast<State*>(data)->failed = true; }
// In the order of kFrameEvents.
struct FrameListener {
    void (*buffer)(void*, wl_proxy*, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*flags)(void*, wl_proxy*, uint32_t);
    void (*ready)(void*, wl_proxy*, uint32_t, uint32_t, uint32_t);
    void (*failed)(void*, wl_proxy*);
};
const FrameListener kFrameListener = {OnFrameBuffer, OnFrameFlags, OnFrameReady, OnFrameFailed};

// Dispatches events until `done` or the deadline; false on a timeout or a
// broken connection.
template <typename Done>
bool DispatchUntil(wl_display* d, std::chrono::steady_clock::time_point deadline, Done done) {
    while (!done()) {
        // prepare_read refuses while events are still queued, so these are dispatched first. Once
        // it succeeds, it must be paired with either read_events or cancel_read, which is why the
        // exits below cancel.
        while (wl_display_prepare_read(d) != 0)
            if (wl_display_dispatch_pending(d) < 0) return false;
        // The events just dispatched may have brought the answer; polling now could wait for data
        // that never comes.
        if (done()) {
            wl_display_cancel_read(d);
            break;
        }
        // EAGAIN only means that the socket is full.
        if (wl_display_flush(d) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(d);
            return false;
        }
        // Recomputed on each pass, so unrelated events and interrupted polls do not extend the
        // wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            wl_display_cancel_read(d);
            return false;
        }
        pollfd p{wl_display_get_fd(d), POLLIN, 0};
        const int n = poll(&p, 1, static_cast<int>(left));
        if (n <= 0) {
            wl_display_cancel_read(d);
            if (n < 0 && errno == EINTR) continue;
            return false;
        }
        // This ends the prepared read even on failure, so no cancel follows.
        if (wl_display_read_events(d) < 0) return false;
        if (wl_display_dispatch_pending(d) < 0) return false;
    }
    return true;
}

// A shared-memory file mapped for the compositor to write into.
class ShmFile {
public:
    // A failing step leaves m_data null, which ok() reports; the destructor releases whatever was
    // made until then.
    explicit ShmFile(size_t size) : m_size(size) {
        m_fd = memfd_create("orvalo-screen-grab", MFD_CLOEXEC);
        if (m_fd < 0 || ftruncate(m_fd, static_cast<off_t>(size)) != 0) return;
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
        if (p != MAP_FAILED) m_data = static_cast<uint8_t*>(p);
    }
    ~ShmFile() {
        if (m_data) munmap(m_data, m_size);
        if (m_fd >= 0) close(m_fd);
    }
    ShmFile(const ShmFile&) = delete;
    ShmFile& operator=(const ShmFile&) = delete;
    bool ok() const { return m_data != nullptr; }
    int fd() const { return m_fd; }
    const uint8_t* data() const { return m_data; }

private:
    size_t m_size;
    int m_fd = -1;
    uint8_t* m_data = nullptr;
};

}  // namespace

// Finds the monitor by its position and, when width is positive, by its size too. Returns false
// with a reason in error; out is written only after a successful copy.
bool WlrScreenGrab::Grab(int x, int y, int width, int height, bool embedCursor, int timeoutMs, Picture& out, std::string& error) {
    // One deadline covers both waits below: if the buffer offer takes 300 of 1000 ms, 700 remain
    // for the copy.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Declared before every proxy so that it is destroyed last; proxies must not outlive their
    // connection.
    std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
    if (!display) {
        error = std::string("cannot connect to the Wayland compositor: ") + std::strerror(errno);
        return false;
    }
    wl_display* d = display.get();
    State s;
    ProxyPtr<wl_registry> registry(wl_display_get_registry(d));
    wl_registry_add_listener(registry.get(), &kRegistryListener, &s);
    // When this returns, the globals have been announced and OnGlobal has bound the needed ones.
    if (wl_display_roundtrip(d) < 0) {
        error = "the Wayland compositor's registry did not answer";
        return false;
    }
    if (!s.manager || !s.shm) {
        error = "the Wayland compositor offers no screencopy";
        return false;
    }
    // Listeners go on before the second roundtrip, which delivers the geometry and mode events;
    // without them the positions would stay 0.
    for (auto& o : s.outputs) wl_output_add_listener(o->proxy.get(), &kOutputListener, o.get());
    if (wl_display_roundtrip(d) < 0) {
        error = "the Wayland compositor did not describe its outputs";
        return false;
    }
    const Output* chosen = nullptr;
    for (const auto& o : s.outputs)
        if (o->x == x && o->y == y && (width <= 0 || (o->width == width && o->height == height))) chosen = o.get();
    // With no size given, a sole output is taken even if its position differs.
    if (!chosen && width <= 0 && s.outputs.size() == 1) chosen = s.outputs[0].get();
    if (!chosen) {
        error = "no output of the Wayland compositor is the portal's monitor";
        return false;
    }

    // The null stands in the place of the new object's id, which libwayland fills in.
    ProxyPtr<wl_proxy> frame(wl_proxy_marshal_constructor(s.manager.get(), kManagerCaptureOutput, &kFrameInterface, nullptr,
                                                          embedCursor ? 1 : 0, chosen->proxy.get()));
    if (!frame) {
        error = "cannot ask the Wayland compositor for a screen copy";
        return false;
    }
    // libwayland takes the listener as a plain array of function pointers, hence the cast.
    wl_proxy_add_listener(frame.get(), reinterpret_cast<void (**)(void)>(const_cast<FrameListener*>(&kFrameListener)), &s);
    if (!DispatchUntil(d, deadline, [&] { return s.buffer || s.failed; }) || s.failed) {
        error = "the Wayland compositor offered no buffer for a screen copy";
        return false;
    }
    // These fourcc names list channels from the highest bits down, so ABGR and XBGR have red as
    // the first byte in memory.
    const bool redFirst = s.format == kAbgr8888 || s.format == kXbgr8888;
    // The conversion reads four bytes per pixel, so a row 1920 pixels wide needs a stride of at
    // least 7680.
    if (!(redFirst || s.format == kArgb8888 || s.format == kXrgb8888) || s.width == 0 || s.height == 0 ||
        s.stride < s.width * 4) {
        error = "the Wayland compositor offers a screen copy in an unknown pixel format";
        return false;
    }
    // Uses the stride, not the width, because rows may be padded: 7680 by 1080 rows is 8294400
    // bytes.
    const size_t size = static_cast<size_t>(s.stride) * s.height;
    ShmFile file(size);
    if (!file.ok()) {
        error = std::string("cannot make shared memory for a screen copy: ") + std::strerror(errno);
        return false;
    }
    ProxyPtr<wl_shm_pool> pool(wl_shm_create_pool(s.shm.get(), file.fd(), static_cast<int32_t>(size)));
    ProxyPtr<wl_buffer> buffer(wl_shm_pool_create_buffer(pool.get(), 0, static_cast<int32_t>(s.width), static_cast<int32_t>(s.height),
                                                         static_cast<int32_t>(s.stride), s.format));
    // The compositor now writes into the mapping and answers with ready or failed; the pixels are
    // not read before ready.
    wl_proxy_marshal(frame.get(), kFrameCopy, buffer.get());
    const bool answered = DispatchUntil(d, deadline, [&] { return s.ready || s.failed; });
    // Sent by hand because ProxyDestroyer would only free the local object, which it still does on
    // return.
    wl_proxy_marshal(frame.get(), kFrameDestroy);
    // This sends the request and frees the proxy, so release() keeps the smart pointer from
    // freeing it again.
    wl_buffer_destroy(buffer.release());
    wl_shm_pool_destroy(pool.release());
    // Nothing dispatches after this point, so the queued destroy requests are pushed out here.
    wl_display_flush(d);
    if (!answered || !s.ready) {
        error = answered ? "the Wayland compositor could not copy the screen" : "the Wayland compositor did not copy the screen in time";
        return false;
    }

    out.width = static_cast<int>(s.width);
    out.height = static_cast<int>(s.height);
    // The output rows are tightly packed, without the compositor's padding.
    out.bgr0.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int row = 0; row < out.height; ++row) {
        // An inverted copy has its bottom row first: with 1080 rows, output row 0 comes from
        // source row 1079.
        const uint8_t* src = file.data() + static_cast<size_t>(s.yInvert ? out.height - 1 - row : row) * s.stride;
        // Converting one row per call allows this reversed order.
        PortalScreenCast::ToBgr0(src, static_cast<int>(s.stride), out.width, 1, redFirst, out.bgr0.data() + static_cast<size_t>(row) * out.width * 4,
                                 out.width * 4);
    }
    return true;
}

}  // namespace kte
