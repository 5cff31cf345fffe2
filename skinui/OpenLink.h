#pragma once
// Opening a link with the desktop: `xdg-open` with the target as its one
// argument; when that fails, the browser registered for web pages (the
// desktop entry `xdg-mime query default text/html` names, started from its
// Exec line with the target as an argument of its own). No shell is ever
// involved, so nothing in the target is interpreted.
//
// Blocking: at most about OpenLinkShellWaitMs (plus the same again for the
// browser query) on the calling thread while xdg-open decides; a launcher
// still running then counts as started and is reaped in the background.

#include "WinTypes.h"

#include <cstdint>

#include <string>
#include <vector>

enum : intptr_t {
    // Results in the shell's sense: above 32 is success.
    OPENLINK_STARTED = 42,
    // The launcher ran but could not open the target (no handler).
    OPENLINK_NOASSOC = 31,  // SE_ERR_NOASSOC
    // No launcher program could be started.
    OPENLINK_NOTFOUND = ERROR_FILE_NOT_FOUND,
};
enum : unsigned { OpenLinkShellWaitMs = 2000 };

// Opens `target` (`show` is accepted for its callers' sake; programs
// started here choose their own window state). Returns > 32 when
// xdg-open took the target; otherwise the browser fallback's result (> 31
// started, OPENLINK_NOTFOUND not started), or xdg-open's failure when no
// browser is registered.
intptr_t OpenLink(LPCWSTR target, int show);

namespace ktopenlink {
// The arguments of a desktop entry's Exec value (quoting and escapes as
// desktop entries write them), cut before the first argument holding a
// file or URL placeholder (%u, %U, %f, %F); the other field codes are
// dropped and "%%" becomes "%".
std::vector<std::string> ExecArguments(const std::string& exec);
// The Exec value of the "[Desktop Entry]" group of the desktop file
// `desktopId` (e.g. "browser.desktop"), searched in $XDG_DATA_HOME and
// $XDG_DATA_DIRS under "applications"; "" when not found.
std::string FindDesktopExec(const std::string& desktopId);
// Starts `argv` (argv[0] searched on PATH) without a shell and without
// waiting for it; the child is reaped in the background. Result as
// WinExec's: > 31 started, OPENLINK_NOTFOUND when it could not be started.
intptr_t Spawn(const std::vector<std::string>& argv);
}  // namespace ktopenlink
