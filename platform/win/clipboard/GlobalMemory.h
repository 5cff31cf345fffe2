#pragma once
// Movable memory blocks handed around by handle, as the clipboard passes
// its data. A handle stays valid until GlobalFree; calls with a handle that
// is not (or no longer) a live block fail instead of touching memory.
// Thread-safe.

#include "WinTypes.h"

#include <cstddef>

using HGLOBAL = HANDLE;
using SIZE_T = size_t;

enum : UINT {
    GMEM_FIXED = 0x0000,
    GMEM_MOVEABLE = 0x0002,
    GMEM_ZEROINIT = 0x0040,
    GHND = GMEM_MOVEABLE | GMEM_ZEROINIT,
    GPTR = GMEM_FIXED | GMEM_ZEROINIT,
};

// A block of `bytes` bytes (zeroed with GMEM_ZEROINIT; 0 bytes gives a
// block with no memory). Every block is reached through GlobalLock, also
// GMEM_FIXED ones. Null when out of memory.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Null on success; the handle itself when it names no live block.
HGLOBAL GlobalFree(HGLOBAL mem);
// The block's memory (null for an unknown handle or an empty block); each
// lock is paired with a GlobalUnlock.
void* GlobalLock(HGLOBAL mem);
// TRUE while the block is still locked afterwards.
BOOL GlobalUnlock(HGLOBAL mem);
// The block's size in bytes; 0 for an unknown handle.
SIZE_T GlobalSize(HGLOBAL mem);
