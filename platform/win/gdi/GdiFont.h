#pragma once
// A GDI font (HFONT) made from a LOGFONTW: the face, the size rule of
// lfHeight (cell or em height), the lfWidth stretch, weight and flags, turned
// into a FontSpec for drawing and integer text metrics as GDI reports them.

#include "gdi/GdiObject.h"
#include "gdi/GdiTypes.h"
#include "gdi/TextLayout.h"

class GdiFont : public GdiObject {
public:
    explicit GdiFont(const LOGFONTW& lf);

    const LOGFONTW& logFont() const { return m_lf; }
    const FontSpec& spec() const { return m_spec; }
    // Integer metrics: tmHeight is lfHeight for a positive lfHeight.
    const TEXTMETRICW& textMetrics() const { return m_tm; }

private:
    LOGFONTW m_lf;
    FontSpec m_spec;
    TEXTMETRICW m_tm;
};
