/*
 * Turns a LOGFONTW into a FontSpec for drawing and a TEXTMETRICW in whole pixels, all within the
 * constructor. Face and style are filled in first, because two measuring passes copy or use them.
 * The first pass, at an em of 1, gives the ratio of cell to em that fixes the size; the second, at
 * that size, gives the reported metrics.
 */
#include "gdi/GdiFont.h"

#include <cmath>
#include <string>

namespace {
// Size used when lfHeight is 0: a 16-pixel cell, like the system font.
constexpr double kDefaultCellHeight = 16.0;
}  // namespace

GdiFont::GdiFont(const LOGFONTW& lf) : m_lf(lf) {
    std::wstring face;
    // The bound matters: a name that fills all LF_FACESIZE characters has no terminator.
    for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) face += lf.lfFaceName[i];
    m_spec.family = face.empty() ? std::string("Arial") : TextLayout::ToUtf8(face);
    m_spec.bold = lf.lfWeight >= FW_SEMIBOLD;
    m_spec.italic = lf.lfItalic != 0;
    m_spec.underline = lf.lfUnderline != 0;
    m_spec.strikeout = lf.lfStrikeOut != 0;

    // Metrics per pixel of em, to turn a cell height into an em height.
    FontSpec unit = m_spec;
    unit.emPx = 1.0;
    FontMetrics u = TextLayout::Metrics(unit);
    double cellPerEm = u.ascent + u.descent;
    if (cellPerEm <= 0) cellPerEm = 1.0;

    // If ascent is 0.9 and descent 0.2 per em, lfHeight 22 gives an em of 20, while -22 gives 22.
    if (lf.lfHeight > 0)
        m_spec.emPx = lf.lfHeight / cellPerEm;
    else if (lf.lfHeight < 0)
        m_spec.emPx = -static_cast<double>(lf.lfHeight);
    else
        m_spec.emPx = kDefaultCellHeight / cellPerEm;

    double avg = u.avgCharWidth * m_spec.emPx;
    if (lf.lfWidth > 0 && avg > 0) m_spec.xScale = lf.lfWidth / avg;

    FontMetrics m = TextLayout::Metrics(m_spec);
    m_tm.tmAscent = static_cast<LONG>(std::lround(m.ascent));
    // Descent takes the rounding remainder, so ascent plus descent is exactly lfHeight.
    if (lf.lfHeight > 0) {
        m_tm.tmHeight = lf.lfHeight;
        m_tm.tmDescent = m_tm.tmHeight - m_tm.tmAscent;
    } else {
        m_tm.tmDescent = static_cast<LONG>(std::lround(m.descent));
        m_tm.tmHeight = m_tm.tmAscent + m_tm.tmDescent;
    }
    m_tm.tmInternalLeading = m_tm.tmHeight - static_cast<LONG>(std::lround(m_spec.emPx));
    if (m_tm.tmInternalLeading < 0) m_tm.tmInternalLeading = 0;
    m_tm.tmExternalLeading = static_cast<LONG>(std::lround(m.lineSpacing - m.ascent - m.descent));
    m_tm.tmAveCharWidth = lf.lfWidth > 0 ? lf.lfWidth : static_cast<LONG>(std::lround(avg));
    m_tm.tmMaxCharWidth = static_cast<LONG>(std::lround(m_spec.emPx * m_spec.xScale));
    m_tm.tmWeight = m_spec.bold ? FW_BOLD : FW_NORMAL;
    m_tm.tmItalic = m_spec.italic ? 1 : 0;
    m_tm.tmUnderlined = m_spec.underline ? 1 : 0;
    m_tm.tmStruckOut = m_spec.strikeout ? 1 : 0;
}
