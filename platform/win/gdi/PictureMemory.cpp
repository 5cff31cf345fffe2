#include "gdi/PictureMemory.h"

#include <algorithm>
#include <cstdint>
#include <sys/mman.h>

namespace {

// Below this many bytes the ordinary allocation is as good.
constexpr size_t kLargeBytes = 1u << 20;
// The huge page size the mapping is aligned to (x86-64, arm64 with 4 KB pages).
constexpr size_t kHugePage = 2u << 20;

// Kept in the mapping's last bytes, past the pixels.
struct Mapping {
    void* base;
    size_t length;
};
const cairo_user_data_key_t kMappingKey{};

void Unmap(void* data) {
    const Mapping m = *static_cast<Mapping*>(data);
    munmap(m.base, m.length);
}

}  // namespace

CairoSurfacePtr NewPictureSurface(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(h);
    if (stride <= 0 || bytes < kLargeBytes) return MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    // Anonymous memory is cleared by the system. Room for the pixels to
    // start on a huge-page boundary, and a page at the end for the record.
    const size_t length = bytes + kHugePage + 4096;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(base) + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
    auto* pixels = reinterpret_cast<unsigned char*>(aligned);
    madvise(pixels, bytes, MADV_HUGEPAGE);  // a request; small pages when refused
    auto* mapping = reinterpret_cast<Mapping*>(static_cast<unsigned char*>(base) + length - sizeof(Mapping));
    *mapping = Mapping{base, length};
    CairoSurfacePtr s(cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, w, h, stride));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s.get(), &kMappingKey, mapping, &Unmap) != CAIRO_STATUS_SUCCESS) {
        s.reset();  // the mapping is not the surface's: freed here
        Unmap(mapping);
        return MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    }
    return s;
}
