/*
 * Receives video from one PipeWire node over a connection the caller supplies and passes usable
 * pictures to a callback. Open builds loop, context, core and stream in that order and offers the
 * formats it accepts. The agreed format arrives in OnParamChanged, which stores size and byte
 * order and asks for buffers; OnProcess depends on those stored values to read them. Events run on
 * the loop's thread, so Open and Close take the loop's lock to touch core or stream, and Close
 * must not be called from a handler because it waits for that thread to end. m_failed limits an
 * opened stream to one failure report.
 */
#include "PipeWireStream.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <spa/utils/result.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <mutex>

namespace kte {

// PipeWire keeps pointers to these records, not copies, so they must stay at one address for as
// long as the stream and core can use them.
struct PipeWireStream::Hooks {
    spa_hook stream{};
    spa_hook core{};
    pw_stream_events streamEvents{};
    pw_core_events coreEvents{};
};

namespace {
// A second caller on another thread waits here until pw_init has finished, so no PipeWire call can
// overtake it.
void InitPipeWireOnce() {
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// Owners for the probe in Reachable. The stream's own handles are released
// in Close, in the order the thread loop requires.
struct PwLoopDestroy {
    void operator()(pw_loop* l) const { pw_loop_destroy(l); }
};
struct PwContextDestroy {
    void operator()(pw_context* c) const { pw_context_destroy(c); }
};
struct PwCoreDisconnect {
    void operator()(pw_core* c) const { pw_core_disconnect(c); }
};
}  // namespace

// Makes a real connection to the default daemon and drops it again on return. The loop is never
// run, so success says nothing about a particular node.
bool PipeWireStream::Reachable(std::string& error) {
    InitPipeWireOnce();
    std::unique_ptr<pw_loop, PwLoopDestroy> loop(pw_loop_new(nullptr));
    if (!loop) {
        error = "cannot create a PipeWire loop";
        return false;
    }
    // Declared in this order, released core first, loop last.
    std::unique_ptr<pw_context, PwContextDestroy> context(pw_context_new(loop.get(), nullptr, 0));
    // A null context leaves core null as well, so the one check below covers both steps.
    std::unique_ptr<pw_core, PwCoreDisconnect> core(context ? pw_context_connect(context.get(), nullptr, 0) : nullptr);
    if (!core) {
        error = std::string("PipeWire is not running: ") + spa_strerror(-errno);
        return false;
    }
    return true;
}

PipeWireStream::PipeWireStream() = default;
PipeWireStream::~PipeWireStream() { Close(); }

// True means only that the connection was requested: streaming and later failures are reported
// through the handlers.
bool PipeWireStream::Open(int fd, uint32_t node, double maxFps, FrameHandler onFrame, ErrorHandler onError, StreamingHandler onStreaming,
                          std::string& error) {
    // Ends any earlier stream and its thread first, so the handlers below can be replaced without
    // a lock.
    Close();
    InitPipeWireOnce();
    m_onFrame = std::move(onFrame);
    m_onError = std::move(onError);
    m_onStreaming = std::move(onStreaming);
    // Closing an open stream leaves this true, which would silence the new stream's handlers.
    m_failed = false;
    m_loop = pw_thread_loop_new("orvalo-screen", nullptr);
    if (!m_loop) {
        // Until pw_context_connect_fd takes the descriptor, each early return has to close it
        // here.
        close(fd);
        error = "cannot create a PipeWire thread loop";
        return false;
    }
    m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
    if (!m_context) {
        close(fd);
        error = "cannot create a PipeWire context";
        Close();
        return false;
    }
    if (pw_thread_loop_start(m_loop) < 0) {
        close(fd);
        error = "cannot start the PipeWire thread";
        Close();
        return false;
    }
    // The thread already runs; holding its lock keeps it from dispatching events until core,
    // listeners and stream are all in place.
    pw_thread_loop_lock(m_loop);
    m_core = pw_context_connect_fd(m_context, fd, nullptr, 0);  // owns fd from here on, even on failure
    if (!m_core) {
        error = std::string("cannot connect to PipeWire: ") + spa_strerror(-errno);
        // Close waits for the loop's thread to end, and that thread needs the lock to get there,
        // so it is released first.
        pw_thread_loop_unlock(m_loop);
        Close();
        return false;
    }
    m_hooks = std::make_unique<Hooks>();
    m_hooks->coreEvents.version = PW_VERSION_CORE_EVENTS;
    m_hooks->coreEvents.error = OnCoreError;
    pw_core_add_listener(m_core, &m_hooks->core, &m_hooks->coreEvents, this);

    m_stream = pw_stream_new(m_core, "orvalo screen",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Screen",
                                               nullptr));
    if (!m_stream) {
        error = std::string("cannot create a PipeWire stream: ") + spa_strerror(-errno);
        pw_thread_loop_unlock(m_loop);
        Close();
        return false;
    }
    m_hooks->streamEvents.version = PW_VERSION_STREAM_EVENTS;
    m_hooks->streamEvents.param_changed = OnParamChanged;
    m_hooks->streamEvents.process = OnProcess;
    // The lambda turns PipeWire's enum into plain ints, so the header can declare OnStateChanged
    // without including PipeWire.
    m_hooks->streamEvents.state_changed = [](void* data, pw_stream_state old, pw_stream_state state, const char* err) {
        OnStateChanged(data, old, state, err);
    };
    pw_stream_add_listener(m_stream, &m_hooks->stream, &m_hooks->streamEvents, this);

