// The X11 backend under a real (reparenting) window manager, openbox, on a
// private Xvfb: placement as asked, activation, minimising and restoring
// from another client, hiding. Skipped when openbox is not installed.

#include <gtest/gtest.h>

#include "Subprocess.h"
#include "Watchdog.h"
#include "XvfbServer.h"
#include "x11/X11Backend.h"
#include "x11/X11BackendFactory.h"
#include "X11TestUtil.h"

#include <unistd.h>

#include <memory>

using namespace ktwin;
using namespace x11test;

namespace {

// Runs the backend beside a window manager that is started once for the suite; s_wm stays -1 when
// it could not be started, and SetUp then skips the test. Each test has its own backend, which
// reports into `sink`, and a probe that asks the X server directly, so what the backend says and
// what the server holds are checked separately. Requests pass through the window manager and take
// effect later, so tests pump until the probe or the sink shows the result. Absence of news is
// checked after a further fixed span of pumping.
class X11WindowManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_xvfb = new testsupport::XvfbServer();
        if (access("/usr/bin/openbox", X_OK) != 0) return;
        s_wm = testsupport::Spawn({"openbox", "--sm-disable"});
        // Ready once it manages a window: it has given it WM_STATE.
        Probe().WindowManagerReady();
    }
    static void TearDownTestSuite() {
        testsupport::Terminate(s_wm);
        s_wm = -1;
        delete s_xvfb;
        s_xvfb = nullptr;
    }
    void SetUp() override {
        if (s_wm < 0) GTEST_SKIP() << "openbox is not installed";
        ASSERT_TRUE(s_xvfb->ok());
        probe = std::make_unique<Probe>();
        // A window manager following EWMH sets this property on the root window, so a non-empty
        // value shows that one is running.
        ASSERT_FALSE(probe->Longs(probe->root(), "_NET_SUPPORTING_WM_CHECK").empty());
        m_backend = CreateX11Backend();
        m_backend->SetSink(&sink);
    }

    Backend& b() { return *m_backend; }
    X11Backend& x() { return static_cast<X11Backend&>(*m_backend); }

    NativeId Surface(const RECT& r, const std::wstring& title) {
        SurfaceParams p;
        p.rect = r;
        p.title = title;
        return b().CreateSurface(p);
    }
    bool Focused(NativeId id) {
        // Only the newest focus event counts: once `other` has gained the focus, Focused(id) is
        // false until a later gain for `id` is recorded.
        auto f = sink.Of(Event::kFocus);
        return !f.empty() && f.back().surface == id && f.back().pressed;
    }

    static testsupport::XvfbServer* s_xvfb;
    static pid_t s_wm;
    // Declared before m_backend and so destroyed after it; the backend is given a pointer to this
    // sink.
    RecordingSink sink;
    std::unique_ptr<Probe> probe;
    testsupport::Watchdog watchdog{60, "window manager test"};

private:
    std::unique_ptr<Backend> m_backend;
};
testsupport::XvfbServer* X11WindowManagerTest::s_xvfb = nullptr;
pid_t X11WindowManagerTest::s_wm = -1;

TEST_F(X11WindowManagerTest, PlacedAsAskedActivatedAndMovedWithoutEchoes) {
    NativeId id = Surface({130, 140, 430, 340}, L"managed");
    b().Show(id, true);
    Window w = x().XWindowOf(id);
    ASSERT_TRUE(PumpUntil(b(), [&] { return probe->Viewable(w) && Focused(id); }));
    auto g = probe->Geometry(w);
    EXPECT_EQ(g.left, 130);
    EXPECT_EQ(g.top, 140);
    EXPECT_EQ(g.right, 430);
    EXPECT_EQ(g.bottom, 340);

    b().SetGeometry(id, {200, 210, 400, 310});
    EXPECT_TRUE(PumpUntil(b(), [&] { return probe->Geometry(w).left == 200; }));
    PumpFor(b(), 100);  // a span in which no configure or state news may come
    g = probe->Geometry(w);
    EXPECT_EQ(g.left, 200);
    EXPECT_EQ(g.top, 210);
    EXPECT_EQ(g.right, 400);
    // Events have not been cleared since SetUp, so this covers the first placement as well as the
    // move.
    EXPECT_TRUE(sink.Of(Event::kConfigure).empty());
    EXPECT_TRUE(sink.Of(Event::kState).empty());

    // A second surface takes the focus; activating the first brings it back.
    NativeId other = Surface({600, 100, 700, 200}, L"second");
    b().Show(other, true);
    ASSERT_TRUE(PumpUntil(b(), [&] { return Focused(other); }));
    b().Activate(id);
    ASSERT_TRUE(PumpUntil(b(), [&] { return Focused(id); }));
}

TEST_F(X11WindowManagerTest, MinimisedThenRestoredByAnotherClient) {
    NativeId id = Surface({100, 100, 300, 200}, L"Restore Me");
    b().Show(id, true);
    Window w = x().XWindowOf(id);
    ASSERT_TRUE(PumpUntil(b(), [&] { return probe->Viewable(w); }));

    b().Iconify(id);
    ASSERT_TRUE(PumpUntil(b(), [&] { return !probe->Viewable(w); }));
    PumpFor(b(), 100);
    EXPECT_TRUE(sink.Of(Event::kState).empty());  // asked for: no news

    // A second backend with no sink plays the other client. Only b() is pumped below, so the
    // restore must work without `other` being pumped.
    auto other = CreateX11Backend();
    NativeId found = other->FindWindowByTitle(L"Restore Me");
    ASSERT_EQ(found, static_cast<NativeId>(w));
    ASSERT_TRUE(other->RestoreAndActivate(found));
    ASSERT_TRUE(PumpUntil(b(), [&] { return !sink.Of(Event::kState).empty() && Focused(id); }));
    EXPECT_EQ(sink.Of(Event::kState).back().state, WindowState::Normal);
    EXPECT_TRUE(probe->Viewable(w));

    // Hidden (withdrawn) windows are restored the same way.
    sink.events.clear();
    b().Hide(id);
    ASSERT_TRUE(PumpUntil(b(), [&] { return !probe->Viewable(w); }));
    PumpFor(b(), 100);
    EXPECT_TRUE(sink.Of(Event::kState).empty());
    ASSERT_TRUE(other->RestoreAndActivate(found));
    ASSERT_TRUE(PumpUntil(b(), [&] { return !sink.Of(Event::kState).empty(); }));
    EXPECT_EQ(sink.Of(Event::kState).back().state, WindowState::Normal);
}

}  // namespace
