#include "ScreenSource.h"

#include "RecordClock.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace kte {

void SleepUntil(int64_t t) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(t / 1000000000LL);
    ts.tv_nsec = static_cast<long>(t % 1000000000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

struct ScreenSource::Shm {
    XShmSegmentInfo info{};
    bool attached = false;
};

ScreenSource::ScreenSource(bool fullScreen, int left, int top, int right, int bottom, double fps, bool drawCursor)
    : m_fullScreen(fullScreen), m_left(left), m_top(top), m_right(right), m_bottom(bottom),
      m_fps(fps > 0 ? std::min(fps, 120.0) : 10.0), m_drawCursor(drawCursor) {}

ScreenSource::~ScreenSource() {
    Stop();
    Close();
}

void ScreenSource::PrimaryMonitor(Display* display, int& x, int& y, int& width, int& height) {
    int screen = DefaultScreen(display);
    x = 0;
    y = 0;
    width = DisplayWidth(display, screen);
    height = DisplayHeight(display, screen);
    int evBase = 0, errBase = 0;
    if (!XRRQueryExtension(display, &evBase, &errBase)) return;
    Window root = RootWindow(display, screen);
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, root);
    if (!res) return;
    RROutput primary = XRRGetOutputPrimary(display, root);
    RROutput chosen = None;
    for (int i = 0; i < res->noutput; ++i) {
        if (primary != None && res->outputs[i] != primary) continue;
        XRROutputInfo* out = XRRGetOutputInfo(display, res, res->outputs[i]);
        if (out && out->connection == RR_Connected && out->crtc) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, res, out->crtc);
            if (crtc && crtc->width > 0 && crtc->height > 0) {
                x = crtc->x;
                y = crtc->y;
                width = static_cast<int>(crtc->width);
                height = static_cast<int>(crtc->height);
                chosen = res->outputs[i];
            }
            if (crtc) XRRFreeCrtcInfo(crtc);
        }
        if (out) XRRFreeOutputInfo(out);
        if (chosen != None) break;
    }
    XRRFreeScreenResources(res);
}

bool ScreenSource::Open(std::string& error) {
    Close();
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        error = "cannot open the X display";
        return false;
    }
    int screen = DefaultScreen(m_display);
    int sw = DisplayWidth(m_display, screen), sh = DisplayHeight(m_display, screen);
    if (m_fullScreen) {
        PrimaryMonitor(m_display, m_x, m_y, m_width, m_height);
    } else {
        m_x = m_left;
        m_y = m_top;
        m_width = m_right - m_left;
        m_height = m_bottom - m_top;
    }
    // Clip to the screen: XShmGetImage fails for areas outside the root window.
    int x1 = std::max(0, m_x), y1 = std::max(0, m_y);
    int x2 = std::min(sw, m_x + m_width), y2 = std::min(sh, m_y + m_height);
    m_x = x1;
    m_y = y1;
    m_width = (x2 - x1) & ~1;
    m_height = (y2 - y1) & ~1;
    if (m_width < 2 || m_height < 2) {
        error = "the capture area is outside the screen";
        Close();
        return false;
    }
    if (!XShmQueryExtension(m_display)) {
        error = "the X server has no MIT-SHM";
        Close();
        return false;
    }
    Visual* visual = DefaultVisual(m_display, screen);
    int depth = DefaultDepth(m_display, screen);
    m_shm = new Shm;
    m_image = XShmCreateImage(m_display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &m_shm->info,
                              static_cast<unsigned>(m_width), static_cast<unsigned>(m_height));
    if (!m_image || m_image->bits_per_pixel != 32 || m_image->red_mask != 0xFF0000 || m_image->blue_mask != 0xFF) {
        error = "unsupported X visual (need 24-bit true colour, 32 bits per pixel)";
        Close();
        return false;
    }
    m_shm->info.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(m_image->bytes_per_line) * m_image->height, IPC_CREAT | 0600);
    if (m_shm->info.shmid < 0) {
        error = "cannot create a shared memory segment";
        Close();
        return false;
    }
    m_shm->info.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm->info.shmid, nullptr, 0));
    m_shm->info.readOnly = False;
    if (m_shm->info.shmaddr == reinterpret_cast<char*>(-1)) {
        m_image->data = nullptr;
        error = "cannot attach the shared memory segment";
        Close();
        return false;
    }
    if (!XShmAttach(m_display, &m_shm->info)) {
        error = "the X server cannot attach the shared memory";
        Close();
        return false;
    }
    m_shm->attached = true;
    XSync(m_display, False);
    // Marked for removal now; it disappears once both sides have detached.
    shmctl(m_shm->info.shmid, IPC_RMID, nullptr);
    int evBase = 0, errBase = 0;
    m_hasXfixes = XFixesQueryExtension(m_display, &evBase, &errBase);
    // Grab once so that an unusable area fails here rather than on the thread.
    if (!XShmGetImage(m_display, RootWindow(m_display, screen), m_image, m_x, m_y, AllPlanes)) {
        error = "cannot read the screen";
        Close();
        return false;
    }
    return true;
}

