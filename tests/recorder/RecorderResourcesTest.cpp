// The recorder's own resources, registered as the program registers them,
// on the in-memory backend: its dialog templates, the four icons (sizes,
// the round badge, every one different, the blink frames clearly) and the
// cross-hair cursor with its hot spot.

#include "OrvaloResources.h"

#include "TestIcons.h"
#include "Windows.h"
#include "backend/MemoryBackend.h"
#include "core/CursorObject.h"
#include "mfc/DialogTemplate.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

using R = COrvaloResources;

constexpr int kIds[] = {R::kIconProgram, R::kIconPaused, R::kIconBlinkOn, R::kIconBlinkOff};

HINSTANCE Self() { return GetModuleHandleW(nullptr); }
cairo_surface_t* Picture(int id, int size) { return GetIconPicture(LoadIconW(Self(), MAKEINTRESOURCE(id)), size); }

using testsupport::DifferingPixels;
uint32_t Px(cairo_surface_t* s, int x, int y) { return testsupport::PixelOf(s, x, y); }
int A(uint32_t p) { return static_cast<int>(p >> 24); }
int R8(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int G8(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int B8(uint32_t p) { return static_cast<int>(p & 0xFF); }
bool Reddish(uint32_t p) { return R8(p) > 150 && G8(p) < 100 && B8(p) < 100; }

class RecorderResources : public ::testing::Test {
protected:
    void SetUp() override {
        mem = &ktwin::UseMemoryBackend();
        COrvaloResources::Register();
        COrvaloResources::Register();  // harmless again
    }
    ktwin::MemoryBackend* mem = nullptr;
};

TEST_F(RecorderResources, TemplatesOfTheMainWindowAndTheOverlay) {
    struct Case {
        UINT id;
        int widthPx, heightPx;
        DWORD style;
        DWORD exStyle;
    };
    const Case cases[] = {
        {R::kMainDialog, 606, 500, WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX | DS_SETFONT, WS_EX_APPWINDOW},
        {R::kRegionDialog, 374, 188, WS_POPUP | WS_VISIBLE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto t = FindDialogTemplate(c.id);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(c.widthPx, t->cx * kDialogUnitPixelsX);
        EXPECT_EQ(c.heightPx, t->cy * kDialogUnitPixelsY);
        EXPECT_EQ(c.style, t->style);
        EXPECT_EQ(c.exStyle, t->exStyle);
    }
    EXPECT_EQ(IDD_ORVALO_DIALOG, R::kMainDialog);
}

TEST_F(RecorderResources, IconsAreRoundBadgesInBothSizes) {
    for (int id : kIds) {
        SCOPED_TRACE(id);
        const auto pictures = restest::LoadSharedIconPictures(id);
        ASSERT_EQ(2u, pictures.size());
        for (cairo_surface_t* pic : pictures) {
            const int size = cairo_image_surface_get_width(pic);
            // A round badge: transparent corners, opaque middle.
            EXPECT_EQ(0, A(Px(pic, 0, 0)));
            EXPECT_EQ(0, A(Px(pic, size - 1, size - 1)));
            EXPECT_EQ(255, A(Px(pic, size / 2, size / 2)));
        }
        // A dark badge pixel just inside the rim.
        const uint32_t badge = Px(pictures[0], 16, 2);
        EXPECT_EQ(255, A(badge));
        EXPECT_LT(R8(badge) + G8(badge) + B8(badge), 3 * 110) << std::hex << badge;
    }
    // The template ids and the cursor's are no icons.
    EXPECT_EQ(nullptr, LoadIconW(Self(), MAKEINTRESOURCE(R::kMainDialog)));
    EXPECT_EQ(nullptr, LoadIconW(Self(), MAKEINTRESOURCE(R::kCursorCrossHair)));
}

TEST_F(RecorderResources, EveryIconLooksDifferentAndTheBlinkFramesClearly) {
    for (int size : {32, 16}) {
        SCOPED_TRACE(size);
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                EXPECT_GT(DifferingPixels(Picture(kIds[i], size), Picture(kIds[j], size)), size * size / 8)
                    << kIds[i] << " vs " << kIds[j];
    }
    // The program icon is a red dot; the paused one is not.
    EXPECT_TRUE(Reddish(Px(Picture(R::kIconProgram, 32), 16, 16)));
    EXPECT_FALSE(Reddish(Px(Picture(R::kIconPaused, 32), 16, 16)));
}

TEST_F(RecorderResources, CrossHairCursorIsRedWithItsHotSpot) {
    HCURSOR cursor = LoadCursorW(Self(), MAKEINTRESOURCEW(R::kCursorCrossHair));
    ASSERT_NE(nullptr, cursor);
    EXPECT_EQ(ktwin::CursorShape::Custom, cursor->shape);
    EXPECT_EQ(8, cursor->hotX);
    EXPECT_EQ(8, cursor->hotY);
    cairo_surface_t* img = cursor->image.get();
    ASSERT_NE(nullptr, img);
    EXPECT_EQ(32, cairo_image_surface_get_width(img));
    EXPECT_EQ(32, cairo_image_surface_get_height(img));
    // The cross through the hot spot, and the dotted rectangle below and to
    // the right of it: red. Above right and below left: nothing.
    const int redAt[][2] = {{8, 8}, {1, 8}, {15, 8}, {8, 1}, {8, 15}, {12, 12}, {14, 12}, {12, 14}, {27, 23}};
    for (const auto& p : redAt) EXPECT_EQ(0xFFFF0000u, Px(img, p[0], p[1])) << p[0] << "," << p[1];
    const int clearAt[][2] = {{0, 0}, {7, 7}, {9, 9}, {13, 12}, {20, 18}, {28, 28}, {25, 3}, {3, 25}, {31, 31}};
    for (const auto& p : clearAt) EXPECT_EQ(0u, Px(img, p[0], p[1])) << p[0] << "," << p[1];
    // The rectangle really is dotted: half of its outline.
    int lit = 0, outline = 0;
    for (int x = 12; x <= 27; ++x)
        for (int y = 12; y <= 23; ++y)
            if (x == 12 || x == 27 || y == 12 || y == 23) {
                ++outline;
                lit += A(Px(img, x, y)) ? 1 : 0;
            }
    EXPECT_EQ(outline / 2, lit);
    EXPECT_TRUE(DestroyCursor(cursor));
}

}  // namespace
