/*
 * Defines the identifiers that media types and classes are compared by, and converts GUIDs to and
 * from their braced text form. CLSIDFromString checks the overall shape, then lets ReadHex consume
 * one group after another through a moving pointer. StringFromGUID writes the same layout, so its
 * output can be parsed back to an equal value.
 */
#include "Guids.h"

#include <cwchar>

namespace {
constexpr GUID MakeGuid(uint32_t d1, uint16_t d2, uint16_t d3, uint8_t a, uint8_t b, uint8_t c, uint8_t d,
                        uint8_t e, uint8_t f, uint8_t g, uint8_t h) {
    GUID id;
    id.Data1 = d1;
    id.Data2 = d2;
    id.Data3 = d3;
    id.Data4[0] = a;
    id.Data4[1] = b;
    id.Data4[2] = c;
    id.Data4[3] = d;
    id.Data4[4] = e;
    id.Data4[5] = f;
    id.Data4[6] = g;
    id.Data4[7] = h;
    return id;
}

// Accepts both letter cases; -1 marks anything else, including the terminating zero.
int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Reads exactly the given number of digits. On success p moves past them; on failure p and *value
// stay as they were. The scan stops at the first bad character, so it does not run past the end of
// a string.
bool ReadHex(const wchar_t*& p, int digits, uint64_t* value) {
    uint64_t v = 0;
    for (int i = 0; i < digits; ++i) {
        int h = HexValue(p[i]);
        if (h < 0) return false;
        // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 1 * 16 + 15 = 31.
        v = (v << 4) | static_cast<uint64_t>(h);
    }
    p += digits;
    *value = v;
    return true;
}
}  // namespace

// These values are matched whole, so one changed digit makes a different type that no longer
// connects.
const GUID MEDIATYPE_Audio = MakeGuid(0x73647561, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
const GUID MEDIATYPE_Video = MakeGuid(0x73646976, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
const GUID MEDIATYPE_Stream = MakeGuid(0xE436EB83, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
const GUID MEDIASUBTYPE_PCM = MakeGuid(0x00000001, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
const GUID MEDIASUBTYPE_IEEE_FLOAT =
    MakeGuid(0x00000003, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71);
const GUID MEDIASUBTYPE_WAVE = MakeGuid(0xE436EB8B, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
const GUID MEDIASUBTYPE_DecodedAudio =
    MakeGuid(0xAD277225, 0xAE88, 0x4F53, 0x91, 0x2C, 0xBC, 0x40, 0x35, 0x4E, 0x51, 0xFB);
const GUID FORMAT_WaveFormatEx = MakeGuid(0x05589F81, 0xC356, 0x11CE, 0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A);
const GUID FORMAT_DecodedAudio = MakeGuid(0x614D1919, 0x51E7, 0x4003, 0x98, 0xDC, 0xB8, 0xF9, 0x11, 0x8D, 0x5D, 0x76);
const GUID FORMAT_DecodedVideo = MakeGuid(0x3B0C8A52, 0x8E1D, 0x4C55, 0x9A, 0x47, 0x61, 0x0F, 0x2D, 0xC3, 0x7E, 0x94);
// A copy, so both names compare equal. It has to stay below MEDIASUBTYPE_PCM, because definitions
// in one file are initialised from top to bottom.
const GUID KSDATAFORMAT_SUBTYPE_PCM = MEDIASUBTYPE_PCM;

const CLSID CLSID_FilterGraph = MakeGuid(0xE436EBB3, 0x524F, 0x11CE, 0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70);
const CLSID CLSID_FileWriter = MakeGuid(0x8596E5F0, 0x0DA5, 0x11D0, 0xBD, 0x21, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86);
const CLSID CLSID_AMTimeline = MakeGuid(0x78530B75, 0x61F9, 0x11D2, 0x8C, 0xAD, 0x00, 0xA0, 0x24, 0x58, 0x09, 0x02);
const CLSID CLSID_RenderEngine = MakeGuid(0x64D8A8E0, 0x80A2, 0x11D2, 0x8C, 0xF3, 0x00, 0xA0, 0xC9, 0x44, 0x1E, 0x20);
const CLSID CLSID_ACMWrapper = MakeGuid(0x6A08CF80, 0x0E18, 0x11CF, 0xA2, 0x4D, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67);
const CLSID CLSID_WavDest = MakeGuid(0xFB785194, 0x4A0F, 0x4EF2, 0x8A, 0x3A, 0x11, 0xA5, 0x84, 0x91, 0x64, 0x93);

HRESULT CLSIDFromString(const wchar_t* text, CLSID* clsid) {
    if (!clsid) return E_POINTER;
    // 38 characters are 32 digits, four hyphens and two braces. Checking the length first keeps
    // the reads below inside the string.
    if (!text || std::wcslen(text) != 38 || text[0] != L'{' || text[37] != L'}') return CO_E_CLASSSTRING;
    const wchar_t* p = text + 1;
    uint64_t v;
    // Filled locally and copied out at the end, so malformed text leaves the caller's value
    // unchanged.
    GUID id;
    // The hyphen is tested and stepped over only if the digits were read, so p then stands at the
    // next group.
    if (!ReadHex(p, 8, &v) || *p++ != L'-') return CO_E_CLASSSTRING;
    id.Data1 = static_cast<uint32_t>(v);
    if (!ReadHex(p, 4, &v) || *p++ != L'-') return CO_E_CLASSSTRING;
    id.Data2 = static_cast<uint16_t>(v);
    if (!ReadHex(p, 4, &v) || *p++ != L'-') return CO_E_CLASSSTRING;
    id.Data3 = static_cast<uint16_t>(v);
    for (int i = 0; i < 8; ++i) {
        // The last eight bytes are written as two, a hyphen, then six: in "8CAD-00A024580902" the
        // hyphen comes before byte 2. After the loop p stands on the closing brace.
        if (i == 2 && *p++ != L'-') return CO_E_CLASSSTRING;
        if (!ReadHex(p, 2, &v)) return CO_E_CLASSSTRING;
        id.Data4[i] = static_cast<uint8_t>(v);
    }
    *clsid = id;
    return S_OK;
}

std::wstring StringFromGUID(const GUID& g) {
    // Room for the 38 characters and the terminating zero. Fields are padded with zeros, so a
    // Data1 of 1 is written as 00000001 and the length stays fixed.
    wchar_t buf[40];
    std::swprintf(buf, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}
