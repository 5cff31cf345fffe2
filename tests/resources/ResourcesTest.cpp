// Icon and cursor resources on the in-memory backend, with pictures the
// test registers as a program registers its own: registration and lookup
// by id, shared handles drawn once, sizes a painter leaves out, sharing and
// freeing, DrawIcon into a DC, registered cursors, and window icons handed
// to the window system.

#include "TestIcons.h"
#include "Windows.h"
#include "backend/MemoryBackend.h"
#include "core/CursorObject.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// The handle the tests pass to LoadIconW and LoadCursorW. Registered resources load only with it;
// the same ids with a null instance give null.
HINSTANCE Self() { return GetModuleHandleW(nullptr); }

using testsupport::DifferingPixels;
uint32_t Px(cairo_surface_t* s, int x, int y) { return testsupport::PixelOf(s, x, y); }
int A(uint32_t p) { return static_cast<int>(p >> 24); }

// The test's resources.
constexpr int kRedDisc = 7001;      // both sizes drawn
constexpr int kBlueDisc = 7002;     // both sizes drawn
constexpr int kBigOnly = 7003;      // the painter gives only the 32 x 32 picture
constexpr int kWrongSize = 7004;    // the painter's small picture is not 16 x 16
constexpr int kNothing = 7005;      // the painter gives nothing
constexpr int kRaced = 7006;        // loaded from several threads at once
constexpr int kCursorPlus = 7001;   // a cursor under an icon's id: resource types are apart
using restest::Disc;
using restest::kBlue;
using restest::kGreen;
using restest::kRed;

// Counts the calls of the kRedDisc painter over the whole process and is never reset. Other tests
// load the same icon, so the expected total of 2 holds only because drawn pictures are kept.
std::atomic<int> g_redPaints{0};

// Initialising this constant runs the registrations once, while the program's statics are set up,
// so the ids are known before the first test. In SetUp they would run again for each test, and a
// second registration of an id is refused.
const bool kRegistered = [] {
    ktwin::RegisterIconResource(kRedDisc, [](int size) {
        ++g_redPaints;
        return Disc(size, kRed);
    });
    ktwin::RegisterIconResource(kBlueDisc, [](int size) { return Disc(size, kBlue); });
    ktwin::RegisterIconResource(kBigOnly, [](int size) { return size == 32 ? Disc(32, kGreen) : nullptr; });
    // Asked for 16 this draws 20 x 20, asked for 32 it draws 32 x 32. The 20 x 20 picture must not
    // come out of GetIconPicture(icon, 16) unchanged.
    ktwin::RegisterIconResource(kWrongSize, [](int size) { return Disc(size == 16 ? 20 : size, kGreen); });
    // An empty pointer for both sizes leaves nothing to scale from, so LoadIconW gives null
    // although the id is registered.
    ktwin::RegisterIconResource(kNothing, [](int) { return CairoSurfacePtr(); });
    ktwin::RegisterIconResource(kRaced, [](int size) { return Disc(size, kBlue); });
    ktwin::RegisterCursorResource(kCursorPlus, [] {
        // A plus sign: row 5 is filled from x 0 to 10 and column 5 from y 0 to 10. The bars cross
        // at (5, 5), which is also the hot spot, and (0, 0) stays transparent.
        CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, 16, 16);
        testsupport::FillRect(s.get(), 0, 5, 11, 1, 0xFF0000);
        testsupport::FillRect(s.get(), 5, 0, 1, 11, 0xFF0000);
        return ktwin::CursorPicture{std::move(s), 5, 5};
    });
    return true;
}();

// Selects the in-memory backend before each test. `mem` is only borrowed from UseMemoryBackend, so
// the fixture must not delete it.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { mem = &ktwin::UseMemoryBackend(); }
    ktwin::MemoryBackend* mem = nullptr;
};

