/*
 * Counts the live readers of each file in one process-wide map, guarded by a single mutex.
 */
#include "FileShareTable.h"

#include <map>
#include <mutex>
#include <utility>

namespace {
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::map<std::pair<dev_t, ino_t>, int>& Readers() {
    static std::map<std::pair<dev_t, ino_t>, int> r;
    return r;
}
}  // namespace

FileShareTable::Reader::Reader(dev_t dev, ino_t ino) : m_dev(dev), m_ino(ino), m_active(true) {
    std::lock_guard<std::mutex> lock(Lock());
    ++Readers()[{dev, ino}];
}

FileShareTable::Reader::~Reader() {
    if (!m_active) return;
    std::lock_guard<std::mutex> lock(Lock());
    auto it = Readers().find({m_dev, m_ino});
    // With two readers of one file the count goes from 2 to 1 to 0. The entry is erased only at 0,
    // because IsOpenForReading tests for the key and not the count.
    if (it != Readers().end() && --it->second == 0) Readers().erase(it);
}

bool FileShareTable::IsOpenForReading(dev_t dev, ino_t ino) {
    std::lock_guard<std::mutex> lock(Lock());
    return Readers().count({dev, ino}) != 0;
}
