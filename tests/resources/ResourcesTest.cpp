// The program's resources on the in-memory backend: the four icons (sizes,
// the blink frames differ, sharing and freeing), DrawIcon into a DC, the
// cross-hair cursor, and window icons handed to the window system.

#include "Windows.h"
#include "backend/MemoryBackend.h"
#include "core/CursorObject.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int kIds[] = {128, 130, 131, 132};

HINSTANCE Self() { return GetModuleHandleW(nullptr); }

// Premultiplied 0xAARRGGBB of an image surface.
uint32_t Px(cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const uint32_t*>(row)[x];
}
int A(uint32_t p) { return static_cast<int>(p >> 24); }
int R(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int G(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int B(uint32_t p) { return static_cast<int>(p & 0xFF); }
bool Reddish(uint32_t p) { return R(p) > 150 && G(p) < 100 && B(p) < 100; }

int DifferingPixels(cairo_surface_t* a, cairo_surface_t* b) {
    int n = 0;
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Px(a, x, y) != Px(b, x, y)) ++n;
    return n;
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { mem = &ktwin::UseMemoryBackend(); }
    ktwin::MemoryBackend* mem = nullptr;
};

TEST_F(ResourcesTest, IconsLoadSharedInBothSizes) {
    for (int id : kIds) {
        SCOPED_TRACE(id);
        HICON icon = LoadIconW(Self(), MAKEINTRESOURCE(id));
        ASSERT_NE(nullptr, icon);
        EXPECT_EQ(icon, LoadIconW(Self(), MAKEINTRESOURCEW(id))) << "one shared handle per id";
        for (int size : {32, 16}) {
            cairo_surface_t* pic = GetIconPicture(icon, size);
            ASSERT_NE(nullptr, pic);
            EXPECT_EQ(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_format(pic));
            EXPECT_EQ(size, cairo_image_surface_get_width(pic));
            EXPECT_EQ(size, cairo_image_surface_get_height(pic));
            // A round badge: transparent corners, opaque middle.
            EXPECT_EQ(0, A(Px(pic, 0, 0)));
            EXPECT_EQ(0, A(Px(pic, size - 1, size - 1)));
            EXPECT_EQ(255, A(Px(pic, size / 2, size / 2)));
        }
    }
    // Nothing else is a resource; resources need the program's instance.
    EXPECT_EQ(nullptr, LoadIconW(Self(), MAKEINTRESOURCE(129)));
    EXPECT_EQ(nullptr, LoadIconW(Self(), MAKEINTRESOURCE(134)));
    EXPECT_EQ(nullptr, LoadIconW(nullptr, MAKEINTRESOURCE(128)));
    EXPECT_EQ(nullptr, LoadIconW(Self(), L"ICON128"));
}

TEST_F(ResourcesTest, EveryIconLooksDifferentAndTheBlinkFramesClearly) {
    for (int size : {32, 16}) {
        SCOPED_TRACE(size);
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                EXPECT_GT(DifferingPixels(GetIconPicture(LoadIconW(Self(), MAKEINTRESOURCE(kIds[i])), size),
                                          GetIconPicture(LoadIconW(Self(), MAKEINTRESOURCE(kIds[j])), size)),
                          size * size / 8)
                    << kIds[i] << " vs " << kIds[j];
    }
    // The program icon is a red dot; the paused one is not.
    EXPECT_TRUE(Reddish(Px(GetIconPicture(LoadIconW(Self(), MAKEINTRESOURCE(128)), 32), 16, 16)));
    EXPECT_FALSE(Reddish(Px(GetIconPicture(LoadIconW(Self(), MAKEINTRESOURCE(130)), 32), 16, 16)));
}

TEST_F(ResourcesTest, SharedIconsSurviveDestroyIconCopiesAreFreed) {
    HICON shared = LoadIconW(Self(), MAKEINTRESOURCE(131));
    // The blink releases the previous handle every time; a shared one stays.
    EXPECT_FALSE(DestroyIcon(shared));
    EXPECT_NE(nullptr, GetIconPicture(shared, 32));
    EXPECT_EQ(shared, LoadIconW(Self(), MAKEINTRESOURCE(131)));

    HICON copy = CopyIcon(shared);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(shared, copy);
    EXPECT_EQ(0, DifferingPixels(GetIconPicture(shared, 32), GetIconPicture(copy, 32)));
    EXPECT_EQ(0, DifferingPixels(GetIconPicture(shared, 16), GetIconPicture(copy, 16)));
    EXPECT_TRUE(DestroyIcon(copy));
    // A stale handle is recognised, not used.
    EXPECT_EQ(nullptr, GetIconPicture(copy, 32));
    EXPECT_FALSE(DestroyIcon(copy));
    EXPECT_FALSE(DestroyIcon(nullptr));

    // Made from one picture: the other size is scaled from it.
    cairo_surface_t* big = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
    cairo_t* cr = cairo_create(big);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    HICON made = CreateIconFromSurfaces(big, nullptr);
    cairo_surface_destroy(big);  // the icon keeps its own reference
    ASSERT_NE(nullptr, made);
    cairo_surface_t* small = GetIconPicture(made, 16);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(16, cairo_image_surface_get_width(small));
    EXPECT_EQ(0xFF0000FFu, Px(small, 8, 8));
    EXPECT_EQ(0xFF0000FFu, Px(GetIconPicture(made, 32), 31, 31));
    EXPECT_TRUE(DestroyIcon(made));
    EXPECT_EQ(nullptr, CreateIconFromSurfaces(nullptr, nullptr));
}

TEST_F(ResourcesTest, DrawIconPaintsThePictureAtItsPlace) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 64, 64);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 64, 64};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);

    HICON icon = LoadIconW(Self(), MAKEINTRESOURCE(128));
    ASSERT_TRUE(DrawIcon(dc, 20, 10, icon));
    auto red = [](COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 100 && GetBValue(c) < 100; };
    EXPECT_TRUE(red(GetPixel(dc, 20 + 16, 10 + 16))) << std::hex << GetPixel(dc, 36, 26);
    // The transparent corner of the icon lets the background through, and
    // nothing lands outside its 32 x 32 square.
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 20, 10));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 19, 26));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 52, 26));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 36, 42));
    // A dark badge pixel between the rim and the dot.
    COLORREF badge = GetPixel(dc, 20 + 16, 10 + 5);
    EXPECT_LT(GetRValue(badge) + GetGValue(badge) + GetBValue(badge), 3 * 110) << std::hex << badge;

    // Freed icons draw nothing.
    HICON copy = CopyIcon(icon);
    DestroyIcon(copy);
    EXPECT_FALSE(DrawIcon(dc, 0, 0, copy));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 16, 16));

    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteObject(white);
    DeleteDC(dc);
}

