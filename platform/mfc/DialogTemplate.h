#pragma once
// Dialog templates by id. The layer carries none of its own: each program
// and framework registers the templates its dialogs are built from, at
// start-up, before it creates a dialog from one. Sizes are in dialog units
// of the templates' "System" 10 font: 1 unit = 2 px across and 2 px down.
// Templates have no items; dialogs create what they show.
//
// Thread-safety: registering and looking up may happen on any thread (the
// table is locked); a lookup returns a copy, so a later registration never
// changes a dialog being created.

#include "WinTypes.h"

#include <optional>

struct DialogTemplate {
    UINT id = 0;
    DWORD style = 0;    // WS_* and DS_* bits; WS_VISIBLE: shown after WM_INITDIALOG
    DWORD exStyle = 0;  // WS_EX_* bits
    int cx = 0;         // dialog units
    int cy = 0;
    const wchar_t* caption = L"";  // not copied: a string that lives as long as the process
};

constexpr int kDialogUnitPixelsX = 2;
constexpr int kDialogUnitPixelsY = 2;

// The template registered under `id`, if any.
std::optional<DialogTemplate> FindDialogTemplate(UINT id);
// Adds the template under t.id, replacing one registered before under it.
void RegisterDialogTemplate(const DialogTemplate& t);
