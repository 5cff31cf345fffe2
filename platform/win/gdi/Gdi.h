#pragma once
// Classic GDI over cairo and Pango: device contexts, memory DCs, bitmaps,
// brushes, pens, fonts, lines with mix modes, fills, gradients, block copies,
// DIB copies, clipping and text. Coordinates are logical pixels of the DC
// (no mapping modes). UI thread only.
//
// Pixels: every target is a premultiplied ARGB32 surface. GDI output is
// opaque. Copies into a memory DC keep the source's alpha (so a memory DC
// can feed UpdateLayeredWindow); copies into any other DC (a window or the
// screen) come out opaque, as on a screen without alpha.

#include "WinTypes.h"
#include "gdi/DeviceContext.h"
#include "gdi/GdiObject.h"
#include "gdi/GdiTypes.h"

#include <cairo.h>
#include <functional>

// --- Device contexts ---------------------------------------------------
// A memory DC with a 1 x 1 bitmap selected; `hdc` may be null.
HDC CreateCompatibleDC(HDC hdc);
// "DISPLAY" (any case) gives a screen DC: drawing on it goes nowhere, copies
// from it read the screen. Any other driver gives null.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* initData);
BOOL DeleteDC(HDC hdc);

// --- Objects -----------------------------------------------------------
// A w x h bitmap, all black with alpha 0.
HBITMAP CreateCompatibleBitmap(HDC hdc, int w, int h);
// A 32-bit DIB section; *bits receives the pixel memory (rows top-down,
// stride width x 4, byte order B, G, R, A). Null for other bit depths.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset);
HBRUSH CreateSolidBrush(COLORREF color);
// PS_SOLID, PS_INSIDEFRAME and PS_NULL; the dashed styles draw solid.
HPEN CreatePen(int style, int width, COLORREF color);
HFONT CreateFontIndirectW(const LOGFONTW* lf);
HGDIOBJ GetStockObject(int which);
// The standard desktop colours (COLOR_*); 0 for unknown indices.
COLORREF GetSysColor(int index);
// A stock brush of a system colour (never to be deleted).
HBRUSH GetSysColorBrush(int index);
// Selects a bitmap (memory DCs only), pen, brush or font and returns the
// previous one of that kind; a region is selected as the clip
// (SelectClipRgn) and its complexity returned.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// Frees any GDI object, regions included. An object still selected into a
// DC is freed when the DC lets go of it. Stock objects stay.
BOOL DeleteObject(HGDIOBJ obj);
// BITMAP for bitmaps, LOGFONTW for fonts; returns the bytes written.
int GetObjectW(HGDIOBJ obj, int size, void* out);

// --- State -------------------------------------------------------------
int SetROP2(HDC hdc, int rop2);
int GetROP2(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
UINT SetTextAlign(HDC hdc, UINT align);
BOOL MoveToEx(HDC hdc, int x, int y, POINT* old);

// --- Clipping ----------------------------------------------------------
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// Null removes the clip set on the DC; a region (DC coordinates) replaces it.
int SelectClipRgn(HDC hdc, HRGN rgn);
int GetClipBox(HDC hdc, RECT* rect);

// --- Lines and fills ---------------------------------------------------
// Lines use the selected pen and mix mode; the end point is not drawn.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* pts, int count);
// `brush` may also be a system colour index + 1, as window classes use.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// GRADIENT_FILL_RECT_H / _V: each GRADIENT_RECT names its two corner
// vertices; the colour runs from the first corner's row (column) to just
// before the second corner's.
BOOL GradientFill(HDC hdc, const TRIVERTEX* vertices, ULONG nVertices, const void* mesh, ULONG nMesh, ULONG mode);
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

// --- Block copies ------------------------------------------------------
// SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, PATCOPY, DSTINVERT, BLACKNESS,
// WHITENESS. A display DC as source reads the screen (without cursor).
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
// Nearest neighbour, unless the stretch mode is HALFTONE (smoothed).
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
// Copies a 24- or 32-bit DIB (top-down for a negative height) opaque: the
// alpha byte of 32-bit pixels is ignored. Returns the number of scan lines.
int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* bmi, UINT colorUse);

// --- Text --------------------------------------------------------------
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int len);
// DT_LEFT/CENTER/RIGHT, DT_TOP/VCENTER/BOTTOM (single line), DT_SINGLELINE,
// DT_WORDBREAK, DT_CALCRECT, DT_NOPREFIX, DT_HIDEPREFIX, DT_NOCLIP. Returns
// the height of the text.
int DrawTextW(HDC hdc, LPCWSTR text, int len, RECT* rect, UINT format);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int len, SIZE* size);
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm);

// --- Icons -------------------------------------------------------------
// Icons belong to the window layer; it registers how to get an icon's
// picture (an ARGB32 surface it keeps owning). Without a provider the
// calls draw nothing and return FALSE.
void SetIconPictureProvider(std::function<cairo_surface_t*(HICON)> provider);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags);
