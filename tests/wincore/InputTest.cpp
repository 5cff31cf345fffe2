// Mouse and keyboard routing: tracking, capture, double-clicks, keys,
// wheel, cursors, confinement and the caption move loop.
#include "WinCoreFixture.h"
#include "Watchdog.h"

using namespace wintest;
using V = std::vector<std::string>;
using ktwin::MouseButton;

namespace {

// Injects pointer and keyboard input through mem and checks which window gets the resulting
// messages, in what order and with which coordinates. A test makes its windows, calls Clear to
// drop the creation messages, injects input, and runs Pump before reading the records with Take or
// TakeRecs. Handlers installed with On react while messages are being delivered: they arm leave
// tracking, take the capture or start a caption drag, and return nullopt where they only add such
// a side effect. Coordinates are compared after unpacking them from the recorded lParam.
std::optional<LRESULT> TrackOnMove(HWND h, UINT m, WPARAM, LPARAM) {
    if (m == WM_MOUSEMOVE) {
        TRACKMOUSEEVENT t;
        t.dwFlags = TME_LEAVE;
        t.hwndTrack = h;
        // Tracking is one-shot: the leave message uses up the request. Asking again on every move
        // is what makes a second visit to the window end in a leave too.
        TrackMouseEvent(&t);
    }
    return std::nullopt;
}

// The macros read each 16-bit half as signed, so points left of or above a capturing window stay
// negative. The value is client-relative for button and move messages, but screen-relative for the
// wheel.
POINT ClientPoint(const Rec& r) { return POINT{GET_X_LPARAM(r.l), GET_Y_LPARAM(r.l)}; }

}  // namespace