TEST_F(ResourcesTest, RegisteredIconsLoadSharedInBothSizesDrawnOnce) {
    ASSERT_TRUE(kRegistered);
    for (int id : {kRedDisc, kBlueDisc}) {
        SCOPED_TRACE(id);
        // The helper checks handle, format and sizes itself. It returns either both pictures or an
        // empty vector, so a count of 2 means that both sizes came through.
        const auto pictures = restest::LoadSharedIconPictures(id);
        ASSERT_EQ(2u, pictures.size());
        for (cairo_surface_t* pic : pictures) {
            const int size = cairo_image_surface_get_width(pic);
            EXPECT_EQ(0u, Px(pic, 0, 0));
            EXPECT_EQ(0xFF000000u | (id == kRedDisc ? kRed : kBlue), Px(pic, size / 2, size / 2));
        }
    }
    EXPECT_EQ(2, g_redPaints.load()) << "each size drawn once, on the first load";

    // Only registered integer ids, and only with the program's instance.
    EXPECT_EQ(nullptr, LoadIconW(Self(), MAKEINTRESOURCE(7099)));
    EXPECT_EQ(nullptr, LoadIconW(nullptr, MAKEINTRESOURCE(kRedDisc)));
    EXPECT_EQ(nullptr, LoadIconW(Self(), L"ICON7001"));
    EXPECT_EQ(nullptr, LoadIconW(Self(), nullptr));
}

TEST_F(ResourcesTest, RegistrationRefusesSecondsBadIdsAndEmptyPainters) {
    auto red = [](int size) { return Disc(size, kRed); };
    EXPECT_FALSE(ktwin::RegisterIconResource(kBlueDisc, red)) << "an id is registered once";
    EXPECT_EQ(0xFF000000u | kBlue, Px(GetIconPicture(LoadIconW(Self(), MAKEINTRESOURCE(kBlueDisc)), 32), 16, 16));
    // Integer resource ids fit in 16 bits and 0 would be the null name, so the valid range is 1 to
    // 0xFFFF. 0x10000 is the first value past it.
    EXPECT_FALSE(ktwin::RegisterIconResource(0, red));
    EXPECT_FALSE(ktwin::RegisterIconResource(0x10000, red));
    EXPECT_FALSE(ktwin::RegisterIconResource(7098, nullptr));
    EXPECT_FALSE(ktwin::RegisterCursorResource(kCursorPlus, [] { return ktwin::CursorPicture{}; }));
    EXPECT_FALSE(ktwin::RegisterCursorResource(-1, [] { return ktwin::CursorPicture{}; }));
    EXPECT_FALSE(ktwin::RegisterCursorResource(7097, nullptr));
    EXPECT_EQ(nullptr, LoadIconW(Self(), MAKEINTRESOURCE(7098)));
}

TEST_F(ResourcesTest, SizesAPainterLeavesOutAreScaledFromTheOther) {
    struct Case {
        int id;
        bool loads;
    };
    for (const Case& c : {Case{kBigOnly, true}, Case{kWrongSize, true}, Case{kNothing, false}}) {
        SCOPED_TRACE(c.id);
        HICON icon = LoadIconW(Self(), MAKEINTRESOURCE(c.id));
        if (!c.loads) {
            EXPECT_EQ(nullptr, icon);
            continue;
        }
        ASSERT_NE(nullptr, icon);
        // Neither painter gave a 16 x 16 picture, so this one had to be scaled. A centre still
        // full green and a corner still transparent show that scaling keeps colour and alpha.
        cairo_surface_t* small = GetIconPicture(icon, 16);
        ASSERT_NE(nullptr, small);
        EXPECT_EQ(16, cairo_image_surface_get_width(small));
        EXPECT_EQ(16, cairo_image_surface_get_height(small));
        EXPECT_EQ(0xFF000000u | kGreen, Px(small, 8, 8));
        EXPECT_EQ(0, A(Px(small, 0, 0)));
    }
}

// No other test here loads kRaced, so its first load happens in this one, with four threads
// competing to make it.
TEST_F(ResourcesTest, LoadsFromSeveralThreadsAtOnceShareOneHandle) {
    // Sized before the threads start and not resized afterwards, so each thread can write its own
    // element without a lock.
    std::vector<HICON> got(4, nullptr);
    // Holds the threads back until all four exist; otherwise the first could finish its load
    // before the last is started.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            got[i] = LoadIconW(Self(), MAKEINTRESOURCE(kRaced));
        });
    go = true;
    // The joins must come before `got` is read, because they make the threads' writes visible
    // here.
    for (auto& t : threads) t.join();
    ASSERT_NE(nullptr, got[0]);
    for (HICON h : got) EXPECT_EQ(got[0], h);
    EXPECT_NE(nullptr, GetIconPicture(got[0], 16));
}

