#pragma once
// Tray icons over the freedesktop system tray protocol: each icon is a small
// window of ours that the tray (the owner of _NET_SYSTEM_TRAY_S<screen>)
// embeds with XEmbed. The icon window uses the tray's visual when the tray
// names one (_NET_SYSTEM_TRAY_VISUAL), is at least 22 x 22, carries the tip
// as its name, and shows the tip in a small window of its own while the
// pointer is over it. When the tray goes away the icons wait, unseen, and
// dock again into the next tray that announces itself (MANAGER). UI thread
// only; the backend hands every event to HandleEvent first.

#include "backend/Backend.h"
#include "x11/X11Handles.h"
#include "x11/X11Properties.h"

#include "x11/X11Includes.h"

#include "cairo/CairoPtr.h"

#include <map>
#include <memory>

namespace ktwin {

class X11Tray {
public:
    // Side length the icon window asks for, in pixels: trays that size icons
    // from the window keep it readable.
    static constexpr int kMinIconSize = 22;

    X11Tray(Display* display, int screen, const X11Properties& props);
    ~X11Tray();
    X11Tray(const X11Tray&) = delete;
    X11Tray& operator=(const X11Tray&) = delete;

    NativeId Add(cairo_surface_t* big, cairo_surface_t* small, const std::wstring& tip,
                 Backend::TrayButtonHandler onButton);
    void SetPictures(NativeId icon, cairo_surface_t* big, cairo_surface_t* small);
    void SetTip(NativeId icon, const std::wstring& tip);
    void Remove(NativeId icon);

    // Takes the events of the icon and tip windows, of the tray's own
    // window, and the tray announcements on the root window. True when the
    // event was the tray's.
    bool HandleEvent(XEvent& ev);

    // The window docked for `icon` (None while no tray holds it). For tests.
    Window IconWindow(NativeId icon) const;

private:
    struct Icon {
        NativeId id = 0;
        std::wstring tip;
        CairoSurfacePtr big;    // own copies, ARGB32
        CairoSurfacePtr small;
        Backend::TrayButtonHandler onButton;
        XWindowHandle window;   // exists while docked (or docking)
        XColormapHandle colormap;
        Visual* visual = nullptr;
        bool argb = false;
        int width = kMinIconSize;
        int height = kMinIconSize;
    };

    void FindManager();
    void Dock(Icon& icon);
    void Undock(Icon& icon);
    void Draw(Icon& icon);
    Icon* FromWindow(Window w);
    void ShowTip(Icon& icon, int screenX, int screenY);
    void LayoutTip();
    void DrawTip();
    void HideTip();

    Display* m_display;
    int m_screen;
    Window m_root;
    const X11Properties& m_props;
    Atom m_selection, m_opcode, m_visualAtom, m_manager, m_xembedInfo, m_xembed;
    Window m_owner = None;  // the tray's window, None without a tray
    VisualID m_trayVisual = 0;
    std::map<NativeId, std::unique_ptr<Icon>> m_icons;
    NativeId m_next = 0;

    XWindowHandle m_tipWindow;
    NativeId m_tipIcon = 0;  // whose tip is shown, 0 when hidden
    POINT m_tipAnchor{};
    int m_tipWidth = 0, m_tipHeight = 0;
};

}  // namespace ktwin
