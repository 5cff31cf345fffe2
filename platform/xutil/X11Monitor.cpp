/*
 * Walks RandR from the root window to its primary output, from there to the CRTC driving that
 * output, and takes the CRTC's position and size. A step that yields nothing usable ends the walk
 * with the size of the whole X screen at (0, 0). The unique_ptrs free the RandR replies on
 * whichever return is taken.
 */
#include "xutil/X11Monitor.h"

#include <X11/extensions/Xrandr.h>

#include <memory>

namespace ktx11 {

MonitorRect PrimaryMonitor(Display* display, int screen) {
    MonitorRect whole;
    whole.width = DisplayWidth(display, screen);
    whole.height = DisplayHeight(display, screen);
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return whole;
    const Window root = RootWindow(display, screen);
    const RROutput primary = XRRGetOutputPrimary(display, root);
    if (primary == None) return whole;
    std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> res(
        XRRGetScreenResourcesCurrent(display, root), &XRRFreeScreenResources);
    if (!res) return whole;
    std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)> out(XRRGetOutputInfo(display, res.get(), primary),
                                                                      &XRRFreeOutputInfo);
    // An output can be set as primary and still be unplugged or switched off; without a CRTC it
    // has no rectangle.
    if (!out || out->connection != RR_Connected || out->crtc == None) return whole;
    std::unique_ptr<XRRCrtcInfo, decltype(&XRRFreeCrtcInfo)> crtc(XRRGetCrtcInfo(display, res.get(), out->crtc),
                                                                  &XRRFreeCrtcInfo);
    if (!crtc || crtc->width == 0 || crtc->height == 0) return whole;
    MonitorRect m;
    m.x = crtc->x;
    m.y = crtc->y;
    m.width = static_cast<int>(crtc->width);
    m.height = static_cast<int>(crtc->height);
    return m;
}

}  // namespace ktx11
