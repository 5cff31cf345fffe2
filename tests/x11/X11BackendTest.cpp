// The X11 backend driven directly through the Backend interface, under a
// private Xvfb, observed from a second X connection.

// gtest and the layer's headers before any X header (X.h defines None).
#include <gtest/gtest.h>

#include "Watchdog.h"
#include "XvfbServer.h"
#include "x11/X11Backend.h"
#include "x11/X11BackendFactory.h"
#include "xutil/X11Handles.h"
#include "X11TestUtil.h"


#include <X11/extensions/Xfixes.h>

#include <atomic>
#include <memory>

using namespace ktwin;
using namespace x11test;

namespace {

// One server serves the whole suite, so root window properties, selections and the pointer
// position carry over from test to test. A test that changes them has to put them back.
testsupport::XvfbServer* g_xvfb = nullptr;

// b() talks to the server on one connection and probe on another, so a pixel, property or window
// state read through probe has really reached the server and is not just the backend's own idea of
// it.
class X11BackendTest : public ::testing::Test {
protected:
    // CreateX11Backend() and XOpenDisplay(nullptr) are not told which display to use, so the
    // server has to be up before the first SetUp.
    static void SetUpTestSuite() { g_xvfb = new testsupport::XvfbServer(); }
    static void TearDownTestSuite() {
        delete g_xvfb;
        g_xvfb = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(g_xvfb->ok());
        m_backend = CreateX11Backend();
        ASSERT_NE(m_backend, nullptr);
        // Attached before a surface exists, so the first expose already finds its handler. The
        // backend gets a bare pointer; the sink is a fixture member and is still alive when
        // TearDown drops the backend.
        m_backend->SetSink(&sink);
        probe = std::make_unique<Probe>();
        ASSERT_NE(probe->d(), nullptr);
    }
    void TearDown() override {
        // The backend goes first, while the sink, the pictures and the colour map that the expose
        // handler uses are still alive.
        m_backend.reset();
        // Park the pointer so the next test starts from the same place.
        probe->MoveTo(1900, 1060);
    }

    Backend& b() { return *m_backend; }
    // Gives the tests XWindowOf and display(). The cast is unchecked and relies on
    // CreateX11Backend making an X11Backend.
    X11Backend& x() { return static_cast<X11Backend&>(*m_backend); }

    // A shown surface filled with `rgb`, repainted on every expose, and
    // viewable on the server when this returns.
    NativeId ShownSurface(const RECT& r, uint32_t rgb, const std::wstring& title = L"surface") {
        SurfaceParams p;
        p.rect = r;
        p.title = title;
        NativeId id = b().CreateSurface(p);
        // The vector owns the picture and m_colors borrows the raw pointer. Growth of the vector
        // moves the owning pointers but not the cairo surfaces, so earlier entries stay valid.
        m_pictures.push_back(SolidPicture(r.right - r.left, r.bottom - r.top, rgb));
        m_colors[id] = m_pictures.back().get();
        // A second call replaces this handler with an equal one. That is harmless, because it
        // looks the picture up by surface id, so two surfaces on the screen both get repainted. An
        // id without a picture is ignored.
        sink.onExpose = [this](NativeId s, const RECT& area) {
            auto it = m_colors.find(s);
            if (it != m_colors.end()) b().Present(s, it->second, area);
        };
        b().Show(id, false);
        // Mapping is asynchronous and the expose is answered only while the backend is pumped, so
        // both waits run its loop instead of just sleeping.
        EXPECT_TRUE(PumpUntil(b(), [&] { return probe->Viewable(x().XWindowOf(id)); }));
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        // Only the centre is sampled: {200, 150, 500, 350} is read at (350, 250). A caller must
        // therefore pass a rectangle whose middle is on the screen and not covered by another
        // window.
        EXPECT_TRUE(PumpUntil(b(), [&] { return probe->Pixel(cx, cy) == rgb; })) << "the picture is on the screen";
        return id;
    }

