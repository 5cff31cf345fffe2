#include "x11/X11ScreenCopier.h"

#include "x11/X11ErrorTrap.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace ktwin {

namespace {

uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

X11ScreenCopier::X11ScreenCopier(Display* display, X11ImagePool& pool, std::function<void()> dispatchPending)
    : m_display(display), m_reader(display, pool), m_dispatchPending(std::move(dispatchPending)) {}

void X11ScreenCopier::FrameLeaving(Window frame) {
    if (frame == None || std::find(m_frames.begin(), m_frames.end(), frame) != m_frames.end()) return;
    {
        // The frame is the manager's: it may be gone already (then there is
        // nothing to wait for, and the failed select says so at the copy).
        X11ErrorTrap trap(m_display);
        XSelectInput(m_display, frame, StructureNotifyMask);
    }
    m_frames.push_back(frame);
    m_unmapped = true;
}

void X11ScreenCopier::FrameKept(Window frame) {
    m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), frame), m_frames.end());
}

Bool X11ScreenCopier::FrameGone(Display*, XEvent* ev, XPointer self) {
    if (ev->type != UnmapNotify && ev->type != DestroyNotify) return False;
    const auto& frames = reinterpret_cast<X11ScreenCopier*>(self)->m_frames;
    Window w = ev->type == UnmapNotify ? ev->xunmap.window : ev->xdestroywindow.window;
    return std::find(frames.begin(), frames.end(), w) != frames.end();
}

void X11ScreenCopier::WaitForFrames() {
    Display* d = m_display;
    XSync(d, False);  // our own unmaps are done when this returns
    if (!m_frames.empty()) {
        // Frames already gone by now (unmapped before our select took hold,
        // or destroyed) send nothing more: take them off the list first.
        for (auto it = m_frames.begin(); it != m_frames.end();) {
            XWindowAttributes a{};
            Status ok;
            {
                X11ErrorTrap trap(d);
                ok = XGetWindowAttributes(d, *it, &a);
            }
            it = ok && a.map_state == IsViewable ? it + 1 : m_frames.erase(it);
        }
        // The rest: their UnmapNotify or DestroyNotify, taken out of the
        // queue alone; every other event stays for the backend's dispatch.
        const uint64_t deadline = NowMs() + kFrameWaitMs;
        while (!m_frames.empty()) {
            XEvent ev;
            if (XCheckIfEvent(d, &ev, &X11ScreenCopier::FrameGone, reinterpret_cast<XPointer>(this))) {
                Window w = ev.type == UnmapNotify ? ev.xunmap.window : ev.xdestroywindow.window;
                FrameKept(w);
                continue;
            }
            const uint64_t now = NowMs();
            if (now >= deadline) break;
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(deadline - now));
        }
        // A frame that outlived the bound is left to the manager; nothing
        // of it is awaited again.
        for (Window frame : m_frames) {
            X11ErrorTrap trap(d);
            XSelectInput(d, frame, NoEventMask);
        }
        m_frames.clear();
    }
    if (m_unmapped) {
        // Our own windows that the unmapped one uncovered show their pixels
        // again when their exposures are answered; do that now.
        m_unmapped = false;
        XSync(d, False);
        m_dispatchPending();
    }
}

CairoSurfacePtr X11ScreenCopier::Capture(const RECT& r) {
    WaitForFrames();
    return m_reader.Capture(r);
}

void X11ScreenCopier::CaptureInto(const RECT& r, uint8_t* argb, int stride) {
    WaitForFrames();
    m_reader.CaptureInto(r, argb, stride);
}

}  // namespace ktwin
