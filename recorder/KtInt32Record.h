#pragma once
// Reading and writing the recorder's binary settings records: a run of
// signed 32-bit little-endian values with no header, whatever the host's
// byte order.

#include <cstddef>
#include <cstdint>

#include "mfc/CString.h"

class CKtInt32Record {
public:
    // Reads up to `count` whole values from the start of the file into
    // `values`; a trailing partial value is not read. Returns the number of
    // values read, or -1 when the file cannot be opened or read.
    static int Read(const CString& path, int32_t* values, size_t count);
    // Creates or truncates the file and writes the values. False when any
    // byte could not be written (the file may then be incomplete).
    static bool Write(const CString& path, const int32_t* values, size_t count);
};