    RecordingSink sink;
    std::unique_ptr<Probe> probe;
    testsupport::Watchdog watchdog{60, "x11 backend test"};

private:
    std::unique_ptr<Backend> m_backend;
    std::vector<CairoSurfacePtr> m_pictures;
    // Keyed by the backend's surface id, not by the X window, which can change under the same id.
    std::map<NativeId, cairo_surface_t*> m_colors;
};

TEST_F(X11BackendTest, SurfaceMapsWithTitleSizeAndWindowManagerHints) {
    SurfaceParams owner;
    owner.rect = {100, 120, 400, 320};
    // The check mark has no Latin-1 code, which forces UTF8_STRING for this title. The tip's title
    // below has only an é beyond ASCII, and that fits in Latin-1.
    owner.title = L"Größe ✓ owner";
    NativeId ownerId = b().CreateSurface(owner);

    SurfaceParams tip;
    tip.rect = {500, 50, 560, 70};
    tip.title = L"Latin-1 é";
    tip.owner = ownerId;
    tip.topmost = true;
    tip.toolWindow = true;
    NativeId tipId = b().CreateSurface(tip);
    b().Show(ownerId, true);
    b().Show(tipId, false);
    Window ow = x().XWindowOf(ownerId), tw = x().XWindowOf(tipId);
    ASSERT_TRUE(PumpUntil(b(), [&] { return probe->Viewable(ow) && probe->Viewable(tw); }));

    auto g = probe->Geometry(ow);
    EXPECT_EQ(g.left, 100);
    EXPECT_EQ(g.top, 120);
    EXPECT_EQ(g.right - g.left, 300);
    EXPECT_EQ(g.bottom - g.top, 200);

    // The title in UTF-8 for modern readers, and WM_NAME for old ones:
    // Latin-1 STRING where it fits, else UTF8_STRING.
    EXPECT_EQ(probe->Text(ow, "_NET_WM_NAME"), "Größe ✓ owner");
    Atom type = None;
    EXPECT_EQ(probe->Text(ow, "WM_NAME", &type), "Größe ✓ owner");
    EXPECT_EQ(type, probe->A("UTF8_STRING"));
    // The é must be the single byte E9 here; UTF-8 would give the two bytes C3 A9.
    EXPECT_EQ(probe->Text(tw, "WM_NAME", &type), "Latin-1 \xE9");
    EXPECT_EQ(type, XA_STRING);

    // No decorations; owner relation; the top-most tool window stays out of
    // the task bar.
    auto motif = probe->Longs(ow, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    // The first long is a set of flags, and its bit 2 says that the decorations field, the third
    // long, counts. Without that bit a window manager would ignore the 0 there.
    EXPECT_EQ(motif[0] & 2, 2u);
    EXPECT_EQ(motif[2], 0u);
    Window transientFor = None;
    ASSERT_TRUE(XGetTransientForHint(probe->d(), tw, &transientFor));
    EXPECT_EQ(transientFor, ow);
    auto state = probe->Longs(tw, "_NET_WM_STATE");
    EXPECT_NE(std::find(state.begin(), state.end(), probe->A("_NET_WM_STATE_ABOVE")), state.end());
    EXPECT_NE(std::find(state.begin(), state.end(), probe->A("_NET_WM_STATE_SKIP_TASKBAR")), state.end());
    // The owner is neither topmost nor a tool window, so no state may be set on it.
    EXPECT_TRUE(probe->Longs(ow, "_NET_WM_STATE").empty());
    // With this protocol announced, a window manager asks the window to close instead of cutting
    // the client's connection.
    auto protocols = probe->Longs(ow, "WM_PROTOCOLS");
    EXPECT_NE(std::find(protocols.begin(), protocols.end(), probe->A("WM_DELETE_WINDOW")), protocols.end());

    // Found by title, from this connection and from another one.
    EXPECT_EQ(b().FindWindowByTitle(L"Größe ✓ owner"), ownerId);
    EXPECT_EQ(b().FindWindowByTitle(L"Latin-1 é"), tipId);
    EXPECT_EQ(b().FindWindowByTitle(L"no such title"), 0u);
    // The creating backend answers with its own surface id. This second one knows no such id and
    // answers with the X window itself, hence the cast of ow.
    auto other = CreateX11Backend();
    EXPECT_EQ(other->FindWindowByTitle(L"Größe ✓ owner"), static_cast<NativeId>(ow));

    // A new title is seen by the search at once.
    b().SetTitle(ownerId, L"Renamed");
    EXPECT_EQ(other->FindWindowByTitle(L"Renamed"), static_cast<NativeId>(ow));
    EXPECT_EQ(other->FindWindowByTitle(L"Größe ✓ owner"), 0u);
}

TEST_F(X11BackendTest, EmptyGeometryUnmapsAndComesBackWithoutStateEvents) {
    NativeId id = ShownSurface({50, 60, 250, 160}, 0x336699);
    Window w = x().XWindowOf(id);

    // X has no windows of zero width or height, so an empty rectangle can only be shown by
    // unmapping. The backend is not pumped before the check, so the unmap has to leave with
    // SetGeometry itself.
    b().SetGeometry(id, {0, 0, 0, 0});
    XSync(probe->d(), False);
    EXPECT_FALSE(probe->Viewable(w));

    b().SetGeometry(id, {300, 310, 420, 400});
    ASSERT_TRUE(PumpUntil(b(), [&] { return probe->Viewable(w); }));
    auto g = probe->Geometry(w);
    EXPECT_EQ(g.left, 300);
    EXPECT_EQ(g.top, 310);
    EXPECT_EQ(g.right, 420);
    EXPECT_EQ(g.bottom, 400);

    // A hidden surface stays unmapped when it gets a size.
    b().Hide(id);
    b().SetGeometry(id, {0, 0, 0, 0});
    b().SetGeometry(id, {10, 10, 100, 100});
    // That nothing happens cannot be waited for, so the loop runs for a fixed time in which a
    // wrong map would show up.
    PumpFor(b(), 100);
    EXPECT_FALSE(probe->Viewable(w));

    // All of that was asked for: no state or configure news.
    EXPECT_TRUE(sink.Of(Event::kState).empty());
    EXPECT_TRUE(sink.Of(Event::kConfigure).empty());
}

TEST_F(X11BackendTest, ClicksAndWheelArriveAtScreenPointWithModifiers) {
    NativeId id = ShownSurface({200, 150, 500, 350}, 0x808080);
    // The point lies inside the surface but differs from its local position, (50, 30), so the
    // checks of x and y below tell screen coordinates from local ones.
    probe->MoveTo(250, 180);
    probe->Button(1, true);
    probe->Button(1, false);
    // X reports the wheel as buttons 4 (up) and 5 (down). A press and release together must give
    // one wheel event and no button event, which is why just two button events are expected below.
    probe->Button(4, true);
    probe->Button(4, false);
    probe->Button(5, true);
    probe->Button(5, false);
    // Events arrive in the order they were made, so once the second wheel event is here the
    // earlier clicks are too.
    ASSERT_TRUE(PumpUntil(b(), [&] { return sink.Of(Event::kWheel).size() == 2; }));

    auto buttons = sink.Of(Event::kButton);
    ASSERT_EQ(buttons.size(), 2u);
    for (const Event& e : buttons) {
        EXPECT_EQ(e.surface, id);
        EXPECT_EQ(e.x, 250);
        EXPECT_EQ(e.y, 180);
        EXPECT_EQ(e.button, MouseButton::Left);
    }
    EXPECT_TRUE(buttons[0].pressed);
    EXPECT_EQ(buttons[0].mods & MK_LBUTTON, 0u);  // state before the press
    EXPECT_FALSE(buttons[1].pressed);
    // The same rule holds for the release: the state is the one just before the event, so the left
    // button still counts as down.
    EXPECT_EQ(buttons[1].mods & MK_LBUTTON, MK_LBUTTON);

    auto wheel = sink.Of(Event::kWheel);
    EXPECT_EQ(wheel[0].delta, 120);
    EXPECT_EQ(wheel[1].delta, -120);

    // Leaving for the bare root reports "over none of ours".
    sink.events.clear();
    probe->MoveTo(900, 900);
    ASSERT_TRUE(PumpUntil(b(), [&] {
        auto moves = sink.Of(Event::kMove);
        return !moves.empty() && moves.back().surface == 0;
    }));
}

TEST_F(X11BackendTest, ShapeHoleShowsAndPassesClicksToTheWindowBelow) {
    NativeId below = ShownSurface({100, 100, 400, 400}, 0x0000FF, L"below");
    // Same rectangle as the one below and created later, so it lies on top. ShownSurface confirms
    // that by waiting for its colour at the shared centre.
    NativeId above = ShownSurface({100, 100, 400, 400}, 0xFF0000, L"above");
    // A 20-px frame; the hole is (20, 20)-(280, 280) in local coordinates.
    std::vector<RECT> frame = {{0, 0, 300, 20}, {0, 280, 300, 300}, {0, 20, 20, 280}, {280, 20, 300, 280}};
    b().SetShape(above, &frame);
    // Opening the hole uncovers part of the lower surface, which has to be painted again through
    // the expose handler, so the loop must run. Screen (250, 250) is local (150, 150), inside the
    // hole, while (105, 105) is local (5, 5), on the frame.
    EXPECT_TRUE(PumpUntil(b(), [&] { return probe->Pixel(250, 250) == 0x0000FFu; })) << "the hole shows what is below";

    EXPECT_EQ(probe->Pixel(105, 105), 0xFF0000u);
    EXPECT_EQ(probe->Pixel(250, 250), 0x0000FFu);

    probe->Click(250, 250);
    probe->Click(110, 110);
    // A click is a press and a release, so the first two events belong to the hole and the last
    // two to the frame at local (10, 10).
    ASSERT_TRUE(PumpUntil(b(), [&] { return sink.Of(Event::kButton).size() == 4; }));
    auto buttons = sink.Of(Event::kButton);
    EXPECT_EQ(buttons[0].surface, below);
    EXPECT_EQ(buttons[1].surface, below);
    EXPECT_EQ(buttons[2].surface, above);

    // No shape: the whole rectangle again.
    b().SetShape(above, nullptr);
    EXPECT_TRUE(PumpUntil(b(), [&] { return probe->Pixel(250, 250) == 0xFF0000u; }));
    EXPECT_EQ(probe->Pixel(250, 250), 0xFF0000u);
    sink.events.clear();
    probe->Click(250, 250);
    ASSERT_TRUE(PumpUntil(b(), [&] { return sink.Of(Event::kButton).size() == 2; }));
    EXPECT_EQ(sink.Of(Event::kButton)[0].surface, above);

    // An empty shape hides everything and lets everything through.
    std::vector<RECT> none;
    // Null and an empty list mean different things: null removes the shape, an empty list is a
    // region without any area. Even (105, 105), on the frame earlier, now shows the surface below.
    b().SetShape(above, &none);
    EXPECT_TRUE(PumpUntil(b(), [&] { return probe->Pixel(105, 105) == 0x0000FFu; }));
    EXPECT_EQ(probe->Pixel(105, 105), 0x0000FFu);
}

TEST_F(X11BackendTest, PresentReachesTheScreenWithoutTheLoopRunning) {
    // ShownSurface is not used here because it installs a repaint handler. Without one, the
    // colours on the screen can only come from the Present calls.
    SurfaceParams p;
    p.rect = {600, 400, 800, 500};
    p.title = L"present";
    NativeId id = b().CreateSurface(p);
    b().Show(id, false);
    ASSERT_TRUE(PumpUntil(b(), [&] { return probe->Viewable(x().XWindowOf(id)); }));

    CairoSurfacePtr pic = SolidPicture(200, 100, 0x102030);
    b().Present(id, pic.get(), {0, 0, 200, 100});
    EXPECT_EQ(probe->Pixel(650, 450), 0x102030u);

    // Each change shows at once, only the area given is copied, and no
    // events are pumped in between (a Sleep-driven fade does this).
    FillRect(pic.get(), 0, 0, 200, 100, 0xC0FFEE);
    b().Present(id, pic.get(), {10, 10, 20, 20});
    // The area is in surface coordinates: {10, 10, 20, 20} covers screen (610, 410) to (619, 419).
    // Point (650, 450) is outside it and keeps the old colour, although the picture already holds
    // the new one.
    EXPECT_EQ(probe->Pixel(615, 415), 0xC0FFEEu);
    EXPECT_EQ(probe->Pixel(650, 450), 0x102030u);
    b().SleepMs(1);
    b().Present(id, pic.get(), {0, 0, 200, 100});
    EXPECT_EQ(probe->Pixel(650, 450), 0xC0FFEEu);
    // The last pixel of the surface, since right and bottom are exclusive.
    EXPECT_EQ(probe->Pixel(799, 499), 0xC0FFEEu);
}

TEST_F(X11BackendTest, ScreenCopyReturnsWhatWasDrawnAndBlackOutside) {
    SurfaceParams p;
    p.rect = {0, 0, 100, 80};
    p.title = L"corner";
    NativeId id = b().CreateSurface(p);
    b().Show(id, false);
    ASSERT_TRUE(PumpUntil(b(), [&] { return probe->Viewable(x().XWindowOf(id)); }));
    CairoSurfacePtr pic = SolidPicture(100, 80, 0x11AA22);
    FillRect(pic.get(), 40, 30, 20, 10, 0xFEDCBA);
    b().Present(id, pic.get(), {0, 0, 100, 80});

    // Partly off the screen (left and top): those pixels are opaque black.
    CairoSurfacePtr shot = b().CaptureScreen({-10, -5, 70, 45});
    // The copy is 70 + 10 wide and 45 + 5 high, and its pixel (x, y) is screen (x - 10, y - 5). So
    // (9, 4) is screen (-1, -1), still outside, and (10, 5) is the screen's first pixel.
    ASSERT_EQ(cairo_image_surface_get_width(shot.get()), 80);
    ASSERT_EQ(cairo_image_surface_get_height(shot.get()), 50);
    EXPECT_EQ(PixelOf(shot.get(), 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelOf(shot.get(), 9, 4), 0xFF000000u);
    EXPECT_EQ(PixelOf(shot.get(), 10, 5), 0xFF11AA22u);
    EXPECT_EQ(PixelOf(shot.get(), 50, 35), 0xFFFEDCBAu);   // screen (40, 30)
    EXPECT_EQ(PixelOf(shot.get(), 69, 44), 0xFFFEDCBAu);   // screen (59, 39)
    EXPECT_EQ(PixelOf(shot.get(), 79, 49), 0xFF11AA22u);

    // Same size again reuses the reader's image; the content is fresh.
    FillRect(pic.get(), 0, 0, 100, 80, 0x000080);
    b().Present(id, pic.get(), {0, 0, 100, 80});
    shot = b().CaptureScreen({-10, -5, 70, 45});
    EXPECT_EQ(PixelOf(shot.get(), 50, 35), 0xFF000080u);

    // The pointer is not in the copy, even when it sits on the rectangle.
    probe->MoveTo(50, 40);
    // The pointer sits at (10, 10) of this 20 x 20 copy. The loop compares the full square because
    // a cursor picture may touch any part of it.
    shot = b().CaptureScreen({40, 30, 60, 50});
    for (int y = 0; y < 20; ++y)
        for (int xx = 0; xx < 20; ++xx) ASSERT_EQ(PixelOf(shot.get(), xx, y), 0xFF000080u) << xx << "," << y;
}

TEST_F(X11BackendTest, WithoutSharedMemoryPresentAndScreenCopiesStillWork) {
    // A separate backend on its own connection; the false switches shared memory off, so the plain
    // X path does the work.
    X11Backend plain(XDisplayPtr(XOpenDisplay(nullptr)), false);
    RecordingSink quiet;
    plain.SetSink(&quiet);
    SurfaceParams p;
    p.rect = {1000, 600, 1300, 800};
    p.title = L"no shm";
    NativeId id = plain.CreateSurface(p);
    plain.Show(id, false);
    ASSERT_TRUE(PumpUntil(plain, [&] { return probe->Viewable(plain.XWindowOf(id)); }));
    CairoSurfacePtr pic = SolidPicture(300, 200, 0x345678);
    FillRect(pic.get(), 100, 50, 10, 10, 0xABCDEF);
    plain.Present(id, pic.get(), {0, 0, 300, 200});
    EXPECT_EQ(probe->Pixel(1001, 601), 0x345678u);
    EXPECT_EQ(probe->Pixel(1105, 655), 0xABCDEFu);
    CairoSurfacePtr shot = plain.CaptureScreen({1095, 645, 1115, 665});
    // Pixel (0, 0) of the copy is (95, 45) in the surface, plain background; (10, 10) is (105,
    // 55), inside the small block that starts at (100, 50).
    EXPECT_EQ(PixelOf(shot.get(), 0, 0), 0xFF345678u);
    EXPECT_EQ(PixelOf(shot.get(), 10, 10), 0xFFABCDEFu);
}

TEST_F(X11BackendTest, KeysGiveVirtualKeysAndTypedText) {
    NativeId id = ShownSurface({300, 300, 500, 400}, 0x444444);
    // Key events go to the window with the input focus, so typing has to wait until the focus has
    // arrived.
    b().Activate(id);
    ASSERT_TRUE(PumpUntil(b(), [&] {
        auto f = sink.Of(Event::kFocus);
        return !f.empty() && f.back().pressed && f.back().surface == id;
    }));

    probe->Key(XK_Shift_L, true);
    probe->Tap(XK_a);
    probe->Key(XK_Shift_L, false);
    probe->Tap(XK_a);
    probe->Tap(XK_Return);
    probe->Tap(XK_F5);
    probe->Tap(XK_Delete);
    probe->Key(XK_Control_L, true);
    probe->Tap(XK_a);
    probe->Key(XK_Control_L, false);
    // The digit marks the end: its release is the last event, so waiting for it brings in the keys
    // before it.
    probe->Tap(XK_7);
    ASSERT_TRUE(PumpUntil(b(), [&] {
        auto keys = sink.Of(Event::kKey);
        return !keys.empty() && keys.back().vk == '7' && !keys.back().pressed;
    }));

    struct Expect {
        UINT vk;
        std::wstring text;
        Modifiers mods;
    };
    // The key code does not depend on Shift, only the text does. The modifiers are those held
    // before the press, so Shift and Control report none for themselves. Ctrl+A types the control
    // character 1, and VK_F1 + 4 is F5.
    const Expect expected[] = {
        {VK_SHIFT, L"", 0},           {'A', L"A", MK_SHIFT},        {'A', L"a", 0},
        {VK_RETURN, L"\r", 0},        {VK_F1 + 4, L"", 0},          {VK_DELETE, L"", 0},
        {VK_CONTROL, L"", 0},         {'A', L"\x01", MK_CONTROL},   {'7', L"7", 0},
    };
    std::vector<Event> presses;
    for (const Event& e : sink.Of(Event::kKey))
        if (e.pressed) presses.push_back(e);
    ASSERT_EQ(presses.size(), std::size(expected));
    for (size_t i = 0; i < presses.size(); ++i) {
        EXPECT_EQ(presses[i].surface, id) << i;
        EXPECT_EQ(presses[i].vk, expected[i].vk) << i;
        EXPECT_EQ(presses[i].text, expected[i].text) << i;
        EXPECT_EQ(presses[i].mods & (MK_SHIFT | MK_CONTROL), expected[i].mods) << i;
    }
    // Only presses carry text, so a typed character is counted once.
    for (const Event& e : sink.Of(Event::kKey)) {
        if (!e.pressed) {
            EXPECT_TRUE(e.text.empty());
        }
    }
}

TEST_F(X11BackendTest, MessagesAndRestoreFromAnotherClient) {
    NativeId id = ShownSurface({700, 100, 900, 200}, 0x225522, L"Receiver");
    auto other = CreateX11Backend();
    NativeId found = other->FindWindowByTitle(L"Receiver");
    ASSERT_EQ(found, static_cast<NativeId>(x().XWindowOf(id)));

    // Only 32 bits travel; lParam comes back sign-extended.
    ASSERT_TRUE(other->PostToWindow(found, WM_APP + 888, 0x12345678, -5));
    ASSERT_TRUE(PumpUntil(b(), [&] { return !sink.Of(Event::kMessage).empty(); }));
    Event m = sink.Of(Event::kMessage)[0];
    EXPECT_EQ(m.surface, id);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + 888));
    EXPECT_EQ(m.wParam, 0x12345678u);
    // On the wire -5 is the 32-bit value FFFFFFFB. Widened without its sign it would arrive as
    // 4294967291.
    EXPECT_EQ(m.lParam, -5);

    // Hidden, then restored from outside: the owner hears it is shown.
    b().Hide(id);
    ASSERT_TRUE(PumpUntil(b(), [&] { return !probe->Viewable(x().XWindowOf(id)); }));
    ASSERT_TRUE(other->RestoreAndActivate(found));
    ASSERT_TRUE(PumpUntil(b(), [&] { return !sink.Of(Event::kState).empty(); }));
    // The first state event is already the restore, so the backend's own Hide reported nothing.
    EXPECT_EQ(sink.Of(Event::kState)[0].state, WindowState::Normal);
    EXPECT_TRUE(probe->Viewable(x().XWindowOf(id)));
    // Without a window manager, activation is the input focus itself.
    ASSERT_TRUE(PumpUntil(b(), [&] {
        auto f = sink.Of(Event::kFocus);
        return !f.empty() && f.back().pressed;
    }));

    // Unmapped and moved by someone else.
    sink.events.clear();
    // These two requests come from the probe's connection, so the backend did not ask for them and
    // must report them, unlike its own Hide and SetGeometry.
    XUnmapWindow(probe->d(), x().XWindowOf(id));
    XMoveWindow(probe->d(), x().XWindowOf(id), 650, 120);
    XSync(probe->d(), False);
    ASSERT_TRUE(PumpUntil(b(), [&] { return !sink.Of(Event::kState).empty() && !sink.Of(Event::kConfigure).empty(); }));
    EXPECT_EQ(sink.Of(Event::kState)[0].state, WindowState::Hidden);
    RECT moved = sink.Of(Event::kConfigure)[0].rect;
    EXPECT_EQ(moved.left, 650);
    EXPECT_EQ(moved.top, 120);
    // Only the position changed: the width of 200 is kept, and 650 + 200 = 850.
    EXPECT_EQ(moved.right, 850);

    // A close request from the window manager protocol.
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = x().XWindowOf(id);
    ev.xclient.message_type = probe->A("WM_PROTOCOLS");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(probe->A("WM_DELETE_WINDOW"));
    // With an empty event mask the server sends the event to the client that created the window,
    // which is the backend.
    XSendEvent(probe->d(), x().XWindowOf(id), False, NoEventMask, &ev);
    XSync(probe->d(), False);
    // The request is only reported. The window goes on existing until DestroySurface is called
    // below.
    ASSERT_TRUE(PumpUntil(b(), [&] { return !sink.Of(Event::kClose).empty(); }));

    // Gone windows are known to be gone.
    EXPECT_TRUE(other->WindowExists(found));
    b().DestroySurface(id);
    EXPECT_FALSE(other->WindowExists(found));
    // A request on a dead window raises BadWindow, and Xlib's default handler ends the process on
    // it. Here it has to come back as a plain false.
    EXPECT_FALSE(other->PostToWindow(found, WM_APP, 0, 0));
    EXPECT_FALSE(b().WindowExists(id));
}

TEST_F(X11BackendTest, WakeEndsAWaitFromAnotherThread) {
    // Holds the thread back until this one is about to wait; the 50 ms then let it get into Wait,
    // so that Wake ends a wait already under way.
    std::atomic<bool> started{false};
    std::thread t([&] {
        while (!started) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        b().Wake();
    });
    started = true;
    auto t0 = std::chrono::steady_clock::now();
    // -1 sets no time limit, so only the wake can end this; if it were lost, the watchdog would
    // have to step in.
    EXPECT_TRUE(b().Wait(-1));
    t.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    // Nothing pending: a timed wait times out.
    EXPECT_FALSE(b().Wait(30));
}

TEST_F(X11BackendTest, PerPixelAlphaUsesAnArgbWindowOnlyWithACompositor) {
    NativeId id = ShownSurface({100, 500, 300, 600}, 0x777777, L"layered");
    Window first = x().XWindowOf(id);
    b().SetPerPixelAlpha(id, true);
    EXPECT_EQ(x().XWindowOf(id), first);  // no compositor on Xvfb: stays as it is

    // Pretend a compositor runs by taking its selection.
    Window owner = XCreateSimpleWindow(probe->d(), probe->root(), 0, 0, 1, 1, 0, 0, 0);
    // A compositor for screen 0 announces itself by owning this selection, so owning it is enough
    // to look like one.
    XSetSelectionOwner(probe->d(), probe->A("_NET_WM_CM_S0"), owner, CurrentTime);
    XSync(probe->d(), False);

    // Set on the old window, so the check further down shows that the opacity is carried over to
    // the new one.
    b().SetOpacity(id, 200);
    // The earlier request found no compositor and changed nothing. Switching off and on again
    // makes the backend decide anew.
    b().SetPerPixelAlpha(id, false);
    b().SetPerPixelAlpha(id, true);
    Window argb = x().XWindowOf(id);
    // The depth of an X window is fixed when it is created, so an alpha channel takes a new
    // window.
    ASSERT_NE(argb, first);
    ASSERT_TRUE(PumpUntil(b(), [&] { return probe->Viewable(argb); }));
    XWindowAttributes a;
    XGetWindowAttributes(probe->d(), argb, &a);
    EXPECT_EQ(a.depth, 32);
    // Same id, same title, opacity kept; the old window is gone.
    EXPECT_EQ(b().FindWindowByTitle(L"layered"), id);
    // The property spans 32 bits, so the byte is repeated: 200 is C8 and becomes C8C8C8C8, the
    // same share of the full range.
    EXPECT_EQ(probe->Longs(argb, "_NET_WM_WINDOW_OPACITY"), std::vector<unsigned long>{200ul * 0x01010101ul});
    EXPECT_FALSE(CreateX11Backend()->WindowExists(first));  // the id lives on, its first window does not
    auto g = probe->Geometry(argb);
    EXPECT_EQ(g.left, 100);
    EXPECT_EQ(g.top, 500);

    // Input reaches the core under the same id.
    probe->Click(150, 550);
    ASSERT_TRUE(PumpUntil(b(), [&] { return sink.Of(Event::kButton).size() == 2; }));
    EXPECT_EQ(sink.Of(Event::kButton)[0].surface, id);

    b().SetOpacity(id, 255);
    XSync(x().display(), False);
    // Full opacity removes the property instead of storing the highest value.
    EXPECT_TRUE(probe->Longs(argb, "_NET_WM_WINDOW_OPACITY").empty());
    // Destroying the owner window also gives up the selection, so later tests on this server find
    // no compositor.
    XDestroyWindow(probe->d(), owner);
    XSync(probe->d(), False);
}

TEST_F(X11BackendTest, PointerGrabConfinesAndCustomCursorIsShown) {
    NativeId id = ShownSurface({400, 400, 600, 600}, 0x999999);
    probe->MoveTo(450, 450);
    b().GrabPointer(id, true, {420, 430, 520, 530});
    PumpFor(b(), 50);
    probe->MoveTo(1000, 50);
    POINT p = b().PointerPosition();
    // The move aims at (1000, 50) but stops at the edge of {420, 430, 520, 530}. Right is
    // exclusive, so x ends at 519, while y stops at the top, 430.
    EXPECT_EQ(p.x, 519);
    EXPECT_EQ(p.y, 430);
    // While grabbed, presses outside the surface still come to it.
    probe->Button(1, true);
    probe->Button(1, false);
    ASSERT_TRUE(PumpUntil(b(), [&] { return sink.Of(Event::kButton).size() == 2; }));
    EXPECT_EQ(sink.Of(Event::kButton)[0].surface, id);

    b().UngrabPointer();
    probe->MoveTo(1000, 50);
    p = b().PointerPosition();
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, 50);

