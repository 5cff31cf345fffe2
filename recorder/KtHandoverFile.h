#pragma once
// "tmp/ktcapout.dat": the path of the last recording, handed to the host
// editor when the recorder closes. The file holds the path's UTF-16LE code
// units followed by one zero unit (2 x n + 2 bytes), no byte-order mark.
//
// The host may read the file the moment it gets the hand-over message, so
// the file is never seen half-written: it is written under a temporary name
// in the same folder and renamed over the old one. Write reports success
// only when the complete file is in place; only then may the message go.

#include <string>

#include "mfc/CString.h"
#include "WinTypes.h"

class CKtHandoverFile {
public:
    // Program folder + "tmp/ktcapout.dat".
    static CString Path();
    // The file's bytes for `recording`. Characters outside the basic plane
    // take two units (a surrogate pair).
    static std::string Encode(const CString& recording);
    // Writes the file at `path` (creating its folder when missing). False,
    // with the reason in `error` when given, if any step failed; the file at
    // `path` is then what it was before.
    static bool Write(const CString& path, const CString& recording, std::string* error = nullptr);

    // The host's main window: the top-level titled "Tellara Studio", of any
    // process and class.
    static constexpr const wchar_t* kHostTitle = L"Tellara Studio";
    // Posted to the host, wParam 0 and lParam 0, once the file is in place.
    static constexpr UINT kHandOverMessage = WM_APP + 888;

    enum class Result {
        NoHost,       // no host window: nothing done
        HostRaised,   // host restored and brought forward; no recording to hand over
        HandedOver,   // ... and the file written and the message posted
        WriteFailed,  // ... but the file could not be written: no message
    };
    // The recorder's side of closing: restore and raise the host's window
    // and, when `recording` names an existing file, write it into the
    // hand-over file at `path` and post the message. `error` gets the reason
    // of a WriteFailed.
    static Result HandOver(const CString& recording, const CString& path, std::string* error = nullptr);
};
