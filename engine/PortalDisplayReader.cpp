#include "PortalDisplayReader.h"

#include "PortalScreenCast.h"
#include "PortalScreenSource.h"
#include "RecordClock.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace kte {

namespace {
std::mutex g_mutex;
std::shared_ptr<PortalScreenCast> g_cast;
int g_desktopW = 0, g_desktopH = 0;  // the cast's monitor in desktop units; 0: unknown
int64_t g_nextTry = 0;  // RecordClock ns; no new attempt before this after a failure
constexpr int64_t kRetryNs = 5000000000LL;
constexpr int kFirstPictureMs = 2000;  // the first read waits this long at most

// The reads' cast: the one open, else a new one (blocking while the portal
// asks), with its monitor's size in desktop units. Null while none can be had.
std::shared_ptr<PortalScreenCast> Current(int& desktopW, int& desktopH) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_cast && g_cast->Replaced()) {
        g_cast.reset();  // a recording's cast took its place: read that one
    } else if (g_cast && !g_cast->Failure().empty()) {
        std::fprintf(stderr, "orvalo: cannot read the screen: %s\n", g_cast->Failure().c_str());
        g_cast.reset();
        g_nextTry = RecordClock::Now() + kRetryNs;
    }
    if (!g_cast) {
        const int64_t now = RecordClock::Now();
        if (now < g_nextTry) return nullptr;
        std::string error;
        g_cast = PortalScreenCast::AcquireAny(error);
        if (!g_cast) {
            g_nextTry = now + kRetryNs;
            std::fprintf(stderr, "orvalo: cannot read the screen: %s\n", error.c_str());
            return nullptr;
        }
        // The cast stays open; should its first picture be late, later
        // reads get it.
        if (!g_cast->WaitFirstPicture(kFirstPictureMs, error))
            std::fprintf(stderr, "orvalo: the screen's first picture is late: %s\n", error.c_str());
        g_desktopW = g_desktopH = 0;
        PortalScreenSource::DesktopMonitorSize(g_cast->OriginX(), g_cast->OriginY(), g_desktopW, g_desktopH);
    }
    desktopW = g_desktopW;
    desktopH = g_desktopH;
    return g_cast;
}
}  // namespace

void PortalDisplayReader::Prepare() {
    int w = 0, h = 0;
    Current(w, h);
}

bool PortalDisplayReader::Read(int x, int y, int width, int height, uint8_t* argb, int stride) {
    int desktopW = 0, desktopH = 0;
    const std::shared_ptr<PortalScreenCast> cast = Current(desktopW, desktopH);
    if (!cast) return false;
    // Rectangles are in desktop units; a scaled monitor's picture has more pixels.
    int pw = 0, ph = 0;
    cast->PictureSize(pw, ph);
    const double scale = PortalScreenSource::PictureScale(desktopW, desktopH, pw, ph);
    if (!cast->CopyScaled(x - cast->OriginX(), y - cast->OriginY(), width, height, scale, argb, stride)) return false;
    // BGR0 to opaque BGRA.
    for (int row = 0; row < height; ++row) {
        uint8_t* p = argb + static_cast<size_t>(row) * stride;
        for (int col = 0; col < width; ++col) p[col * 4 + 3] = 0xFF;
    }
    return true;
}

void PortalDisplayReader::Close() {
    std::shared_ptr<PortalScreenCast> cast;
    std::lock_guard<std::mutex> lock(g_mutex);
    cast.swap(g_cast);
    g_nextTry = 0;
}

}  // namespace kte
