/*
 * Converts between arrays of 32-bit integers and little-endian bytes, building each value with
 * shifts so that the machine's own byte order plays no part.
 */
#include "KtInt32Record.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

}  // namespace

int CKtInt32Record::Read(const CString& path, int32_t* values, size_t count) {
    FilePtr f(std::fopen(path.ToAnsi().c_str(), "rb"));
    if (!f) return -1;
    std::vector<unsigned char> bytes(count * 4);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
    // A short file is not a failure, only a stream error is: 10 bytes give 2 values and the last 2
    // bytes are dropped.
    if (got < bytes.size() && std::ferror(f.get())) return -1;
    const size_t whole = got / 4;
    for (size_t i = 0; i < whole; ++i) {
        const unsigned char* b = &bytes[i * 4];
        const uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        values[i] = static_cast<int32_t>(u);
    }
    return static_cast<int>(whole);
}

bool CKtInt32Record::Write(const CString& path, const int32_t* values, size_t count) {
    std::vector<unsigned char> bytes(count * 4);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t u = static_cast<uint32_t>(values[i]);
        for (int k = 0; k < 4; ++k) bytes[i * 4 + k] = static_cast<unsigned char>(u >> (8 * k));
    }
    FILE* raw = std::fopen(path.ToAnsi().c_str(), "wb");
    if (!raw) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), raw) == bytes.size();
    // Closing comes first in the expression so that the file is closed even after a short write;
    // closing also flushes, so a late disk error still gives false.
    return (std::fclose(raw) == 0) && written;
}
