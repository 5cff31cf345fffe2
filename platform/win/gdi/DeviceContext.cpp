#include "gdi/DeviceContext.h"

DeviceContext::DeviceContext(cairo_surface_t* surface, int originX, int originY, const RECT* clip,
                             std::function<void()> onRelease)
    : m_surface(cairo_surface_reference(surface)),
      m_originX(originX),
      m_originY(originY),
      m_onRelease(std::move(onRelease)) {
    if (clip) {
        m_hasClip = true;
        m_clip = *clip;
    }
}

DeviceContext::~DeviceContext() {
    Release();
    cairo_surface_destroy(m_surface);
}

cairo_t* DeviceContext::NewCairo() const {
    cairo_t* cr = cairo_create(m_surface);
    if (m_hasClip) {
        cairo_rectangle(cr, m_clip.left, m_clip.top, m_clip.right - m_clip.left, m_clip.bottom - m_clip.top);
        cairo_clip(cr);
    }
    cairo_translate(cr, m_originX, m_originY);
    return cr;
}

void DeviceContext::Release() {
    if (m_onRelease) {
        auto hook = std::move(m_onRelease);
        m_onRelease = nullptr;
        hook();
    }
}