    // The SPA macros take addresses of these; C++ wants named objects.
    uint8_t storage[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
    spa_rectangle defSize{1920, 1080}, minSize{1, 1}, maxSize{16384, 16384};
    spa_fraction defRate{30, 1}, minRate{0, 1}, maxRate{1000, 1};
    // The most pictures a second: a producer that paces itself (a
    // compositor's portal) offers a range here and keeps to the value agreed.
    const auto rate = static_cast<uint32_t>(std::clamp(std::ceil(maxFps > 0 ? maxFps : 30.0), 1.0, 1000.0));
    // A maxFps of 23.976 gives 24, 0 or less gives 30, and 5000 gives 1000. Default and upper
    // limit are equal, so the producer may settle lower but not higher.
    spa_fraction defMax{rate, 1}, minMax{1, 1}, maxMax{rate, 1};
    const spa_pod* params[1];
    // The choice counts 5 because its first entry is the default, followed by the four
    // alternatives. The pod lives in storage, which must outlast the connect call.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defSize, &minSize, &maxSize), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&defRate, &minRate, &maxRate), SPA_FORMAT_VIDEO_maxFramerate,
        SPA_POD_CHOICE_RANGE_Fraction(&defMax, &minMax, &maxMax)));
    // MAP_BUFFERS has PipeWire map the shared memory, which gives OnProcess a data pointer to
    // read.
    const int rc = pw_stream_connect(m_stream, PW_DIRECTION_INPUT, node,
                                     static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    pw_thread_loop_unlock(m_loop);
    if (rc < 0) {
        error = std::string("cannot connect the PipeWire screen stream: ") + spa_strerror(rc);
        Close();
        return false;
    }
    return true;
}

// Works on a half-built stream and when called twice, since handles are checked and then cleared.
void PipeWireStream::Close() {
    if (m_loop) {
        pw_thread_loop_lock(m_loop);
        m_failed = true;  // our own disconnect is no failure to report
        if (m_stream) {
            pw_stream_disconnect(m_stream);
            pw_stream_destroy(m_stream);
            m_stream = nullptr;
        }
        if (m_core) {
            // Unlinked before the disconnect, so the core cannot call OnCoreError while it goes
            // away.
            spa_hook_remove(&m_hooks->core);
            pw_core_disconnect(m_core);
            m_core = nullptr;
        }
        pw_thread_loop_unlock(m_loop);
        // Returns once the thread has ended; from then on the context can be destroyed without the
        // lock.
        pw_thread_loop_stop(m_loop);
    }
    if (m_context) {
        pw_context_destroy(m_context);
        m_context = nullptr;
    }
    if (m_loop) {
        // The context was built on this loop, so the loop goes after it.
        pw_thread_loop_destroy(m_loop);
        m_loop = nullptr;
    }
    m_hooks.reset();
}

void PipeWireStream::OnParamChanged(void* data, uint32_t id, const spa_pod* param) {
    auto* self = static_cast<PipeWireStream*>(data);
    // A null param means the format was cleared; the last size is kept.
    if (!param || id != SPA_PARAM_Format) return;
    uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0) return;
    self->m_width = static_cast<int>(info.size.width);
    self->m_height = static_cast<int>(info.size.height);
    // The fourth byte, alpha or padding, makes no difference here.
    self->m_redFirst = info.format == SPA_VIDEO_FORMAT_RGBx || info.format == SPA_VIDEO_FORMAT_RGBA;