TEST_F(ResourcesTest, SharedIconsSurviveDestroyIconCopiesAreFreed) {
    HICON shared = LoadIconW(Self(), MAKEINTRESOURCE(kBlueDisc));
    // Callers may release every handle they were given; a shared one stays.
    EXPECT_FALSE(DestroyIcon(shared));
    EXPECT_NE(nullptr, GetIconPicture(shared, 32));
    EXPECT_EQ(shared, LoadIconW(Self(), MAKEINTRESOURCE(kBlueDisc)));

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
    CairoSurfacePtr big = testsupport::SolidPicture(32, 32, 0x0000FF);
    // One picture may be null as long as the other is given. With both null, as at the end of this
    // test, there is no icon.
    HICON made = CreateIconFromSurfaces(big.get(), nullptr);
    big.reset();  // the icon keeps its own reference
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

    HICON icon = LoadIconW(Self(), MAKEINTRESOURCE(kRedDisc));
    ASSERT_TRUE(DrawIcon(dc, 20, 10, icon));
    // kRed is 0xRRGGBB while a COLORREF keeps red in its low byte: 0xE02010 becomes RGB(0xE0,
    // 0x20, 0x10), which is 0x1020E0.
    const COLORREF red = RGB(kRed >> 16, (kRed >> 8) & 0xFF, kRed & 0xFF);
    EXPECT_EQ(red, GetPixel(dc, 20 + 16, 10 + 16)) << std::hex << GetPixel(dc, 36, 26);
    EXPECT_EQ(red, GetPixel(dc, 20 + 16, 10 + 5));
    // The transparent corner of the icon lets the background through, and
    // nothing lands outside its 32 x 32 square.
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 20, 10));
    // The square covers x 20 to 51 and y 10 to 41. These probes are the first pixels past its
    // left, right and bottom sides.
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 19, 26));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 52, 26));
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 36, 42));

    // Freed icons draw nothing.
    HICON copy = CopyIcon(icon);
    DestroyIcon(copy);
    EXPECT_FALSE(DrawIcon(dc, 0, 0, copy));
    // A picture drawn at (0, 0) would have its centre here. The first icon starts further right,
    // at x 20, so the point is still white unless the stale handle was drawn.
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 16, 16));

    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteObject(white);
    DeleteDC(dc);
}

TEST_F(ResourcesTest, RegisteredCursorsComeNewWithTheirHotSpot) {
    HCURSOR cursor = LoadCursorW(Self(), MAKEINTRESOURCEW(kCursorPlus));
    ASSERT_NE(nullptr, cursor);
    EXPECT_EQ(ktwin::CursorShape::Custom, cursor->shape);
    EXPECT_EQ(5, cursor->hotX);
    EXPECT_EQ(5, cursor->hotY);
    cairo_surface_t* img = cursor->image.get();
    ASSERT_NE(nullptr, img);
    EXPECT_EQ(16, cairo_image_surface_get_width(img));
    EXPECT_EQ(0xFFFF0000u, Px(img, 5, 5));
    EXPECT_EQ(0xFFFF0000u, Px(img, 0, 5));
    EXPECT_EQ(0u, Px(img, 0, 0));

    // Each load is its own cursor, freed by DestroyCursor; set, it shows.
    HCURSOR again = LoadCursorW(Self(), MAKEINTRESOURCEW(kCursorPlus));
    // Unlike shared icons, two loads of one cursor id give two handles, and each has to be
    // destroyed.
    EXPECT_NE(cursor, again);
    SetCursor(cursor);
    EXPECT_EQ(ktwin::CursorShape::Custom, mem->cursorShape());
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_TRUE(DestroyCursor(again));

    // Unregistered ids and icon ids are no cursors; standard cursors still
    // come with no instance, and registered ones only with it.
    EXPECT_EQ(nullptr, LoadCursorW(Self(), MAKEINTRESOURCEW(kBlueDisc)));
    EXPECT_EQ(nullptr, LoadCursorW(Self(), IDC_ARROW));
    EXPECT_NE(nullptr, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(nullptr, LoadCursorW(nullptr, MAKEINTRESOURCEW(kCursorPlus)));
}

// --- window icons ----------------------------------------------------

HICON g_iconAtCreate = nullptr;

// WM_CREATE is sent from inside CreateWindowExW, so an icon set here is on the window before that
// call returns. With g_iconAtCreate null the window starts without one. Every message still goes
// on to DefWindowProcW.
LRESULT IconOnCreateProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_CREATE && g_iconAtCreate) SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(g_iconAtCreate));
    return DefWindowProcW(h, msg, w, l);
}