TEST_F(WinCoreTest, MouseLeaveComesOnceAndMovingOntoAChildCountsAsLeaving) {
    HWND p = Make("p", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    Make("c", WS_CHILD | WS_VISIBLE, 50, 50, 50, 50, p);
    On(p, TrackOnMove);
    Pump();
    Clear();
    // The child covers 150 to 200 on both screen axes, so the first two points hit only the parent
    // and the last two hit the child.
    for (POINT pt : {POINT{110, 110}, POINT{120, 130}, POINT{160, 160}, POINT{170, 170}}) {
        mem->MovePointer(pt.x, pt.y);
        Pump();
    }
    auto recs = TakeRecs();
    std::vector<Rec> moves;
    V seq;
    for (auto& r : recs)
        if (r.msg == WM_MOUSEMOVE || r.msg == WM_MOUSELEAVE) {
            seq.push_back(std::string(r.hwnd == p ? "p:" : "c:") + MsgName(r.msg));
            moves.push_back(r);
        }
    // The parent's leave arrives before the child's first move. The child has no handler that asks
    // for tracking, so it gets no leave later when the pointer returns to the parent.
    EXPECT_EQ(seq, (V{"p:WM_MOUSEMOVE", "p:WM_MOUSEMOVE", "p:WM_MOUSELEAVE", "c:WM_MOUSEMOVE", "c:WM_MOUSEMOVE"}));
    // Screen (120,130) minus the parent's origin (100,100).
    EXPECT_EQ(ClientPoint(moves[1]), (POINT{20, 30}));
    // The child's screen origin is 100 + 50 = 150, so 170 becomes 20.
    EXPECT_EQ(ClientPoint(moves[4]), (POINT{20, 20}));  // the child's own client coordinates

    // Back on the parent, tracked again; then off every window of ours:
    // the leave is there for the very same pump, though the move itself
    // gives no message.
    mem->MovePointer(110, 110);
    Pump();
    mem->MovePointer(10, 10);
    Pump();
    EXPECT_EQ(Take({WM_MOUSEMOVE, WM_MOUSELEAVE}), (V{"p:WM_MOUSEMOVE", "p:WM_MOUSELEAVE"}));
    mem->MovePointer(20, 20);
    Pump();
    // The earlier leave ended the tracking, so moving on outside the windows reports nothing more.
    EXPECT_EQ(Take({WM_MOUSEMOVE, WM_MOUSELEAVE}), V{});
}

TEST_F(WinCoreTest, CapturedMouseMessagesGoToTheCaptorInItsCoordinates) {
    HWND a = Make("a", WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    HWND b = Make("b", WS_POPUP | WS_VISIBLE, 300, 100, 100, 100);
    // Capture is taken while the press is being handled, so the press must be pumped before the
    // pointer moves away.
    On(a, [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) SetCapture(h);
        if (m == WM_LBUTTONUP) ReleaseCapture();
        return std::nullopt;
    });
    mem->MovePointer(150, 150);
    Pump();
    Clear();
    mem->Press();
    Pump();
    EXPECT_EQ(GetCapture(), a);
    mem->MovePointer(350, 150);  // over b
    Pump();
    mem->MovePointer(50, 60);    // over nothing
    Pump();
    mem->Release();
    Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    mem->MovePointer(360, 150);
    Pump();
    auto recs = TakeRecs();
    V seq;
    std::vector<POINT> pts;
    for (auto& r : recs) {
        if (r.msg != WM_MOUSEMOVE && r.msg != WM_LBUTTONDOWN && r.msg != WM_LBUTTONUP && r.msg != WM_CAPTURECHANGED)
            continue;
        seq.push_back(std::string(r.hwnd == a ? "a:" : r.hwnd == b ? "b:" : "?:") + MsgName(r.msg));
        pts.push_back(ClientPoint(r));
    }
    // The release is recorded before the handler calls ReleaseCapture, which is why
    // WM_CAPTURECHANGED follows it. Only the move after that reaches b.
    EXPECT_EQ(seq, (V{"a:WM_LBUTTONDOWN", "a:WM_MOUSEMOVE", "a:WM_MOUSEMOVE", "a:WM_LBUTTONUP", "a:WM_CAPTURECHANGED",
                      "b:WM_MOUSEMOVE"}));
    // The fixed indexes below rely on this count, so a mismatch has to stop the test.
    ASSERT_EQ(pts.size(), 6u);
    // Relative to a's origin (100,100): 350 - 100 = 250 and 150 - 100 = 50. The next point,
    // (50,60), gives (-50,-40), and the release repeats it because the pointer did not move.
    EXPECT_EQ(pts[1], (POINT{250, 50}));
    EXPECT_EQ(pts[2], (POINT{-50, -40}));
    EXPECT_EQ(pts[3], (POINT{-50, -40}));
}

TEST_F(WinCoreTest, DoubleClickOnlyForDblClkClassesWithinTimeAndDistance) {
    struct Case {
        const wchar_t* cls;
        uint32_t gapMs;
        int dx;
        bool dbl;
    } cases[] = {
        {L"RecDbl", 200, 0, true},
        {L"RecDbl", 490, 2, true},
        {L"Rec", 200, 0, false},     // class without CS_DBLCLKS
        {L"RecDbl", 600, 0, false},  // too slow
        {L"RecDbl", 200, 5, false},  // too far
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gapMs << " dx " << c.dx << " dbl " << c.dbl);
        HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, c.cls);
        Pump();
        Clear();
        mem->Click(50, 50);
        Pump();
        mem->AdvanceClock(c.gapMs);
        mem->Click(50 + c.dx, 50);
        Pump();
        EXPECT_EQ(Take({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
                  (V{"w:WM_LBUTTONDOWN", c.dbl ? "w:WM_LBUTTONDBLCLK" : "w:WM_LBUTTONDOWN"}));
        // The clock is not advanced between cases, so the last case's first click follows an
        // unpaired click at the same spot. A new window for each case keeps such clicks from
        // pairing.
        DestroyWindow(w);
    }
    // A third quick press starts over.
    Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, L"RecDbl");
    Pump();
    Clear();
    // The second press completes a pair and uses it up, so the third counts as a first press
    // again.
    for (int i = 0; i < 3; ++i) mem->Click(50, 50);
    Pump();
    EXPECT_EQ(Take({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), (V{"w:WM_LBUTTONDOWN", "w:WM_LBUTTONDBLCLK", "w:WM_LBUTTONDOWN"}));
}

TEST_F(WinCoreTest, KeysGoToTheFocusAndTheWheelToThePointedWindow) {
    HWND p = Make("p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND c = Make("c", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, p);
    SetFocus(c);
    Pump();
    Clear();
    mem->KeyDown(VK_SHIFT);
    mem->Type('A', L"A");
    mem->KeyUp(VK_SHIFT);
    bool shiftSeen = false;
    // Shift's release is already queued when Pump starts. The key state must follow the messages
    // as they are handled, not the latest injected input, for Shift to read as held here.
    On(c, [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KEYDOWN && GetKeyState(VK_SHIFT) < 0) shiftSeen = true;
        return std::nullopt;
    });
    Pump();
    auto recs = TakeRecs();
    V seq;
    for (auto& r : recs)
        if (r.msg == WM_KEYDOWN || r.msg == WM_KEYUP || r.msg == WM_CHAR)
            seq.push_back(std::string(r.hwnd == c ? "c:" : "p:") + MsgName(r.msg) + ":" + std::to_string(r.w));
    // 16 is VK_SHIFT, and 65 is both the key code and the character A. The character comes right
    // after its key-down, ahead of the key-up that was already waiting.
    EXPECT_EQ(seq, (V{"c:WM_KEYDOWN:16", "c:WM_KEYDOWN:65", "c:WM_CHAR:65", "c:WM_KEYUP:65", "c:WM_KEYUP:16"}));
    EXPECT_TRUE(shiftSeen);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    // The wheel goes to the window under the pointer; unanswered, it climbs to the parent.
    mem->MovePointer(30, 30);
    mem->Wheel(-120);
    Pump();
    recs = TakeRecs();
    std::vector<Rec> wheels;
    for (auto& r : recs)
        if (r.msg == WM_MOUSEWHEEL) wheels.push_back(r);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].hwnd, c);
    EXPECT_EQ(wheels[1].hwnd, p);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].w), -120);
    // In the child's client coordinates this point would be (20,20), since the child starts at
    // (10,10).
    EXPECT_EQ(ClientPoint(wheels[0]), (POINT{30, 30}));  // screen coordinates
}

