/*
 * Loads and saves the effect settings as a flat run of 32-bit integers, so that one table of
 * ranges, indexed by position, can check every value. Reading starts from the defaults, lets the
 * record reader overlay them, brings each value into range and only then copies the result to the
 * caller. Writing stores the values as they are given, without a range check.
 */
#include "KtAudioEffectFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "KtInt32Record.h"
#include "mfc/ProgramFolder.h"

namespace {

constexpr size_t kValues = sizeof(tagKtAudioEffect) / sizeof(int32_t);

// Allowed range of each value, in file order. Flags are handled apart: any
// non-zero value means on.
struct Range {
    int32_t lo, hi;
    bool flag;
};
constexpr Range kFlag{0, 1, true};
constexpr Range kBand{0, 200, false};
// Entries stand in the field order of tagKtAudioEffect. A field added or moved there needs the
// same change here, or values are held to another field's range.
constexpr Range kRanges[kValues] = {
    kFlag, {0, 400, false},                                          // amplify
    kFlag, kBand, kBand, kBand, kBand, kBand, kBand, kBand, kBand,  // equaliser
    kBand, kBand, {0, INT32_MAX, false},                             // bands 9, 10, preset
    kFlag, {100, 2000, false}, {10, 10000, false}, {10, 10000, false},  // dynamic amplify
    kFlag, {0, 30000, false}, {0, 10000, false}, kFlag, kFlag, {1, INT32_MAX, false},  // echo
    kFlag, {0, 10000, false},                                        // 3D sound
    kFlag, {0, 10000, false},                                        // bass boost
    kFlag, {0, 2000, false}, {8, 32, false},                         // pitch
};

}  // namespace

tagKtAudioEffect CKtAudioEffectFile::Defaults() {
    tagKtAudioEffect rec{};
    rec.amplifyLevel = 100;
    for (int32_t& band : rec.equalizerBand) band = 100;
    rec.dynamicMaxAmp = 1000;
    rec.dynamicAttack = 10;
    rec.dynamicRelease = 10;
    rec.echoCount = 1;
    rec.sound3DAmp = 500;
    rec.pitch = 1000;
    rec.pitchQuality = 8;
    return rec;
}

CString CKtAudioEffectFile::Path() { return GetProgramPath(L"capAE.dat"); }

bool CKtAudioEffectFile::Read(const CString& path, tagKtAudioEffect& rec) {
    int32_t values[kValues];
    const tagKtAudioEffect defaults = Defaults();
    std::memcpy(values, &defaults, sizeof values);
    // A negative result leaves here, before rec is touched.
    if (CKtInt32Record::Read(path, values, kValues) < 0) return false;
    for (size_t i = 0; i < kValues; ++i) {
        const Range& r = kRanges[i];
        // For example, a stored flag of -5 becomes 1 and a pitch quality of 100 becomes 32.
        values[i] = r.flag ? (values[i] != 0) : std::clamp(values[i], r.lo, r.hi);
    }
    std::memcpy(&rec, values, sizeof rec);
    return true;
}

bool CKtAudioEffectFile::Write(const CString& path, const tagKtAudioEffect& rec) {
    int32_t values[kValues];
    std::memcpy(values, &rec, sizeof values);
    return CKtInt32Record::Write(path, values, kValues);
}
