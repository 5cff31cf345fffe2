#pragma once
// Pixel memory for large pictures (window back buffers, screen-sized
// bitmaps). A 1920 x 1080 picture is 8 MB; in small pages its first
// writing takes one page fault per 4 KB, some 2,000 of them, which costs
// more than the writing itself. Large pictures are asked for in huge pages
// where the system grants them (transparent huge pages on request), a few
// faults instead. Small pictures are ordinary cairo image surfaces.

#include "cairo/CairoPtr.h"

// A new, cleared ARGB32 image surface of w x h (at least 1 x 1); its memory
// goes with its last reference. Any thread.
CairoSurfacePtr NewPictureSurface(int w, int h);
