/*
 * Keeps the process-wide registry of icon and cursor painters and of live icon handles.
 * Registration stores a painter by id; loading copies it out under the lock and runs it unlocked,
 * after which an icon is cached and shared while a cursor is made anew each time. An HICON is the
 * IconObject pointer itself, so functions given one look it up in the live set before reading
 * through it. One mutex guards all the registry's containers.
 */
#include "resources/Resources.h"

#include "Input.h"
#include "gdi/Gdi.h"
#include "resources/IconObject.h"

#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace {

constexpr int kBig = 32;
constexpr int kSmall = 16;

// The registered painters and every live icon, so that stale handles are
// recognised instead of used.
struct IconRegistry {
    std::mutex mutex;
    std::unordered_set<const IconObject*> live;
    std::map<int, std::unique_ptr<IconObject>> shared;  // by resource id, drawn on first load
    std::map<int, ktwin::IconPainter> iconPainters;
    std::map<int, ktwin::CursorPainter> cursorPainters;
};

IconRegistry& Registry() {
    static IconRegistry* registry = new IconRegistry();  // never freed: shared icons outlive static teardown
    return *registry;
}

// The id of an integer resource name, or 0.
int IdOf(LPCWSTR name) {
    // Integer names are pointer values up to 0xFFFF; anything higher is a real string and is not
    // looked up.
    if (!name || !IS_INTRESOURCE(name)) return 0;
    return static_cast<int>(reinterpret_cast<uintptr_t>(name));
}

bool ValidId(int id) { return id >= 1 && id <= 0xFFFF; }

// `picture` scaled to size x size (a new surface).
CairoSurfacePtr Scaled(cairo_surface_t* picture, int size) {
    CairoSurfacePtr out = MakeImageSurface(CAIRO_FORMAT_ARGB32, size, size);
    const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
    if (w > 0 && h > 0) {
        CairoPtr context = MakeCairo(out.get());
        cairo_t* cr = context.get();
        // Each axis is scaled on its own, so a picture that is not square is stretched: 32 x 32 to
        // 16 uses 0.5 both ways.
        cairo_scale(cr, double(size) / w, double(size) / h);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    }
    cairo_surface_flush(out.get());
    return out;
}

// A painter's picture when it is a usable size x size image, else null.
CairoSurfacePtr Checked(CairoSurfacePtr picture, int size) {
    cairo_surface_t* painted = picture.get();
    if (!painted) return nullptr;
    if (cairo_surface_status(painted) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(painted) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_width(painted) == size && cairo_image_surface_get_height(painted) == size)
        return picture;
    return nullptr;
}

// DrawIcon / DrawIconEx in the gdi layer draw what this returns.
const bool kPictureProviderInstalled = [] {
    // Set during static initialisation. The size is fixed at kBig, so the provider hands out the
    // large picture.
    SetIconPictureProvider([](HICON icon) { return GetIconPicture(icon, kBig); });
    return true;
}();

}  // namespace

HICON LoadIconW(HINSTANCE inst, LPCWSTR name) {
    const int id = IdOf(name);
    if (!inst || !id) return nullptr;
    IconRegistry& reg = Registry();
    // A copy, because the painter runs after the lock is released. The mutex is not recursive, so
    // a painter that loads or registers a resource itself would otherwise block forever.
    ktwin::IconPainter paint;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        auto it = reg.shared.find(id);
        if (it != reg.shared.end()) return it->second.get();
        auto p = reg.iconPainters.find(id);
        if (p == reg.iconPainters.end()) return nullptr;
        paint = p->second;
    }
    auto icon = std::make_unique<IconObject>();
    icon->big = Checked(paint(kBig), kBig);
    icon->small = Checked(paint(kSmall), kSmall);
    // Nothing is cached when both sizes fail, so a later load runs the painter again. If one size
    // fails, it is scaled from the other below.
    if (!icon->big && !icon->small) return nullptr;
    if (!icon->big) icon->big = Scaled(icon->small.get(), kBig);
    if (!icon->small) icon->small = Scaled(icon->big.get(), kSmall);
    icon->shared = true;
    std::lock_guard<std::mutex> lock(reg.mutex);
    std::unique_ptr<IconObject>& slot = reg.shared[id];
    if (!slot) {  // else another thread drew it meanwhile: its handle is the one
        slot = std::move(icon);
        // Without this entry GetIconPicture would refuse the handle.
        reg.live.insert(slot.get());
    }
    return slot.get();
}

HICON CreateIconFromSurfaces(cairo_surface_t* big, cairo_surface_t* small) {
    if (!big && !small) return nullptr;
    auto* icon = new IconObject();
    // A given surface is shared and only a missing one is scaled; the check above ensures that the
    // other exists.
    icon->big = big ? ShareSurface(big) : Scaled(small, kBig);
    icon->small = small ? ShareSurface(small) : Scaled(big, kSmall);
    IconRegistry& reg = Registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    reg.live.insert(icon);
    return icon;
}

HICON CopyIcon(HICON icon) {
    cairo_surface_t* big = GetIconPicture(icon, kBig);
    cairo_surface_t* small = GetIconPicture(icon, kSmall);
    // A live icon has both pictures, so a null big means that the handle was refused.
    return big ? CreateIconFromSurfaces(big, small) : nullptr;
}

BOOL DestroyIcon(HICON icon) {
    if (!icon) return FALSE;
    IconRegistry& reg = Registry();
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        auto it = reg.live.find(icon);
        // The lookup has to come first: for a stale handle the condition stops there, and
        // icon->shared is not read from freed memory.
        if (it == reg.live.end() || icon->shared) return FALSE;
        // Taken out of the set under the lock before the delete, so later lookups already refuse
        // the handle.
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
    // Size 16 gives the small picture, 17 the large one.
    return size <= kSmall ? icon->small.get() : icon->big.get();
}

namespace ktwin {

bool RegisterIconResource(int id, IconPainter paint) {
    if (!ValidId(id) || !paint) return false;
    IconRegistry& reg = Registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    // emplace keeps an existing painter and reports false, so the first registration wins.
    return reg.iconPainters.emplace(id, std::move(paint)).second;
}

bool RegisterCursorResource(int id, CursorPainter paint) {
    if (!ValidId(id) || !paint) return false;
    IconRegistry& reg = Registry();
    std::lock_guard<std::mutex> lock(reg.mutex);
    return reg.cursorPainters.emplace(id, std::move(paint)).second;
}

HCURSOR LoadResourceCursor(LPCWSTR name) {
    const int id = IdOf(name);
    if (!id) return nullptr;
    IconRegistry& reg = Registry();
    CursorPainter paint;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        auto p = reg.cursorPainters.find(id);
        if (p == reg.cursorPainters.end()) return nullptr;
        // Copied for the same reason as in LoadIconW: the painter runs without the lock.
        paint = p->second;
    }
    CursorPicture picture = paint();
    if (!picture.image) return nullptr;
    return CreateCursorFromSurface(picture.image.get(), picture.hotX, picture.hotY);  // takes its own reference
}

}  // namespace ktwin
