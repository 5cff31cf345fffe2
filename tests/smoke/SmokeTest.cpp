/*
 * Checks colour and coordinate packing, drawing through a device context with an offset origin,
 * and the start of an Xvfb server.
 */
#include "WinTypes.h"
#include "XvfbServer.h"
#include "gdi/DeviceContext.h"

#include <gtest/gtest.h>

TEST(Smoke, ColorrefPacksRedInTheLowByte) {
    EXPECT_EQ(RGB(255, 0, 0), 255u);
    EXPECT_EQ(RGB(0, 0, 255), 16711680u);
    // The negative coordinate must survive being packed into 16 bits and come back with its sign.
    EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-5, 7)), -5);
}

TEST(Smoke, DeviceContextDrawsAtItsOrigin) {
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, 10, 10);
    bool released = false;
    {
        DeviceContext dc(s.get(), 3, 4, nullptr, [&] { released = true; });
        CairoPtr cr = dc.NewCairo();
        cairo_set_source_rgb(cr.get(), 1, 0, 0);
        cairo_rectangle(cr.get(), 0, 0, 1, 1);
        cairo_fill(cr.get());
    }
    // The callback runs when the device context goes out of scope, hence the inner block.
    EXPECT_TRUE(released);
    cairo_surface_flush(s.get());
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s.get()));
    // Cairo gives the stride in bytes; dividing by 4 turns it into pixels per row.
    int stride = cairo_image_surface_get_stride(s.get()) / 4;
    EXPECT_EQ(px[4 * stride + 3], 0xFFFF0000u);
    EXPECT_EQ(px[0], 0u);
}

TEST(Smoke, XvfbStarts) {
    testsupport::XvfbServer x;
    ASSERT_TRUE(x.ok());
}
