#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace kte {

// The monitor the desktop portal gave us: the PipeWire node that carries its
// picture and its place on the desktop (logical pixels; 0 x 0 when the
// portal did not say).
struct PortalStreamInfo {
    uint32_t node = 0;
    int x = 0, y = 0, width = 0, height = 0;
};

// A ScreenCast session of the desktop portal over a private D-Bus connection
// of its own: CreateSession, SelectSources (one monitor), Start and
// OpenPipeWireRemote. The portal ends the session when that connection
// closes, so the session lives exactly as long as this object. Open blocks
// (the desktop may ask the user to pick a screen); use from one thread.
class PortalSession {
public:
    PortalSession();
    ~PortalSession();
    PortalSession(const PortalSession&) = delete;
    PortalSession& operator=(const PortalSession&) = delete;

    // embedCursor: the pointer drawn into the picture, else left out.
    // On failure `error` says why in the portal's or D-Bus's own words.
    bool Open(bool embedCursor, std::string& error);
    const PortalStreamInfo& Stream() const { return m_stream; }
    // The PipeWire remote's file descriptor; the caller owns it (close-on-exec
    // is set). -1 before a successful Open or after it was taken.
    int TakePipeWireFd();
    // Ends the session now (as the destructor does); Open may follow.
    void Close();

private:
    struct Bus;
    std::unique_ptr<Bus> m_bus;
    PortalStreamInfo m_stream;
    int m_fd = -1;
};

}  // namespace kte