TEST_F(ResourcesTest, CrossHairCursorIsRedWithItsHotSpot) {
    HCURSOR cursor = LoadCursorW(Self(), MAKEINTRESOURCEW(134));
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

    // Each load is its own cursor, freed by DestroyCursor; set, it shows.
    HCURSOR again = LoadCursorW(Self(), MAKEINTRESOURCEW(134));
    EXPECT_NE(cursor, again);
    SetCursor(cursor);
    EXPECT_EQ(ktwin::CursorShape::Custom, mem->cursorShape());
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_TRUE(DestroyCursor(again));

    // Other ids are not resources; standard cursors still come with no instance.
    EXPECT_EQ(nullptr, LoadCursorW(Self(), MAKEINTRESOURCEW(135)));
    EXPECT_EQ(nullptr, LoadCursorW(Self(), IDC_ARROW));
    EXPECT_NE(nullptr, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(nullptr, LoadCursorW(nullptr, MAKEINTRESOURCEW(134)));
}

// --- window icons ----------------------------------------------------

HICON g_iconAtCreate = nullptr;

LRESULT IconOnCreateProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_CREATE && g_iconAtCreate) SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(g_iconAtCreate));
    return DefWindowProcW(h, msg, w, l);
}

class WindowIconTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = IconOnCreateProc;
            wc.lpszClassName = L"ResIconWnd";
            ASSERT_TRUE(RegisterClassW(&wc));
            registered = true;
        }
    }
    void TearDown() override {
        if (hwnd) DestroyWindow(hwnd);
        g_iconAtCreate = nullptr;
        ktwin::PumpPendingMessages();
    }
    HWND Make() {
        hwnd = CreateWindowExW(0, L"ResIconWnd", L"icons", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                               Self(), nullptr);
        ktwin::PumpPendingMessages();
        return hwnd;
    }
    ktwin::MemoryBackend::SurfaceState State() {
        ktwin::MemoryBackend::SurfaceState st;
        EXPECT_TRUE(mem->State(mem->SurfaceAt(150, 150), &st));
        return st;
    }
    // Straight ARGB of an icon picture, as the window system gets it.
    static uint32_t Straight(HICON icon, int size, int x, int y) {
        return ktwin::IconPixels::FromSurface(GetIconPicture(icon, size)).at(x, y);
    }
    HWND hwnd = nullptr;
};

