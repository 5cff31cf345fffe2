#pragma once
// Owners for PulseAudio objects, the release function in the type. A
// context or stream is disconnected before its last reference goes, so no
// callback of it runs afterwards. Header-only; the user links libpulse (and
// libpulse-simple for PulseSimplePtr).

#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <memory>

struct PulseMainloopFree {
    void operator()(pa_mainloop* m) const { pa_mainloop_free(m); }
};
struct PulseContextRelease {
    void operator()(pa_context* c) const {
        pa_context_disconnect(c);
        pa_context_unref(c);
    }
};
struct PulseStreamRelease {
    void operator()(pa_stream* s) const {
        pa_stream_disconnect(s);
        pa_stream_unref(s);
    }
};
struct PulseOperationUnref {
    void operator()(pa_operation* o) const { pa_operation_unref(o); }
};
struct PulseSimpleFree {
    void operator()(pa_simple* s) const { pa_simple_free(s); }
};

// Declared in the order they must go: a context before its loop, a stream
// before its context.
using PulseMainloopPtr = std::unique_ptr<pa_mainloop, PulseMainloopFree>;
using PulseContextPtr = std::unique_ptr<pa_context, PulseContextRelease>;
using PulseStreamPtr = std::unique_ptr<pa_stream, PulseStreamRelease>;
using PulseOperationPtr = std::unique_ptr<pa_operation, PulseOperationUnref>;
using PulseSimplePtr = std::unique_ptr<pa_simple, PulseSimpleFree>;