// Adds a window with a class of its own to the backend fixture. Make creates it, State reads what
// the window system was given for it, and Straight gives the pixels to expect there.
class WindowIconTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        // A window class outlives the test that registers it, while SetUp runs for each test.
        // Registering the name again would fail and stop the later tests.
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
        // `hwnd` is null when Make did not run or failed. The icon is cleared so that the next
        // test's window does not pick it up in WM_CREATE, and the pump comes last to handle
        // messages the destruction left.
        if (hwnd) DestroyWindow(hwnd);
        g_iconAtCreate = nullptr;
        ktwin::PumpPendingMessages();
    }
    HWND Make() {
        // Covers x 100 to 299 and y 100 to 249, which contains the point (150, 150) that State
        // looks up.
        hwnd = CreateWindowExW(0, L"ResIconWnd", L"icons", WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                               Self(), nullptr);
        ktwin::PumpPendingMessages();
        return hwnd;
    }
    // Returns a snapshot, so tests call it again after each change. The check inside is an EXPECT
    // because ASSERT works only in functions that return void.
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

    HICON red = LoadIconW(Self(), MAKEINTRESOURCE(kRedDisc));
    HICON blue = LoadIconW(Self(), MAKEINTRESOURCE(kBlueDisc));
    EXPECT_EQ(nullptr, reinterpret_cast<HICON>(SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(red))));
    auto st = State();
    ASSERT_EQ(32, st.iconBig.width);
    ASSERT_EQ(32, st.iconBig.height);
    // No small icon yet: the large icon's small picture stands in.
    ASSERT_EQ(16, st.iconSmall.width);
    ASSERT_EQ(16, st.iconSmall.height);
    for (auto [x, y] : {std::pair{16, 16}, {5, 16}, {0, 0}, {28, 7}})
        EXPECT_EQ(Straight(red, 32, x, y), st.iconBig.at(x, y)) << x << "," << y;
    EXPECT_EQ(Straight(red, 16, 8, 8), st.iconSmall.at(8, 8));
    // Colours are handed over without premultiplication: the disc's
    // anti-aliased edge keeps its colour while partly transparent.
    auto near = [](uint32_t p, uint32_t rgb) {
        // Compares blue, green and red and leaves alpha out. Undoing premultiplication loses a
        // little: at alpha 64 a red of 224 is stored as 56 and comes back as 223. Left
        // premultiplied it would be 56, far outside the 12 allowed.
        for (int s = 0; s < 24; s += 8)
            if (std::abs(static_cast<int>((p >> s) & 0xFF) - static_cast<int>((rgb >> s) & 0xFF)) > 12) return false;
        return true;
    };
    int partial = 0;
    // Opaque pixels look the same with and without premultiplication, and below alpha 64 rounding
    // errors grow, so only alpha 64 to 254 is judged.
    for (uint32_t p : st.iconBig.pixels)
        if ((p >> 24) >= 64 && (p >> 24) < 255) {
            ++partial;
            EXPECT_TRUE(near(p, kRed)) << std::hex << p;
        }
    // Without a partly transparent pixel the loop above would have checked nothing.
    EXPECT_GT(partial, 0);

    // Null again: the small picture that stood in so far was not recorded as the window's own
    // small icon.
    EXPECT_EQ(nullptr, reinterpret_cast<HICON>(SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(blue))));
    st = State();
    EXPECT_EQ(Straight(red, 32, 16, 16), st.iconBig.at(16, 16));
    EXPECT_EQ(Straight(blue, 16, 8, 8), st.iconSmall.at(8, 8));
    EXPECT_NE(st.iconBig.at(16, 16), st.iconSmall.at(8, 8));
    EXPECT_EQ(blue, reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0)));

    // Both taken away: no icon left.
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, 0);
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, 0);
    st = State();
    EXPECT_TRUE(st.iconBig.empty());
    EXPECT_TRUE(st.iconSmall.empty());
}

TEST_F(WindowIconTest, IconSetBeforeTheSurfaceExistsReachesIt) {
    // Must be set before Make, whose CreateWindowExW sends the WM_CREATE that uses it.
    g_iconAtCreate = LoadIconW(Self(), MAKEINTRESOURCE(kBlueDisc));
    ASSERT_TRUE(Make());
    auto st = State();
    ASSERT_EQ(32, st.iconBig.width);
    EXPECT_EQ(Straight(g_iconAtCreate, 32, 16, 16), st.iconBig.at(16, 16));
    EXPECT_EQ(Straight(g_iconAtCreate, 16, 8, 8), st.iconSmall.at(8, 8));
}

}  // namespace