TEST_F(WinCoreTest, CursorShapeFollowsSetCursorAndClipCursorConfines) {
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    Make("c", WS_CHILD | WS_VISIBLE, 100, 100, 50, 50, w);
    HCURSOR cross = LoadCursorW(nullptr, IDC_CROSS);
    // The parent answers WM_SETCURSOR for its children too (a child asks it first).
    On(w, [cross](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Answering TRUE ends the processing, so the child under the pointer does not set its own
        // class cursor afterwards.
        if (m == WM_SETCURSOR) {
            SetCursor(cross);
            return TRUE;
        }
        return std::nullopt;
    });
    mem->MovePointer(120, 120);
    Pump();
    EXPECT_EQ(mem->cursorShape(), ktwin::CursorShape::Cross);
    On(w, nullptr);
    mem->MovePointer(20, 20);
    Pump();
    EXPECT_EQ(mem->cursorShape(), ktwin::CursorShape::Arrow);  // the class cursor

    RECT clip{10, 10, 110, 110};
    ClipCursor(&clip);
    mem->MovePointer(500, 5);
    POINT p;
    GetCursorPos(&p);
    // The right and bottom edges are exclusive: x 500 is held at 110 - 1 = 109, and y 5 is raised
    // to the top edge, 10.
    EXPECT_EQ(p, (POINT{109, 10}));
    ClipCursor(nullptr);
    mem->MovePointer(500, 5);
    GetCursorPos(&p);
    EXPECT_EQ(p, (POINT{500, 5}));
}

namespace {
// A timer callback gets no user data, so the script reaches the backend and its step counter
// through globals. The test sets both before starting the timer.
ktwin::MemoryBackend* g_mem;
int g_step;
// Plays one step per timer tick while the move loop is running inside Pump: two moves, then the
// release. A later tick stops the timer.
void MoveScript(HWND, UINT, UINT_PTR id, DWORD) {
    switch (g_step++) {
    case 0: g_mem->MovePointer(170, 140); break;
    case 1: g_mem->MovePointer(200, 180); break;
    case 2: g_mem->Release(); break;
    default: KillTimer(nullptr, id);
    }
}
}  // namespace

TEST_F(WinCoreTest, CaptionDragMovesTheWindowUntilRelease) {
    // A move loop that missed the release would keep Pump from returning, so the guard is set up
    // before the loop can start.
    testsupport::Watchdog dog(20, "move loop");
    HWND w = Make("w", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100);
    On(w, [](HWND h, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_LBUTTONDOWN) PostMessageW(h, WM_NCLBUTTONDOWN, HTCAPTION, l);
        return std::nullopt;
    });
    g_mem = mem;
    g_step = 0;
    // The timer has to be running before the press, because the test gets no control back until
    // the loop ends.
    UINT_PTR t = SetTimer(nullptr, 0, 10, MoveScript);
    mem->MovePointer(150, 120);
    mem->Press();
    Pump();  // runs the move loop to its end
    KillTimer(nullptr, t);
    RECT r;
    GetWindowRect(w, &r);
    // The pointer went from (150,120) to (200,180), so the origin moves by (50,60) to (150,160).
    // The size stays 200 by 100.
    EXPECT_EQ(r, (RECT{150, 160, 350, 260}));
    EXPECT_EQ(GetCapture(), nullptr);
}
