// The colour scheme file: selection by "selID", defaults for missing or
// malformed files, and AdjustColor's clamping.

#include "ColorScheme.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

namespace {

// Checks how a scheme file sets the four global colours and how AdjustColor shifts a colour. Each
// file case writes a temporary file, resets the globals, loads the file and compares them as one
// Colors value. The globals outlast a test, so the tests that change them reset them at the end.
struct Colors {
    COLORREF bk, edge, ctrl, text;
};
bool operator==(const Colors& a, const Colors& b) {
    return a.bk == b.bk && a.edge == b.edge && a.ctrl == b.ctrl && a.text == b.text;
}
// Lets a failed comparison print the four values, as decimal numbers, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Colors& c) {
    return os << "{" << c.bk << ", " << c.edge << ", " << c.ctrl << ", " << c.text << "}";
}

const Colors kDefaults{RGB(60, 60, 60), RGB(160, 160, 160), RGB(100, 100, 100), RGB(200, 0, 0)};

// Colours are written as decimal COLORREF values with red in the lowest byte: 255 is red, 65280
// green and 16711680 blue.
std::string Scheme(int id, int bk, int edge, int ctrl, int text) {
    return "<s nID=\"" + std::to_string(id) + "\" clrDlgBK=\"" + std::to_string(bk) + "\" clrDlgEdge=\"" +
           std::to_string(edge) + "\" clrCtrlBK=\"" + std::to_string(ctrl) + "\" clrText=\"" + std::to_string(text) +
           "\"/>";
}

TEST(RecorderColorScheme, SelectsTheSchemeOrKeepsDefaults) {
    struct Case {
        const char* what;
        std::optional<std::string> file;  // nullopt: no file at all
        Colors expected;
    };
    const std::string three = Scheme(1, 1, 2, 3, 4) + Scheme(2, 255, 16711680, 65280, 8421504) + Scheme(3, 9, 9, 9, 9);
    // A truncated file is rejected whole, even though its scheme matches. A missing selID counts
    // as 0, yet a scheme without nID does not match 0. Only the low 24 bits of a colour are kept:
    // -1 becomes 0xFFFFFF and 0x01000010 becomes 0x10.
    const Case cases[] = {
        {"no file", std::nullopt, kDefaults},
        {"empty file", std::string(""), kDefaults},
        {"not XML", std::string("clrDlgBK=1"), kDefaults},
        {"truncated", "<c selID=\"2\">" + Scheme(2, 1, 1, 1, 1), kDefaults},
        {"selID 2 of 1, 2, 3", "<c selID=\"2\">" + three + "</c>", {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(128, 128, 128)}},
        {"any element names", "<?xml version=\"1.0\"?><x selID=\"3\"><!-- c --><a/>" + three + "</x>", {9, 9, 9, 9}},
        {"selID absent picks nID 0", "<c>" + Scheme(1, 1, 1, 1, 1) + Scheme(0, 5, 6, 7, 8) + "</c>", {5, 6, 7, 8}},
        {"selID absent, no nID 0", "<c>" + Scheme(1, 1, 1, 1, 1) + "</c>", kDefaults},
        {"no matching scheme", "<c selID=\"7\">" + three + "</c>", kDefaults},
        {"last match wins", "<c selID=\"1\">" + Scheme(1, 1, 1, 1, 1) + Scheme(1, 2, 2, 2, 2) + "</c>", {2, 2, 2, 2}},
        {"scheme without nID is never chosen", "<c selID=\"0\"><s clrDlgBK=\"1\" clrDlgEdge=\"1\" clrCtrlBK=\"1\" clrText=\"1\"/></c>", kDefaults},
        {"missing colour keeps that colour", "<c selID=\"4\"><s nID=\"4\" clrDlgBK=\"1\" clrText=\"abc\"/></c>", {1, kDefaults.edge, kDefaults.ctrl, kDefaults.text}},
        {"unused top byte dropped", "<c selID=\"1\">" + Scheme(1, -1, 0x01000010, 0, 0) + "</c>", {0xFFFFFF, 0x10, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string path = dir / "UIColors.uic";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is loaded. For nullopt the new directory stays empty.
        if (c.file) std::ofstream(path, std::ios::binary) << *c.file;
        // Colours that a file does not set keep their current value, so without this reset a case
        // would see those of the case before.
        ResetColorScheme();
        LoadColorSchemeFile(path.c_str());
        EXPECT_EQ(c.expected, (Colors{clrDlgBK, clrDlgEdge, clrCtrlBK, clrText}));
    }
    ResetColorScheme();
}

TEST(RecorderColorScheme, AdjustColorClampsEachChannel) {
    struct Case {
        COLORREF in;
        int delta;
        COLORREF out;
    };
    // In the first row 250 + 30 = 280 is cut to 255 while the other channels become 40 and 158; in
    // the second 10 - 30 = -20 is raised to 0. Deltas beyond 255 either way are covered too.
    const Case cases[] = {
        {RGB(250, 10, 128), 30, RGB(255, 40, 158)},
        {RGB(250, 10, 128), -30, RGB(220, 0, 98)},
        {RGB(60, 60, 60), 5, RGB(65, 65, 65)},
        {RGB(0, 0, 0), -300, RGB(0, 0, 0)},
        {RGB(1, 2, 3), 400, RGB(255, 255, 255)},
        {RGB(7, 8, 9), 0, RGB(7, 8, 9)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, AdjustColor(c.in, c.delta)) << c.in << " " << c.delta;
}

TEST(RecorderColorScheme, ShippedFileSelectsTheBuiltInLook) {
    ResetColorScheme();
    // The expected colours equal the defaults, so they are zeroed first; otherwise a file that
    // failed to load would still pass.
    clrDlgBK = clrDlgEdge = clrCtrlBK = clrText = 0;
    LoadColorSchemeFile(KT_SOURCE_DIR "/skin/uicolors/UIColors.uic");
    EXPECT_EQ(kDefaults, (Colors{clrDlgBK, clrDlgEdge, clrCtrlBK, clrText}));
    ResetColorScheme();
}

}  // namespace
