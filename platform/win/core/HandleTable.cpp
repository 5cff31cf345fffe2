/*
 * Maps window handles to records and back by packing a slot number with a generation. Find and
 * Remove both unpack through Decode and then compare generations, so an old handle fails even
 * after Add has put a new record in its slot.
 */
#include "core/HandleTable.h"

namespace ktwin {

namespace {
// Generations run 1..0xFFFFFFFE: 0 never names a window, and the top value
// would let a handle reach the values of HWND_TOPMOST and HWND_NOTOPMOST.
constexpr uint32_t kLastGeneration = 0xFFFFFFFEu;
}  // namespace

bool HandleTable::Decode(HWND h, size_t* slot, uint32_t* generation) const {
    uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
    uint32_t low = static_cast<uint32_t>(v & 0xFFFFFFFFu);
    *generation = static_cast<uint32_t>(v >> 32);
    // Checks only the handle's form and range; matching the generation is left to the callers.
    if (low == 0 || *generation == 0) return false;
    *slot = low - 1;
    return *slot < m_slots.size();
}

HWND HandleTable::Add(std::unique_ptr<WindowRecord> record) {
    size_t index;
    if (!m_free.empty()) {
        index = m_free.front();
        m_free.pop_front();
    } else {
        index = m_slots.size();
        // Growing the vector moves the slots but not the records, so pointers from Find stay
        // valid.
        m_slots.emplace_back();
    }
    Slot& s = m_slots[index];
    s.record = std::move(record);
    // Slot 0 in generation 1 gives 0x100000001; the + 1 keeps the low half from being 0.
    uint64_t v = (static_cast<uint64_t>(s.generation) << 32) | (static_cast<uint64_t>(index) + 1);
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(v));
}

WindowRecord* HandleTable::Find(HWND h) const {
    size_t index;
    uint32_t generation;
    if (!Decode(h, &index, &generation)) return nullptr;
    const Slot& s = m_slots[index];
    return s.generation == generation ? s.record.get() : nullptr;
}

void HandleTable::Remove(HWND h) {
    size_t index;
    uint32_t generation;
    if (!Decode(h, &index, &generation)) return;
    Slot& s = m_slots[index];
    if (s.generation != generation || !s.record) return;
    s.record.reset();
    // After 0xFFFFFFFE the count starts again at 1, skipping 0.
    s.generation = s.generation >= kLastGeneration ? 1 : s.generation + 1;
    m_free.push_back(index);
}

}  // namespace ktwin
