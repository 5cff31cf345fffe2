#pragma once
// Dialog templates, kept as a small table in code. Sizes are in dialog
// units of the templates' "System" 10 font: 1 unit = 2 px across and 2 px
// down. Templates have no items; dialogs create what they show.

#include "WinTypes.h"

struct DialogTemplate {
    UINT id = 0;
    DWORD style = 0;    // WS_* and DS_* bits; WS_VISIBLE: shown after WM_INITDIALOG
    DWORD exStyle = 0;  // WS_EX_* bits
    int cx = 0;         // dialog units
    int cy = 0;
    const wchar_t* caption = L"";
};

// The main window: a visible popup with a minimise box, in the task bar.
constexpr UINT IDD_ORVALO_DIALOG = 102;
// The empty skinned dialog: a popup without caption or border.
constexpr UINT IDD_KTDIALOG = 129;

constexpr int kDialogUnitPixelsX = 2;
constexpr int kDialogUnitPixelsY = 2;

// The template with this id, or null.
const DialogTemplate* FindDialogTemplate(UINT id);
// Adds (or replaces) a template; for dialogs that bring their own.
void RegisterDialogTemplate(const DialogTemplate& t);
