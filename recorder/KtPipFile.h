#pragma once
// "pipCap.dat": the picture-in-picture inserts, an XML document (root "PIP",
// one "item" per insert with X, Y, Width, Height, Framerate attributes and
// "device" and "format" children; text in UTF-8). Lives for one run: the main
// window deletes it at start.

#include <array>
#include <vector>

#include "mfc/CString.h"

struct tagKtPipItem {
    CString device;
    CString format;     // may be empty
    int x = 0;          // insert rectangle in the main picture, pixels
    int y = 0;
    int width = 0;
    int height = 0;
    double frameRate = 0.0;
};

class CKtPipFile {
public:
    // Program folder + "pipCap.dat".
    static CString Path();
    // Missing or malformed file: false and no items. Every child element of
    // the root is an item; a missing attribute repeats the item before it
    // (0 for the first); values are clamped to sane ranges.
    static bool Read(const CString& path, std::vector<tagKtPipItem>& items);
    // No items: deletes the file. Otherwise replaces it ("%d", "%f").
    static bool Write(const CString& path, const std::vector<tagKtPipItem>& items);

    // A row of the picture-in-picture list (cells: 0 index, 1 device, 2 X,
    // 3 Y, 4 Width, 5 Height, 6 frame rate, 7 format) as an item. Empty X, Y,
    // Width, Height and frame rate cells count as 0, 0, 120, 80 and 1.
    static tagKtPipItem ItemFromCells(const std::array<CString, 8>& cells);

    // A decimal integer as typed: leading white space and a sign allowed,
    // parsing stops at the first other character, 0 without digits;
    // saturates at the int range.
    static int ParseInt(const CString& text);
    // A decimal real in the C numeric locale whatever the process locale:
    // leading white space and a sign allowed, parsing stops at the first
    // character that does not fit; 0 without digits or when not finite.
    static double ParseReal(const CString& text);
};
