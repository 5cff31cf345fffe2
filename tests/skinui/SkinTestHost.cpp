/*
 * Builds in-memory bitmaps for the skin tests and manages a scratch folder of skin files on disk.
 * Compose starts from a SolidBitmap canvas, lets a control draw on it, and the tests then read
 * single pixels back with Px. ProgramSubfolder creates its folder on construction, so files can be
 * written into it until the object is destroyed.
 */
#include "SkinTestHost.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace skintest {

std::unique_ptr<Gdiplus::Bitmap> SolidBitmap(int w, int h, Gdiplus::ARGB color) {
    auto b = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(b.get());
    g.Clear(Gdiplus::Color(color));
    return b;
}

// Three colours with frameW 10 give a bitmap 30 wide, with frame 2 filling x 20 to 29.
std::unique_ptr<Gdiplus::Bitmap> StripBitmap(int frameW, int h, const std::vector<Gdiplus::ARGB>& colors) {
    auto b = std::make_unique<Gdiplus::Bitmap>(frameW * static_cast<int>(colors.size()), h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(b.get());
    for (size_t i = 0; i < colors.size(); ++i) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(colors[i])};
        g.FillRectangle(&brush, static_cast<int>(i) * frameW, 0, frameW, h);
    }
    return b;
}

uint32_t Px(Gdiplus::Bitmap& b, int x, int y) {
    Gdiplus::Color c;
    EXPECT_EQ(b.GetPixel(x, y, &c), Gdiplus::Ok) << x << "," << y;
    return c.GetValue();
}

std::unique_ptr<Gdiplus::Bitmap> Compose(CKtButton& control, int w, int h, Gdiplus::ARGB back) {
    auto canvas = SolidBitmap(w, h, back);
    {
        Gdiplus::Graphics g(canvas.get());
        control.Draw(&g, canvas.get());
    }
    return canvas;
}

// The name depends only on the process id, so keep one object alive at a time per process.
ProgramSubfolder::ProgramSubfolder() {
    m_relative = "skinui-test-" + std::to_string(getpid());
    m_full = CKtUIManager::ProgramFolder().ToAnsi() + m_relative;
    std::filesystem::create_directories(m_full);
}

ProgramSubfolder::~ProgramSubfolder() {
    // Passing an error code keeps remove_all from throwing filesystem errors out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_full, ec);
}

void ProgramSubfolder::WriteFile(const std::string& file, const std::string& content) const {
    std::ofstream(Path(file), std::ios::binary) << content;
}

void ProgramSubfolder::WritePng(const std::string& file, int w, int h, uint32_t argb) const {
    testsupport::WriteSolidPng(Path(file), w, h, argb);
}

}  // namespace skintest
