/*
 * Keeps memory blocks in a process-wide table keyed by handle. Allocation enters a block; the
 * later calls look its handle up under the table's mutex before they touch it, and freeing drops
 * the entry and its bytes together. The mutex guards the table and the lock counts, not the bytes
 * a caller reaches through a locked pointer.
 */
#include "clipboard/GlobalMemory.h"

#include "Process.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

struct Block {
    std::vector<unsigned char> bytes;
    int locks = 0;
};

// Live blocks by handle. A handle is the address of its Block, so handles
// are never reused while their block lives.
struct Registry {
    std::mutex mutex;
    std::unordered_map<HGLOBAL, std::unique_ptr<Block>> blocks;
};

Registry& Blocks() {
    static Registry* r = new Registry();  // lives for the whole process
    return *r;
}

constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorNotEnoughMemory = 8;
constexpr DWORD kErrorNotLocked = 158;

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    auto block = std::make_unique<Block>();
    try {
        // Zero-filled either way: handing out stale heap bytes helps nobody.
        block->bytes.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    (void)flags;
    // The address has to be taken before the move below empties `block`.
    HGLOBAL h = block.get();
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.blocks.emplace(h, std::move(block));
    return h;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    if (!mem) return nullptr;
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Erasing destroys the block whatever its lock count, so pointers from GlobalLock end here.
    if (r.blocks.erase(mem) == 0) {
        SetLastError(kErrorInvalidHandle);
        return mem;
    }
    return nullptr;
}

void* GlobalLock(HGLOBAL mem) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.blocks.find(mem);
    if (it == r.blocks.end()) {
        SetLastError(kErrorInvalidHandle);
        return nullptr;
    }
    Block& b = *it->second;
    // No lock is counted for an empty block, so this null needs no GlobalUnlock.
    if (b.bytes.empty()) return nullptr;
    ++b.locks;
    return b.bytes.data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.blocks.find(mem);
    if (it == r.blocks.end()) {
        SetLastError(kErrorInvalidHandle);
        return FALSE;
    }
    Block& b = *it->second;
    if (b.locks == 0) {
        SetLastError(kErrorNotLocked);
        return FALSE;
    }
    --b.locks;
    // FALSE also marks the last unlock, but only failures set an error. After two locks, three
    // unlocks give TRUE, FALSE, then FALSE with kErrorNotLocked.
    return b.locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL mem) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.blocks.find(mem);
    return it == r.blocks.end() ? 0 : it->second->bytes.size();
}
