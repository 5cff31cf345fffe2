/*
 * Picks a top-level window's large and small icons, falling back to the other size and then the
 * class, and passes their pictures to the backend.
 */
#include "resources/WindowIcons.h"

#include "core/WindowCore.h"
#include "core/WindowObject.h"
#include "resources/Resources.h"

namespace ktwin {

void ApplyWindowIcons(HWND h, bool onlyIfAny) {
    WindowCore& core = WindowCore::Get();
    if (!h || !core.IsLocal(h) || Rec(h)->isChild() || !Rec(h)->native) return;
    HICON classIcon = Rec(h)->cls ? Rec(h)->cls->icon : nullptr;
    HICON big = Rec(h)->bigIcon ? Rec(h)->bigIcon : Rec(h)->smallIcon ? Rec(h)->smallIcon : classIcon;
    HICON small = Rec(h)->smallIcon ? Rec(h)->smallIcon : Rec(h)->bigIcon ? Rec(h)->bigIcon : classIcon;
    // big is null only when all three sources are, so this test covers small too.
    if (onlyIfAny && !big) return;
    core.backend().SetIcon(Rec(h)->native, GetIconPicture(big, 32), GetIconPicture(small, 16));
}

}  // namespace ktwin
