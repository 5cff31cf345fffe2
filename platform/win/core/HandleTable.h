#pragma once
// Window handles as a slot index plus a generation. A handle is
// (generation << 32) | (slot + 1); destroying a window frees its record and
// moves the slot's generation on, so a handle kept past the window's life
// (by another thread, a DC release hook, the hot-key library) never names
// the window that reuses the slot.
//
// Not locked itself: the window core guards it with its live-handle mutex.

#include "WinTypes.h"
#include "core/WindowObject.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace ktwin {

class HandleTable {
public:
    // Takes the record and returns its new handle.
    HWND Add(std::unique_ptr<WindowRecord> record);
    // The record of a live handle, else null.
    WindowRecord* Find(HWND h) const;
    // Frees the record of a live handle; later lookups of `h` fail.
    void Remove(HWND h);

private:
    struct Slot {
        std::unique_ptr<WindowRecord> record;
        uint32_t generation = 1;
    };
    bool Decode(HWND h, size_t* slot, uint32_t* generation) const;

    std::vector<Slot> m_slots;
    // Free slots, oldest first: a freed slot is reused as late as possible.
    std::deque<size_t> m_free;
};

}  // namespace ktwin
