#include "resources/WindowIcons.h"

#include "core/WindowCore.h"
#include "core/WindowObject.h"
#include "resources/Resources.h"

namespace ktwin {

void ApplyWindowIcons(HWND h, bool onlyIfAny) {
    WindowCore& core = WindowCore::Get();
    if (!h || !core.IsLocal(h) || h->isChild() || !h->native) return;
    HICON classIcon = h->cls ? h->cls->icon : nullptr;
    HICON big = h->bigIcon ? h->bigIcon : h->smallIcon ? h->smallIcon : classIcon;
    HICON small = h->smallIcon ? h->smallIcon : h->bigIcon ? h->bigIcon : classIcon;
    if (onlyIfAny && !big) return;
    core.backend().SetIcon(h->native, GetIconPicture(big, 32), GetIconPicture(small, 16));
}

}  // namespace ktwin
