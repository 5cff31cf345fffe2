// The shipped dialog button images: what the generator draws today, and
// usable as 4-frame strips by an image button.

#include "SkinTestHost.h"

#include "Subprocess.h"
#include "TempDir.h"
#include "TestPictures.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>

using skintest::SkinHost;

namespace {

// Owns a picture read from a file. Cairo answers a failed read with a surface in an error state,
// never with null, so the constructor cannot report the failure. Test ok() before relying on the
// size or the pixels.
struct Png {
    explicit Png(const std::string& path) : s(cairo_image_surface_create_from_png(path.c_str())) {}
    bool ok() const { return cairo_surface_status(s.get()) == CAIRO_STATUS_SUCCESS; }
    int w() const { return cairo_image_surface_get_width(s.get()); }
    int h() const { return cairo_image_surface_get_height(s.get()); }
    uint32_t px(int x, int y) const { return testsupport::PixelOf(s.get(), x, y); }
    CairoSurfacePtr s;
};

}  // namespace

TEST(SkinuiImages, CommittedStripsAreTheGeneratorsOutput) {
    testsupport::TempDir out;
    ASSERT_EQ(testsupport::Run({SKINUI_IMAGE_GEN, out.path()}), 0);
    for (const char* name : {"dia-close.png", "dia-min.png"}) {
        Png fresh(out / name);
        Png shipped(std::string(KT_SOURCE_DIR) + "/skin/btn/" + name);
        ASSERT_TRUE(fresh.ok()) << name;
        ASSERT_TRUE(shipped.ok()) << name << ": run skinui_image_gen skin/btn";
        ASSERT_EQ(shipped.w(), 64) << name << ": four 16-pixel frames";
        ASSERT_EQ(shipped.h(), 16) << name;
        // The shipped strip is already fixed at 64 by 16. With equal sizes the literal loop bounds
        // below stay inside both pictures.
        ASSERT_EQ(fresh.w(), shipped.w());
        ASSERT_EQ(fresh.h(), shipped.h());
        // Counts colour channels, not pixels: the shifts 0, 8, 16 and 24 take the four bytes of a
        // pixel in turn, so one wrong pixel can add up to 4. A byte may be 2 away, so 0x80 against
        // 0x82 passes and 0x83 counts.
        int off = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x)
                for (int shift = 0; shift < 32; shift += 8)
                    if (std::abs(int((fresh.px(x, y) >> shift) & 0xFF) - int((shipped.px(x, y) >> shift) & 0xFF)) > 2)
                        ++off;
        EXPECT_EQ(off, 0) << name << " differs from the generator's output; regenerate it";
    }
}

TEST(SkinuiImages, CloseStripShowsOneFramePerState) {
    CKtButton close;
    const std::string path = std::string(KT_SOURCE_DIR) + "/skin/btn/dia-close.png";
    // Widens the path byte by byte, which is right for ASCII paths only.
    close.LoadImage(std::wstring(path.begin(), path.end()).c_str());
    ASSERT_NE(close.GetImage(), nullptr);
    close.Move(0, 0, 16, 16, FALSE);
    // The hover plate fills the frame's corner area, the normal frame leaves it clear.
    auto normal = skintest::Compose(close, 16, 16, 0xFF3C3C3C);
    EXPECT_EQ(skintest::Px(*normal, 2, 8), 0xFF3C3C3Cu);
    close.Enable(FALSE, FALSE);
    // Composed over the same colour as the normal picture, so only the change of state can make
    // the pixels differ.
    auto disabled = skintest::Compose(close, 16, 16, 0xFF3C3C3C);
    EXPECT_NE(skintest::Px(*disabled, 8, 8), skintest::Px(*normal, 8, 8)) << "the disabled frame is dimmer";
}

TEST(SkinuiImagesLayout, ShippedLayoutDefinesTheFontsCodeUses) {
    // The last argument keeps the host from loading its own fonts. The font table is shared and
    // the first definition of an id wins, so fonts loaded earlier would hide those of the shipped
    // file.
    SkinHost host(100, 100, 100, 100, false);
    const std::string path = std::string(KT_SOURCE_DIR) + "/skin/mainwnd.xml";
    ASSERT_TRUE(host.manager().LoadSkinFile(host.hwnd(), path.c_str()));
    for (int id : {1, 2, 3, 6}) {
        const tagKtFontData* f = CKtUIManager::FindFont(id);
        ASSERT_NE(f, nullptr) << "font " << id;
        EXPECT_STREQ(f->name, L"Arial") << id;
        EXPECT_GE(f->size, 10) << id;
        EXPECT_LE(f->size, 16) << id;
    }
    EXPECT_FALSE(host.manager().HasBackground()) << "windows fill with the colour scheme";
    EXPECT_EQ(host.manager().GetControlCount(), 0) << "the shared layout must not add controls to every dialog";
}
