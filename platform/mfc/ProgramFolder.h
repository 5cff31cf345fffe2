#pragma once
// The folder of the running program, the base of the paths of the files a
// program keeps beside itself: the folder of /proc/self/exe with a
// trailing '/'.

#include "CString.h"

// Computed on first use and reused while that folder exists.
CString GetProgramFolder();

// The program folder followed by `relative`, whose '\' separators (the
// system's own spelling, e.g. "data\colors.txt") become '/'.
CString GetProgramPath(const wchar_t* relative);
