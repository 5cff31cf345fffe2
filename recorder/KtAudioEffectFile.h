#pragma once
// "capAE.dat": the audio effect record, 124 bytes, 31 signed 32-bit
// little-endian values, no header. Written by the audio effect dialog on OK,
// read by that dialog when it opens and by the main window before each start.

#include <cstdint>

#include "mfc/CString.h"

struct tagKtAudioEffect {
    int32_t amplifyEnabled;      // 0, 1
    int32_t amplifyLevel;        // percent, 0..400
    int32_t equalizerEnabled;    // 0, 1
    int32_t equalizerBand[10];   // 100 = flat, 0..200
    int32_t equalizerPreset;     // preset index, >= 0
    int32_t dynamicEnabled;      // 0, 1
    int32_t dynamicMaxAmp;       // 100..2000
    int32_t dynamicAttack;       // 10..10000
    int32_t dynamicRelease;      // 10..10000
    int32_t echoEnabled;         // 0, 1
    int32_t echoDelay;           // 0..30000
    int32_t echoGain;            // 0..10000
    int32_t echoKillMain;        // 0, 1
    int32_t echoHighPass;        // 0, 1
    int32_t echoCount;           // >= 1
    int32_t sound3DEnabled;      // 0, 1
    int32_t sound3DAmp;          // 0..10000
    int32_t bassEnabled;         // 0, 1
    int32_t bassVolume;          // 0..10000
    int32_t pitchEnabled;        // 0, 1
    int32_t pitch;               // 1000 = unchanged, 0..2000
    int32_t pitchQuality;        // 8..32
};
static_assert(sizeof(tagKtAudioEffect) == 124, "capAE.dat is 124 bytes");

class CKtAudioEffectFile {
public:
    // The dialog's starting values (amplify 100 %, flat bands, ...).
    static tagKtAudioEffect Defaults();
    // Program folder + "capAE.dat".
    static CString Path();
    // Missing or unreadable file: false, `rec` untouched. Otherwise `rec`
    // becomes the defaults overlaid with the bytes the file has (a short file
    // leaves the defaults for the rest), each value clamped to its range.
    static bool Read(const CString& path, tagKtAudioEffect& rec);
    // Creates or truncates the file and writes the 124 bytes.
    static bool Write(const CString& path, const tagKtAudioEffect& rec);
};
