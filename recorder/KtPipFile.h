#pragma once
// "pipCap.dat": the picture-in-picture inserts, an XML document (root "PIP",
// one "item" per insert with X, Y, Width, Height, Framerate attributes and
// "device" and "format" children; text in UTF-8). Lives for one run: the main
// window deletes it at start.

#include <vector>

#include "CString.h"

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
};
