#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_stream;
struct spa_pod;

namespace kte {

// A PipeWire video stream read from a remote the caller hands over (the
// desktop portal's), asking for shared-memory buffers of 32-bit pixels only:
// BGRx, RGBx, BGRA or RGBA (never DMA-BUF, which needs a GPU to read). Runs
// PipeWire's own thread loop; both callbacks arrive on that thread.
class PipeWireStream {
public:
    // One picture: `redFirst` when the bytes are R, G, B, x (else B, G, R, x).
    // The buffer is PipeWire's and valid only during the call.
    using FrameHandler = std::function<void(const uint8_t* data, int stride, int width, int height, bool redFirst)>;
    // The stream or the connection failed for good, in PipeWire's words.
    using ErrorHandler = std::function<void(const std::string& reason)>;
    // The stream has been linked and runs (buffers negotiated).
    using StreamingHandler = std::function<void()>;

    PipeWireStream();
    ~PipeWireStream();
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    // Whether this session's PipeWire daemon answers a connection; false
    // with PipeWire's reason when it is not running. A desktop portal asked
    // for a cast without PipeWire may never answer at all.
    static bool Reachable(std::string& error);

    // Takes ownership of `fd` (closed on failure too) and connects to `node`,
    // asking for at most `maxFps` pictures a second: a compositor otherwise
    // sends one per screen refresh (60 a second and more), which costs it,
    // its portal and this process work no recording at a lower rate uses.
    bool Open(int fd, uint32_t node, double maxFps, FrameHandler onFrame, ErrorHandler onError, StreamingHandler onStreaming,
              std::string& error);
    void Close();

private:
    struct Hooks;
    static void OnParamChanged(void* data, uint32_t id, const spa_pod* param);
    static void OnProcess(void* data);
    static void OnStateChanged(void* data, int old, int state, const char* error);
    static void OnCoreError(void* data, uint32_t id, int seq, int res, const char* message);

    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    std::unique_ptr<Hooks> m_hooks;  // listener records PipeWire links into its lists
    FrameHandler m_onFrame;
    ErrorHandler m_onError;
    StreamingHandler m_onStreaming;
    bool m_failed = false;  // PipeWire thread only
    int m_width = 0, m_height = 0;
    bool m_redFirst = false;
};

}  // namespace kte