    // A custom colour cursor: what the server shows is our picture.
    b().WarpPointer(500, 500);
    CairoSurfacePtr img = SolidPicture(16, 16, 0xFF0000);
    CursorSpec spec;
    spec.shape = CursorShape::Custom;
    spec.image = img.get();
    spec.hotX = 3;
    spec.hotY = 5;
    b().SetCursor(spec);
    img.reset();  // the server's cursor keeps its own copy
    XSync(x().display(), False);
    int ev = 0, err = 0;
    ASSERT_TRUE(XFixesQueryExtension(probe->d(), &ev, &err));
    // This returns the cursor shown at the moment, so the pointer has to be over the surface;
    // (500, 500) is inside it.
    ktx11::XFreePtr<XFixesCursorImage> ci(XFixesGetCursorImage(probe->d()));
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->width, 16);
    EXPECT_EQ(ci->xhot, 3);
    EXPECT_EQ(ci->yhot, 5);
    // Xlib hands out the pixels as longs with ARGB in the low 32 bits, hence the mask. The
    // expected value is opaque red.
    EXPECT_EQ(ci->pixels[0] & 0xFFFFFFFFul, 0xFFFF0000ul);

    // Standard shapes replace it.
    CursorSpec beam;
    beam.shape = CursorShape::IBeam;
    b().SetCursor(beam);
    XSync(x().display(), False);
    ci.reset(XFixesGetCursorImage(probe->d()));
    ASSERT_NE(ci, nullptr);
    // The beam's own size is up to the server, so the test only asks that the 16-pixel picture is
    // gone.
    EXPECT_NE(ci->width, 16);
}

