/*
 * Builds two shared read-only formats on first use; callers must not delete them.
 */
#include "gdiplus/StringFormat.h"

namespace Gdiplus {

const StringFormat* StringFormat::GenericDefault() {
    static const StringFormat f;
    return &f;
}

const StringFormat* StringFormat::GenericTypographic() {
    // Built in a lambda because m_typographic has no setter and f is const.
    static const StringFormat f = [] {
        StringFormat s(StringFormatFlagsNoClip | StringFormatFlagsLineLimit | StringFormatFlagsNoFitBlackBox);
        s.m_trimming = StringTrimmingNone;
        s.m_typographic = true;
        return s;
    }();
    return &f;
}

}  // namespace Gdiplus
