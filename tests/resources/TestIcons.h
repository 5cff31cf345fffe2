#pragma once
// Pictures the resources tests register as a program registers its own.

#include "TestPictures.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace restest {

using testsupport::Disc;

// Registered icon `id`, loaded as a program loads it, with what every
// registered icon gives checked: one shared handle for the id, and ARGB32
// pictures of 32 x 32 and 16 x 16. Its pictures, large first; none when
// it does not load.
inline std::vector<cairo_surface_t*> LoadSharedIconPictures(int id) {
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(id));
    EXPECT_NE(nullptr, icon) << id;
    if (!icon) return {};
    EXPECT_EQ(icon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id))) << "one shared handle per id";
    std::vector<cairo_surface_t*> pictures;
    for (int size : {32, 16}) {
        cairo_surface_t* pic = GetIconPicture(icon, size);
        EXPECT_NE(nullptr, pic) << size;
        if (!pic) return {};
        EXPECT_EQ(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_format(pic));
        EXPECT_EQ(size, cairo_image_surface_get_width(pic));
        EXPECT_EQ(size, cairo_image_surface_get_height(pic));
        pictures.push_back(pic);
    }
    return pictures;
}

constexpr uint32_t kRed = 0xE02010, kBlue = 0x1030E0, kGreen = 0x20C040;

}  // namespace restest