TEST_F(X11BackendTest, ScreenSizeAndWorkArea) {
    SIZE s = b().ScreenSize();
    EXPECT_EQ(s.cx, 1920);
    EXPECT_EQ(s.cy, 1080);
    RECT whole = b().WorkArea();
    EXPECT_EQ(whole.right, 1920);
    EXPECT_EQ(whole.bottom, 1080);

    // A panel at the bottom, as a desktop would announce it (desktop 1 current).
    std::vector<long> area = {0, 0, 1920, 1080, 0, 0, 1920, 1040};
    // Xlib takes 32-bit property data as an array of long, even where a long has 64 bits. The
    // eight values are x, y, width and height for two desktops.
    XChangeProperty(probe->d(), probe->root(), probe->A("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(area.data()), 8);
    // Desktops count from 0, so 1 picks the second four values. Their height is 1040; reading the
    // first desktop by mistake would give 1080.
    long current = 1;
    XChangeProperty(probe->d(), probe->root(), probe->A("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&current), 1);
    XSync(probe->d(), False);
    RECT r = b().WorkArea();
    EXPECT_EQ(r.bottom, 1040);
    EXPECT_EQ(r.right, 1920);
    // Root properties outlive the test on the shared server and would shrink the work area for
    // later ones.
    XDeleteProperty(probe->d(), probe->root(), probe->A("_NET_WORKAREA"));
    XDeleteProperty(probe->d(), probe->root(), probe->A("_NET_CURRENT_DESKTOP"));
    XSync(probe->d(), False);
}

}  // namespace
