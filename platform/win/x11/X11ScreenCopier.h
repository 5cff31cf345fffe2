#pragma once
// Screen copies that do not show what the program has just taken away. A
// window we hide or destroy inside a window manager's frame leaves the frame
// (and in it the window's last pixels) on the screen until the manager has
// seen the window go; a copy made before that would show it. The backend
// tells this class which frames are on their way out; a copy first waits
// for each of them to be unmapped or destroyed (the X event itself, not a
// poll of its state), bounded so that a manager that hangs cannot hang us.
// UI thread only, on the backend's connection.

#include "WinTypes.h"
#include "x11/X11ImagePool.h"
#include "x11/X11ScreenReader.h"

#include "x11/X11Includes.h"
#include "cairo/CairoPtr.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ktwin {

class X11ScreenCopier {
public:
    // `dispatchPending` hands the events already queued to the backend's
    // dispatch (our own windows uncovered by an unmap repaint from them).
    X11ScreenCopier(Display* display, X11ImagePool& pool, std::function<void()> dispatchPending);

    // Our window is leaving `frame` (withdrawn or destroyed while managed):
    // the next copy waits until the frame is off the screen.
    void FrameLeaving(Window frame);
    // Our window was shown again before the copy: its frame stays (a new
    // one replaces it), nothing to wait for.
    void FrameKept(Window frame);
    // One of our windows went off the screen, with or without a frame.
    void SurfaceUnmapped() { m_unmapped = true; }

    // The screen as it is once the above is done (see X11ScreenReader).
    CairoSurfacePtr Capture(const RECT& r);
    void CaptureInto(const RECT& r, uint8_t* argb, int stride);

    // Longest wait for the window manager, in milliseconds.
    static constexpr int kFrameWaitMs = 500;

private:
    void WaitForFrames();
    static Bool FrameGone(Display*, XEvent* ev, XPointer self);

    Display* m_display;
    X11ScreenReader m_reader;
    std::function<void()> m_dispatchPending;
    std::vector<Window> m_frames;  // frames still to leave the screen, each selected for StructureNotify
    bool m_unmapped = false;       // one of ours went off the screen since the last copy
};

}  // namespace ktwin
