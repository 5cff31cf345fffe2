#pragma once
// The folder of the running program, the base of every skin, settings and
// exchange path: the folder of /proc/self/exe with a trailing '/'.

#include "CString.h"

// Computed on first use and reused while that folder exists.
CString GetProgramFolder();

// The program folder followed by `relative`, whose '\' separators (the
// system's own spelling, e.g. "skin\uicolors\UIColors.uic") become '/'.
CString GetProgramPath(const wchar_t* relative);
