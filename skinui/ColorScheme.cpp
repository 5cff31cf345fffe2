/*
 * Holds the four shared UI colours and replaces them from an XML scheme file. A load overwrites
 * only the attributes it can read, so a colour the scheme leaves out keeps its value from before
 * the call, not its built-in default. Calling ResetColorScheme first makes the result independent
 * of earlier loads.
 */
#include "ColorScheme.h"

#include "mfc/ProgramFolder.h"

#include <tinyxml.h>

namespace {
constexpr COLORREF kDefaultDlgBK = RGB(60, 60, 60);
constexpr COLORREF kDefaultDlgEdge = RGB(160, 160, 160);
constexpr COLORREF kDefaultCtrlBK = RGB(100, 100, 100);
constexpr COLORREF kDefaultText = RGB(200, 0, 0);

// A colour attribute; absent or not a number leaves `clr` as it is. The
// unused top byte is dropped.
void ReadColor(const TiXmlElement* scheme, const char* name, COLORREF& clr) {
    // The number is a COLORREF, with red in the lowest byte: 255 is pure red and 16711680
    // (0xFF0000) is pure blue.
    int value = 0;
    if (scheme->QueryIntAttribute(name, &value) == TIXML_SUCCESS) clr = static_cast<COLORREF>(value) & 0x00FFFFFF;
}
}  // namespace

COLORREF clrDlgBK = kDefaultDlgBK;
COLORREF clrDlgEdge = kDefaultDlgEdge;
COLORREF clrCtrlBK = kDefaultCtrlBK;
COLORREF clrText = kDefaultText;

// The sum is made in int, so it can leave the byte range before it is clamped: RGB(200, 0, 0) with
// 40 gives RGB(240, 40, 40), and with -40 gives RGB(160, 0, 0).
COLORREF AdjustColor(COLORREF clr, int delta) {
    auto channel = [delta](int v) {
        v += delta;
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    return RGB(channel(GetRValue(clr)), channel(GetGValue(clr)), channel(GetBValue(clr)));
}

void ResetColorScheme() {
    clrDlgBK = kDefaultDlgBK;
    clrDlgEdge = kDefaultDlgEdge;
    clrCtrlBK = kDefaultCtrlBK;
    clrText = kDefaultText;
}

void LoadColorSchemeFile(const char* path) {
    TiXmlDocument doc;
    if (!path || !doc.LoadFile(path)) return;
    const TiXmlElement* root = doc.RootElement();
    if (!root) return;
    int selected = 0;
    if (root->QueryIntAttribute("selID", &selected) != TIXML_SUCCESS) selected = 0;
    for (const TiXmlElement* scheme = root->FirstChildElement(); scheme; scheme = scheme->NextSiblingElement()) {
        // A scheme without a readable "nID" can never be the selected one.
        int id = 0;
        // The loop goes on after a match, so a later scheme with the same number overrides the
        // earlier one colour by colour.
        if (scheme->QueryIntAttribute("nID", &id) != TIXML_SUCCESS || id != selected) continue;
        ReadColor(scheme, "clrDlgBK", clrDlgBK);
        ReadColor(scheme, "clrDlgEdge", clrDlgEdge);
        ReadColor(scheme, "clrCtrlBK", clrCtrlBK);
        ReadColor(scheme, "clrText", clrText);
    }
}

void LoadColorScheme() { LoadColorSchemeFile(GetProgramPath(L"skin\\uicolors\\UIColors.uic").ToAnsi().c_str()); }