void ScreenSource::Close() {
    if (m_shm) {
        if (m_shm->attached && m_display) {
            XShmDetach(m_display, &m_shm->info);
            XSync(m_display, False);
        }
        if (m_shm->info.shmaddr && m_shm->info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(m_shm->info.shmaddr);
        if (m_shm->info.shmid > 0 && !m_shm->attached) shmctl(m_shm->info.shmid, IPC_RMID, nullptr);
        delete m_shm;
        m_shm = nullptr;
    }
    if (m_image) {
        m_image->data = nullptr;  // the segment is not Xlib's to free
        XDestroyImage(m_image);
        m_image = nullptr;
    }
    if (m_display) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

void ScreenSource::Start(FrameHandler onFrame, ErrorHandler onError) {
    Stop();
    m_onFrame = std::move(onFrame);
    m_onError = std::move(onError);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void ScreenSource::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void ScreenSource::Run() {
    const int64_t period = static_cast<int64_t>(std::llround(1e9 / m_fps));
    Window root = RootWindow(m_display, DefaultScreen(m_display));
    int64_t next = RecordClock::Now();
    int failures = 0;
    while (!m_stop) {
        SleepUntil(next);
        if (m_stop) break;
        if (!XShmGetImage(m_display, root, m_image, m_x, m_y, AllPlanes)) {
            if (++failures > 30) {
                if (m_onError) m_onError("the screen can no longer be read");
                break;
            }
        } else {
            failures = 0;
            if (m_drawCursor && m_hasXfixes) DrawCursor();
            if (!m_onFrame(reinterpret_cast<uint8_t*>(m_image->data), m_image->bytes_per_line, m_width, m_height, next))
                break;
        }
        next = NextTick(next, period, RecordClock::Now());
    }
}

void ScreenSource::DrawCursor() {
    XFixesCursorImage* cur = XFixesGetCursorImage(m_display);
    if (!cur) return;
    const int cx = cur->x - cur->xhot - m_x;
    const int cy = cur->y - cur->yhot - m_y;
    auto* base = reinterpret_cast<uint8_t*>(m_image->data);
    for (int j = 0; j < cur->height; ++j) {
        int y = cy + j;
        if (y < 0 || y >= m_height) continue;
        uint8_t* row = base + static_cast<size_t>(y) * m_image->bytes_per_line;
        for (int i = 0; i < cur->width; ++i) {
            int x = cx + i;
            if (x < 0 || x >= m_width) continue;
            // Premultiplied ARGB in the low 32 bits of each long.
            auto argb = static_cast<uint32_t>(cur->pixels[j * cur->width + i]);
            uint32_t a = argb >> 24;
            if (a == 0) continue;
            uint8_t* px = row + x * 4;
            uint32_t inv = 255 - a;
            px[0] = static_cast<uint8_t>(std::min<uint32_t>(255, (argb & 0xFF) + (px[0] * inv + 127) / 255));
            px[1] = static_cast<uint8_t>(std::min<uint32_t>(255, ((argb >> 8) & 0xFF) + (px[1] * inv + 127) / 255));
            px[2] = static_cast<uint8_t>(std::min<uint32_t>(255, ((argb >> 16) & 0xFF) + (px[2] * inv + 127) / 255));
        }
    }
    XFree(cur);
}

}  // namespace kte
