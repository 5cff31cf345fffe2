#pragma once
// The skin framework tests' owner window (the shared skinned owner, 400 x
// 300 by default) and picture helpers.

#include "KtButton.h"
#include "KtUIManager.h"
#include "SkinnedOwner.h"

#include <memory>
#include <string>
#include <vector>

namespace skintest {

using testsupport::kFontsSkin;
using Posted = testsupport::OwnerNote;

class SkinHost : public testsupport::SkinnedOwner {
public:
    // A window of `w` x `h` at screen (left, top), shown and active, with a
    // manager that has read kFontsSkin (unless `fonts` is false).
    explicit SkinHost(int w = 400, int h = 300, int left = 100, int top = 100, bool fonts = true)
        : SkinnedOwner(Options{w, h, left, top, fonts}) {}
    static ktwin::MemoryBackend& backend() { return Backend(); }
};

// A solid ARGB bitmap.
std::unique_ptr<Gdiplus::Bitmap> SolidBitmap(int w, int h, Gdiplus::ARGB color);
// A strip of frames of `frameW` x `h`, frame i filled with colors[i].
std::unique_ptr<Gdiplus::Bitmap> StripBitmap(int frameW, int h, const std::vector<Gdiplus::ARGB>& colors);
// Straight 0xAARRGGBB of a bitmap pixel.
uint32_t Px(Gdiplus::Bitmap& b, int x, int y);
// A picture of w x h filled with `back`, with `control` drawn on it by a full repaint.
std::unique_ptr<Gdiplus::Bitmap> Compose(CKtButton& control, int w, int h, Gdiplus::ARGB back);

// A folder inside the program folder (skin paths are relative to it),
// removed with its files at destruction. `Relative` is its name there.
class ProgramSubfolder {
public:
    ProgramSubfolder();
    ~ProgramSubfolder();
    const std::string& Relative() const { return m_relative; }
    std::string Path(const std::string& file) const { return m_full + "/" + file; }
    void WriteFile(const std::string& file, const std::string& content) const;
    void WritePng(const std::string& file, int w, int h, uint32_t argb) const;

private:
    std::string m_relative;
    std::string m_full;
};

}  // namespace skintest