TEST_F(WindowIconTest, SetIconGivesTheWindowSystemBothSizes) {
    ASSERT_TRUE(Make());
    EXPECT_EQ(0, State().iconSets) << "no icon, nothing handed over";
    EXPECT_TRUE(State().iconBig.empty());

    HICON program = LoadIconW(Self(), MAKEINTRESOURCE(128));
    HICON paused = LoadIconW(Self(), MAKEINTRESOURCE(130));
    EXPECT_EQ(nullptr, reinterpret_cast<HICON>(SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(program))));
    auto st = State();
    ASSERT_EQ(32, st.iconBig.width);
    ASSERT_EQ(32, st.iconBig.height);
    // No small icon yet: the large icon's small picture stands in.
    ASSERT_EQ(16, st.iconSmall.width);
    ASSERT_EQ(16, st.iconSmall.height);
    for (auto [x, y] : {std::pair{16, 16}, {5, 16}, {0, 0}, {28, 7}})
        EXPECT_EQ(Straight(program, 32, x, y), st.iconBig.at(x, y)) << x << "," << y;
    EXPECT_EQ(Straight(program, 16, 8, 8), st.iconSmall.at(8, 8));
    // Colours are handed over without premultiplication: an edge pixel of
    // the badge keeps its colour while partly transparent.
    bool partial = false;
    for (uint32_t p : st.iconBig.pixels)
        if ((p >> 24) > 0 && (p >> 24) < 200) partial = partial || ((p & 0xFFFFFF) != 0);
    EXPECT_TRUE(partial);

    EXPECT_EQ(nullptr, reinterpret_cast<HICON>(SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(paused))));
    st = State();
    EXPECT_EQ(Straight(program, 32, 16, 16), st.iconBig.at(16, 16));
    EXPECT_EQ(Straight(paused, 16, 8, 8), st.iconSmall.at(8, 8));
    EXPECT_NE(st.iconBig.at(16, 16), st.iconSmall.at(8, 8));
    EXPECT_EQ(paused, reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0)));

    // Both taken away: no icon left.
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, 0);
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, 0);
    st = State();
    EXPECT_TRUE(st.iconBig.empty());
    EXPECT_TRUE(st.iconSmall.empty());
}

TEST_F(WindowIconTest, IconSetBeforeTheSurfaceExistsReachesIt) {
    g_iconAtCreate = LoadIconW(Self(), MAKEINTRESOURCE(131));
    ASSERT_TRUE(Make());
    auto st = State();
    ASSERT_EQ(32, st.iconBig.width);
    EXPECT_EQ(Straight(g_iconAtCreate, 32, 16, 16), st.iconBig.at(16, 16));
    EXPECT_EQ(Straight(g_iconAtCreate, 16, 8, 8), st.iconSmall.at(8, 8));
}

}  // namespace
