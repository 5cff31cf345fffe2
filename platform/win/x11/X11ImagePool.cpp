/*
 * Hands out images from a short list of returned ones, searched newest first, and makes a new one
 * only when none matches exactly.
 */
#include "x11/X11ImagePool.h"

namespace ktwin {

std::unique_ptr<ShmImage> X11ImagePool::Take(Visual* visual, int depth, int width, int height) {
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
        if (it->visual != visual || it->depth != depth || it->image->width() != width ||
            it->image->height() != height)
            continue;
        std::unique_ptr<ShmImage> image = std::move(it->image);
        // base() of a reverse iterator points one past its element, hence the step with next()
        // before erasing.
        m_kept.erase(std::next(it).base());
        return image;
    }
    return std::make_unique<ShmImage>(m_display, visual, depth, width, height, m_useShm);
}

void X11ImagePool::Give(std::unique_ptr<ShmImage> image, Visual* visual, int depth) {
    if (!image || !image->valid()) return;
    if (static_cast<long>(image->width()) * image->height() < kMinPixels) return;
    // The front is the oldest, so it makes room.
    if (m_kept.size() >= kKeep) m_kept.erase(m_kept.begin());
    m_kept.push_back(Kept{std::move(image), visual, depth});
}

}  // namespace ktwin
