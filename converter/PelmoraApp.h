#pragma once
// The converter program: one job from tmp/wavecov.xml beside the program,
// converted, and its outcome written back into the same file.

#include "DShowTypes.h"

class CPelmoraApp {
public:
    // Does the whole job; returns FALSE, so the program ends right after.
    BOOL InitInstance();
};

// COM and OLE need no set-up here; always succeeds.
BOOL AfxOleInit();

extern CPelmoraApp theApp;
