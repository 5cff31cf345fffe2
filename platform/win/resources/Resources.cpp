#include "resources/Resources.h"

#include "Input.h"
#include "gdi/Gdi.h"
#include "resources/IconObject.h"
#include "resources/ResourcePictures.h"

#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace {

constexpr int kBig = 32;
constexpr int kSmall = 16;

// Every live icon, so that stale handles are recognised instead of used.
struct IconRegistry {
    std::mutex mutex;
    std::unordered_set<const IconObject*> live;
    std::map<int, std::unique_ptr<IconObject>> shared;  // by resource id
};

IconRegistry& Registry() {
    static IconRegistry* registry = new IconRegistry();  // never freed: shared icons outlive static teardown
    return *registry;
}

// `picture` scaled to size x size (a new surface).
cairo_surface_t* Scaled(cairo_surface_t* picture, int size) {
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
    if (w > 0 && h > 0) {
        cairo_t* cr = cairo_create(out);
        cairo_scale(cr, double(size) / w, double(size) / h);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cairo_surface_flush(out);
    return out;
}

// DrawIcon / DrawIconEx in the gdi layer draw what this returns.
const bool kPictureProviderInstalled = [] {
    SetIconPictureProvider([](HICON icon) { return GetIconPicture(icon, kBig); });
    return true;
}();

}  // namespace

HICON LoadIconW(HINSTANCE inst, LPCWSTR name) {
    if (!inst || !name || !IS_INTRESOURCE(name)) return nullptr;
    const int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));
    if (!ktwin::ResourcePictures::HasIcon(id)) return nullptr;
    IconRegistry& reg = Registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    std::unique_ptr<IconObject>& slot = reg.shared[id];
    if (!slot) {
        slot = std::make_unique<IconObject>();
        slot->big = ktwin::ResourcePictures::Icon(id, kBig);
        slot->small = ktwin::ResourcePictures::Icon(id, kSmall);
        slot->shared = true;
        reg.live.insert(slot.get());
    }
    return slot.get();
}

HICON CreateIconFromSurfaces(cairo_surface_t* big, cairo_surface_t* small) {
    if (!big && !small) return nullptr;
    auto* icon = new IconObject();
    icon->big = big ? cairo_surface_reference(big) : Scaled(small, kBig);
    icon->small = small ? cairo_surface_reference(small) : Scaled(big, kSmall);
    IconRegistry& reg = Registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.live.insert(icon);
    return icon;
}

HICON CopyIcon(HICON icon) {
    cairo_surface_t* big = GetIconPicture(icon, kBig);
    cairo_surface_t* small = GetIconPicture(icon, kSmall);
    return big ? CreateIconFromSurfaces(big, small) : nullptr;
}

BOOL DestroyIcon(HICON icon) {
    if (!icon) return FALSE;
    IconRegistry& reg = Registry();
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        auto it = reg.live.find(icon);
        if (it == reg.live.end() || icon->shared) return FALSE;
        reg.live.erase(it);
    }
    delete icon;
    return TRUE;
}

cairo_surface_t* GetIconPicture(HICON icon, int size) {
    if (!icon) return nullptr;
    IconRegistry& reg = Registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    if (!reg.live.count(icon)) return nullptr;
    return size <= kSmall ? icon->small : icon->big;
}

namespace ktwin {

HCURSOR LoadResourceCursor(LPCWSTR name) {
    if (!name || !IS_INTRESOURCE(name)) return nullptr;
    if (reinterpret_cast<uintptr_t>(name) != static_cast<uintptr_t>(ResourcePictures::kCursorCrossHair))
        return nullptr;
    cairo_surface_t* picture = ResourcePictures::CrossHair();
    HCURSOR cursor =
        CreateCursorFromSurface(picture, ResourcePictures::kCrossHairHotX, ResourcePictures::kCrossHairHotY);
    cairo_surface_destroy(picture);  // the cursor holds its own reference
    return cursor;
}

}  // namespace ktwin