    uint8_t storage[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
    const spa_pod* params[2];
    // The data types are a bit mask, one bit for each memory kind accepted.
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
    // Asks for the header metadata in which OnProcess looks for the corrupted flag.
    params[1] = static_cast<const spa_pod*>(spa_pod_builder_add_object(&b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                                                                       SPA_POD_Id(SPA_META_Header), SPA_PARAM_META_size,
                                                                       SPA_POD_Int(sizeof(spa_meta_header))));
    pw_stream_update_params(self->m_stream, params, 2);
}

void PipeWireStream::OnProcess(void* data) {
    auto* self = static_cast<PipeWireStream*>(data);
    // Only the newest picture matters; give older ones straight back.
    pw_buffer* newest = nullptr;
    // With A, B and C waiting, A and B are requeued and C is kept. A buffer not given back would
    // be lost to the producer.
    while (pw_buffer* b = pw_stream_dequeue_buffer(self->m_stream)) {
        if (newest) pw_stream_queue_buffer(self->m_stream, newest);
        newest = b;
    }
    if (!newest) return;
    spa_buffer* buf = newest->buffer;
    // Null when the buffer has no such header; the picture then counts as intact.
    const auto* header = static_cast<const spa_meta_header*>(spa_buffer_find_meta_data(buf, SPA_META_Header, sizeof(spa_meta_header)));
    const bool corrupted = header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED);
    if (buf->n_datas > 0 && !corrupted && self->m_width > 0 && self->m_height > 0) {
        const spa_data& d = buf->datas[0];
        const spa_chunk* chunk = d.chunk;
        if (d.data && chunk && chunk->size > 0 && !(chunk->flags & SPA_CHUNK_FLAG_CORRUPTED)) {
            // Without a positive stride, rows are taken as packed: 1920 pixels give 7680 bytes.
            const int stride = chunk->stride > 0 ? chunk->stride : self->m_width * 4;
            // A maxsize of 0 must not reach the modulo; the size test below then rejects the
            // buffer.
            const uint64_t offset = d.maxsize ? chunk->offset % d.maxsize : 0;
            // The last row needs only its pixels, not a full stride: 1920x1080 at stride 8192
            // needs 8192 * 1079 + 7680 = 8846848 bytes past the offset.
            const uint64_t needed = offset + static_cast<uint64_t>(stride) * (self->m_height - 1) + static_cast<uint64_t>(self->m_width) * 4;
            if (stride >= self->m_width * 4 && needed <= d.maxsize && self->m_onFrame)
                self->m_onFrame(static_cast<const uint8_t*>(d.data) + offset, stride, self->m_width, self->m_height, self->m_redFirst);
        }
    }
    // Reached for skipped pictures too, and only after the handler has returned, as it reads the
    // buffer in place.
    pw_stream_queue_buffer(self->m_stream, newest);
}

void PipeWireStream::OnStateChanged(void* data, int, int state, const char* error) {
    auto* self = static_cast<PipeWireStream*>(data);
    // A stream can pause and resume, so this handler may be called more than once.
    if (state == PW_STREAM_STATE_STREAMING && !self->m_failed) {
        if (self->m_onStreaming) self->m_onStreaming();
    } else if (state == PW_STREAM_STATE_ERROR && !self->m_failed) {
        // Set before the handler runs, so a connection error that follows is not reported a second
        // time.
        self->m_failed = true;
        if (self->m_onError) self->m_onError(std::string("the PipeWire screen stream failed: ") + (error ? error : "unknown error"));
    } else if (state == PW_STREAM_STATE_UNCONNECTED && !self->m_failed && self->m_stream) {
        // The portal or the compositor ended the cast (the user stopped sharing).
        self->m_failed = true;
        if (self->m_onError) self->m_onError("the desktop ended the screen cast");
    }
}

void PipeWireStream::OnCoreError(void* data, uint32_t id, int, int res, const char* message) {
    auto* self = static_cast<PipeWireStream*>(data);
    // Errors on other objects carry their own id and are ignored here; the stream's own arrive
    // through OnStateChanged.
    if (id != PW_ID_CORE || self->m_failed) return;
    self->m_failed = true;
    if (self->m_onError)
        self->m_onError(std::string("the PipeWire connection failed: ") + (message ? message : spa_strerror(res)));
}

}  // namespace kte
