/*
 * Holds simulated notification icons in a map and plays clicks on them back to their handlers. One
 * running flag decides whether icons are visible; it applies to present icons and to ones added
 * later, and hidden icons ignore clicks.
 */
#include "backend/MemoryTray.h"

namespace ktwin {

NativeId MemoryTray::Add(cairo_surface_t* big, cairo_surface_t* small, const std::wstring& tip,
                         Backend::TrayButtonHandler onButton) {
    NativeId id = ++m_next;
    Icon& icon = m_icons[id];
    icon.onButton = std::move(onButton);
    icon.state.tip = tip;
    icon.state.visible = m_running;
    // Counts as a picture set, so an icon's pictureSets already includes the one made by Add.
    SetPictures(id, big, small);
    return id;
}

void MemoryTray::SetPictures(NativeId id, cairo_surface_t* big, cairo_surface_t* small) {
    auto it = m_icons.find(id);
    if (it == m_icons.end()) return;
    it->second.state.big = IconPixels::FromSurface(big);
    it->second.state.small = IconPixels::FromSurface(small);
    ++it->second.state.pictureSets;
}

void MemoryTray::SetTip(NativeId id, const std::wstring& tip) {
    auto it = m_icons.find(id);
    if (it != m_icons.end()) it->second.state.tip = tip;
}

void MemoryTray::Remove(NativeId id) { m_icons.erase(id); }

// Stopping hides the icons but keeps them, so a restart shows them again with their pictures and
// tips.
void MemoryTray::SetRunning(bool running) {
    m_running = running;
    for (auto& [id, icon] : m_icons) icon.state.visible = running;
}

std::vector<NativeId> MemoryTray::Icons() const {
    std::vector<NativeId> ids;
    for (const auto& [id, icon] : m_icons) ids.push_back(id);
    return ids;
}

bool MemoryTray::State(NativeId id, IconState* out) const {
    auto it = m_icons.find(id);
    if (it == m_icons.end()) return false;
    if (out) *out = it->second.state;
    return true;
}

void MemoryTray::Click(NativeId id, MouseButton button, int x, int y) {
    for (bool pressed : {true, false}) {
        // The handler may remove the icon (NIM_DELETE from a posted message
        // cannot run here, but a direct call could): look it up each time.
        auto it = m_icons.find(id);
        if (it == m_icons.end() || !it->second.state.visible || !it->second.onButton) return;
        // Copied because the handler may remove its own icon, which would destroy the stored
        // function while it runs. In that case the lookup for the release finds nothing and the
        // click ends after the press.
        Backend::TrayButtonHandler handler = it->second.onButton;
        handler(button, pressed, x, y);
    }
}

}  // namespace ktwin
