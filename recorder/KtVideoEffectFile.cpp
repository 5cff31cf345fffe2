/*
 * Moves the effect record to and from a flat array of 32-bit integers that CKtInt32Record stores,
 * normalising the values on reading but not on writing.
 */
#include "KtVideoEffectFile.h"

#include <algorithm>
#include <cstring>

#include "KtInt32Record.h"
#include "mfc/ProgramFolder.h"

namespace {
constexpr size_t kValues = sizeof(tagKtVideoEffect) / sizeof(int32_t);
}  // namespace

tagKtVideoEffect CKtVideoEffectFile::Defaults() {
    tagKtVideoEffect rec{};
    rec.saturation = 255;
    return rec;
}

CString CKtVideoEffectFile::Path() { return GetProgramPath(L"capVE.dat"); }

bool CKtVideoEffectFile::Read(const CString& path, tagKtVideoEffect& rec) {
    int32_t values[kValues];
    const tagKtVideoEffect defaults = Defaults();
    // Seeding with the defaults covers a short file: 12 bytes supply enabled, lightness and
    // saturation, and the other four values stay 0.
    std::memcpy(values, &defaults, sizeof values);
    if (CKtInt32Record::Read(path, values, kValues) < 0) return false;
    tagKtVideoEffect r;
    std::memcpy(&r, values, sizeof r);
    // Flags: any non-zero value means on; levels are 0..255.
    r.enabled = r.enabled != 0;
    r.greyscale = r.greyscale != 0;
    r.invert = r.invert != 0;
    // A stored 300 becomes 255 and -5 becomes 0, which keeps levels inside the sliders' range.
    for (int32_t* level : {&r.lightness, &r.saturation, &r.contrast, &r.darkness}) *level = std::clamp(*level, 0, 255);
    rec = r;
    return true;
}

bool CKtVideoEffectFile::Write(const CString& path, const tagKtVideoEffect& rec) {
    int32_t values[kValues];
    std::memcpy(values, &rec, sizeof values);
    return CKtInt32Record::Write(path, values, kValues);
}
