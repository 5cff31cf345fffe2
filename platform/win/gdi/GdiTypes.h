/*
 * Holds plain data only: records whose fields mostly start at usable defaults, and unscoped enums
 * whose values mix with integer fields and arguments without casts. LOGFONTW describes a wanted
 * font, while TEXTMETRICW carries the pixel measures by which the text calls place their lines.
 * BITMAPINFO describes pixel memory, and the gradient records name corners by index. Some enums
 * are bit sets to be combined, such as the DrawText formats; others, such as pen styles and mix
 * modes, are plain numbers to be compared for equality.
 */
#pragma once
// Records and constants of classic GDI drawing, with the values the system's
// code uses.

#include "WinTypes.h"

// Counts the terminating zero, which leaves 31 characters for a name.
constexpr int LF_FACESIZE = 32;

enum : LONG {
    // Equal to the default lfWeight, so an untouched LOGFONTW asks for no particular weight.
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_HEAVY = 900,
};

// lfHeight > 0: cell height (ascent + descent) in pixels; < 0: em height;
// 0: a default size. lfWidth > 0 stretches the glyphs so the average
// character width becomes lfWidth pixels.
struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    // Text drawing turns 3 into unsmoothed and 5 into subpixel glyphs; other values give gray
    // smoothing.
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    WCHAR lfFaceName[LF_FACESIZE] = {};
};

// Text drawing adds tmAscent to a cell's top to find the baseline and steps tmHeight from line to
// line; tmExternalLeading is not added there.
struct TEXTMETRICW {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 96;
    LONG tmDigitizedAspectY = 96;
    WCHAR tmFirstChar = 0x20;
    WCHAR tmLastChar = 0xFFFD;
    WCHAR tmDefaultChar = L'?';
    WCHAR tmBreakChar = L' ';
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};

enum : DWORD { BI_RGB = 0, BI_BITFIELDS = 3 };
enum : UINT { DIB_RGB_COLORS = 0 };

// biHeight < 0: top-down rows; > 0: bottom-up rows.
struct BITMAPINFOHEADER {
    DWORD biSize = sizeof(BITMAPINFOHEADER);
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
// 12 bytes of size and dimensions, 4 for the two WORDs and 24 for the last six fields. A LONG of 8
// bytes, as a 64-bit `long` would be, stops the build here.
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

// Blue comes first, which matches a little-endian 0x00RRGGBB pixel.
struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for the start of a colour table of variable length. A longer table needs memory
    // allocated past the struct, and copying a BITMAPINFO by value takes just the first entry.
    RGBQUAD bmiColors[1];
};

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 32;
    void* bmBits = nullptr;
};

// Gradient fills: colours are 16-bit per channel (8.8).
using COLOR16 = uint16_t;
struct TRIVERTEX {
    LONG x = 0;
    LONG y = 0;
    // The 8-bit value sits in the high byte: 0xFF becomes 0xFF00.
    COLOR16 Red = 0;
    COLOR16 Green = 0;
    COLOR16 Blue = 0;
    COLOR16 Alpha = 0;
};
// Both fields are indices into the vertex array, not coordinates; the defaults pair its first two
// entries.
struct GRADIENT_RECT {
    ULONG UpperLeft = 0;
    ULONG LowerRight = 1;
};
enum : ULONG {
    GRADIENT_FILL_RECT_H = 0,
    GRADIENT_FILL_RECT_V = 1,
};

// Raster operations for BitBlt / StretchBlt.
enum : DWORD {
    // Bits 16 to 23 are a truth table over source 0xCC and destination 0xAA: SRCAND is 0xCC & 0xAA
    // = 0x88, SRCINVERT is 0xCC ^ 0xAA = 0x66.
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    PATCOPY = 0x00F00021,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
    // This and CAPTUREBLT are flags added to an operation, so a combined value no longer equals
    // SRCCOPY.
    NOMIRRORBITMAP = 0x80000000,
    CAPTUREBLT = 0x40000000,
};

// Mix modes for pens (SetROP2).
enum : int {
    // Each value less one is a truth table over pen 1100 and destination 1010: R2_XORPEN is 7, and
    // 6 is 0110.
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};

// Pen styles.
enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
};

// Background modes.
enum : int {
    TRANSPARENT = 1,
    OPAQUE = 2,
};

// Stretch modes.
enum : int {
    BLACKONWHITE = 1,
    WHITEONBLACK = 2,
    COLORONCOLOR = 3,
    HALFTONE = 4,
};

// Text alignment for TextOut.
enum : UINT {
    // The zero values mean that the other bits are absent, so they cannot be tested with &.
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};

// DrawText formats.
enum : UINT {
    DT_TOP = 0x00000000,
    DT_LEFT = 0x00000000,
    // Unlike TA_CENTER and TA_RIGHT, these two share no bit, so a plain & tells them apart.
    DT_CENTER = 0x00000001,
    DT_RIGHT = 0x00000002,
    DT_VCENTER = 0x00000004,
    DT_BOTTOM = 0x00000008,
    DT_WORDBREAK = 0x00000010,
    DT_SINGLELINE = 0x00000020,
    DT_EXPANDTABS = 0x00000040,
    DT_NOCLIP = 0x00000100,
    DT_CALCRECT = 0x00000400,
    DT_NOPREFIX = 0x00000800,
    DT_HIDEPREFIX = 0x00100000,
    DT_END_ELLIPSIS = 0x00008000,
};

// Stock objects.
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = NULL_BRUSH,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17,
};

// Region complexity returned by the clipping calls.
enum : int {
    ERROR = 0,
    NULLREGION = 1,
    SIMPLEREGION = 2,
    COMPLEXREGION = 3,
};

// System colour indices (GetSysColor; a brush handle of index + 1 paints
// that colour).
enum : int {
    // Zero is a valid index; the added 1 keeps its brush handle from being null.
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
};

enum : UINT {
    DI_MASK = 0x0001,
    DI_IMAGE = 0x0002,
    DI_NORMAL = 0x0003,
};

enum : int { CLR_INVALID_INT = -1 };
// A plain RGB colour has a zero top byte, so it cannot equal this.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
