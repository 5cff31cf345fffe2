#pragma once
// The in-memory backend's notification area: it keeps each tray icon's
// pictures, tip and whether a tray shows it, and lets tests click icons and
// start or stop the tray. UI thread only.

#include "backend/Backend.h"
#include "resources/IconPixels.h"

#include <map>
#include <string>
#include <vector>

namespace ktwin {

class MemoryTray {
public:
    struct IconState {
        IconPixels big;    // empty when none was given
        IconPixels small;
        std::wstring tip;
        bool visible = false;  // docked in a running tray
        int pictureSets = 0;   // pictures given so far (add and changes)
    };

    // ---- what the backend forwards ----
    NativeId Add(cairo_surface_t* big, cairo_surface_t* small, const std::wstring& tip,
                 Backend::TrayButtonHandler onButton);
    void SetPictures(NativeId icon, cairo_surface_t* big, cairo_surface_t* small);
    void SetTip(NativeId icon, const std::wstring& tip);
    void Remove(NativeId icon);

    // ---- test controls ----
    // Whether a tray runs on the desktop (it does at start). Stopping it
    // hides every icon; starting it again docks them all.
    void SetRunning(bool running);
    bool running() const { return m_running; }
    // Icons that exist, oldest first.
    std::vector<NativeId> Icons() const;
    bool State(NativeId icon, IconState* out) const;
    // A press and a release of `button` over the icon, as the tray reports
    // them; nothing when the icon is not visible.
    void Click(NativeId icon, MouseButton button = MouseButton::Left, int screenX = 0, int screenY = 0);

private:
    struct Icon {
        IconState state;
        Backend::TrayButtonHandler onButton;
    };
    std::map<NativeId, Icon> m_icons;
    NativeId m_next = 0x7000;
    bool m_running = true;
};

}  // namespace ktwin
