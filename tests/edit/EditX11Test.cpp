// The edit window and the clipboard on the X11 backend, under a private
// Xvfb: real (XTest) clicks and drags in an edit, copying to and pasting
// from another X client (xclip), and reading a large clipboard text that
// its owner sends in INCR chunks.

#include <gtest/gtest.h>

#include "Subprocess.h"
#include "TempDir.h"
#include "UiPump.h"
#include "Watchdog.h"
#include "Windows.h"
#include "XvfbServer.h"

#include "XProbe.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

using testsupport::PumpFor;
using testsupport::PumpUntil;

// Uses the two out-pointers, which carry full 32-bit positions, where the packed return value has
// just 16 bits for each.
std::pair<int, int> Sel(HWND edit) {
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

// Holds up to 511 characters and the terminator; a longer text comes back cut.
std::wstring Text(HWND edit) {
    wchar_t buf[512];
    GetWindowTextW(edit, buf, 512);
    return buf;
}

// No font is selected into the fresh DC, so this measures in the system font. That matches the
// edits here, which are never sent a WM_SETFONT.
int TextWidth(const wchar_t* s) {
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE size;
    GetTextExtentPoint32W(dc, s, static_cast<int>(wcslen(s)), &size);  // the system font
    DeleteDC(dc);
    return size.cx;
}

// Extra handling of the host's messages (true = handled).
std::function<bool(HWND, UINT, WPARAM, LPARAM)> g_onHostMessage;

// The hook goes first, and true from it ends the message with 0. It is tested before the call
// because calling an empty std::function throws.
LRESULT HostProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (g_onHostMessage && g_onHostMessage(h, msg, w, l)) return 0;
    return DefWindowProcW(h, msg, w, l);
}

using Probe = testsupport::XProbe;

// Runs `argv` with its output in a pipe while this thread keeps answering
// the window system (the program may be asking us for the clipboard).
bool RunPumping(const std::vector<std::string>& argv, std::string* out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = testsupport::Spawn(argv, fds[1]);
    close(fds[1]);
    // A read from an empty pipe has to return at once. If it blocked, the program could be waiting
    // for our clipboard while we wait for its output, and neither would go on.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    int status = -1;
    auto end = Clock::now() + std::chrono::seconds(10);
    while (pid > 0 && Clock::now() < end) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
        // The program may have written more between the last read and its exit, so the pipe is
        // drained once again after it has been reaped.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
            // Marks the process as reaped: it is not terminated below, and the result then rests
            // on its exit status.
            pid = -1;
            break;
        }
        PumpFor(10);
    }
    close(fds[0]);
    // Reached when the 10 seconds ran out; the return value is false then because pid is still
    // positive.
    if (pid > 0) testsupport::Terminate(pid);
    return pid < 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class EditX11Test : public ::testing::Test {
protected:
    // The X server and the window class are shared by the whole suite, while SetUp makes a new
    // probe, host and edit for each test.
    static void SetUpTestSuite() {
        s_xvfb = new testsupport::XvfbServer();
        WNDCLASSW wc;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = L"EditX11Host";
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        RegisterClassW(&wc);
    }
    static void TearDownTestSuite() {
        delete s_xvfb;
        s_xvfb = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_xvfb->ok());
        probe = std::make_unique<Probe>();
        ASSERT_TRUE(probe->ok());
        // XAfter() and the pointer rows in the tests build on these numbers: the host at 100, the
        // edit 10 further in.
        host = CreateWindowExW(0, L"EditX11Host", L"edit host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 100, nullptr,
                               nullptr, nullptr, nullptr);
        edit = CreateWindowExW(0, L"EDIT", L"hello world", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 300, 20,
                               host, reinterpret_cast<HMENU>(25), nullptr, nullptr);
        SetForegroundWindow(host);
        // Clicks go through the X server, so the host has to be visible there first or they would
        // miss it.
        ASSERT_TRUE(PumpUntil([&] { return probe->Viewable(probe->Titled("edit host")); }));
    }
    void TearDown() override {
        // The hook holds references to the test body's locals, which are gone by now, and
        // DestroyWindow sends messages through HostProc.
        g_onHostMessage = nullptr;
        DestroyWindow(host);
        // Parks the pointer far from where the next test's host opens.
        probe->MoveTo(1900, 1060);
    }
    // Screen x of the boundary after `prefix` in the edit.
    static int XAfter(const wchar_t* prefix) { return 100 + 10 + 1 + TextWidth(prefix); }

    static testsupport::XvfbServer* s_xvfb;
    std::unique_ptr<Probe> probe;
    HWND host = nullptr;
    HWND edit = nullptr;
};
testsupport::XvfbServer* EditX11Test::s_xvfb = nullptr;

}  // namespace

TEST_F(EditX11Test, RealClickPlacesTheCaretAndADragSelects) {
    testsupport::Watchdog dog(60, "edit click");
    probe->MoveTo(XAfter(L"hello "), 120);
    probe->Button(1, true);
    probe->Button(1, false);
    // Input travels through the X server and arrives some time later, so the state is waited for
    // instead of checked once.
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == edit && Sel(edit) == std::pair<int, int>{6, 6}; }))
        << Sel(edit).first << "," << Sel(edit).second;

    probe->MoveTo(XAfter(L"h"), 118);
    probe->Button(1, true);
    // Waits for the press to take effect before moving on, so that the moves count as a drag
    // starting at 1.
    EXPECT_TRUE(PumpUntil([&] { return GetCapture() == edit && Sel(edit) == std::pair<int, int>{1, 1}; }));
    probe->MoveTo(XAfter(L"hel"), 119);
    EXPECT_TRUE(PumpUntil([&] { return Sel(edit) == std::pair<int, int>{1, 3}; }));
    probe->MoveTo(XAfter(L"hello"), 120);
    EXPECT_TRUE(PumpUntil([&] { return Sel(edit) == std::pair<int, int>{1, 5}; }));
    probe->Button(1, false);
    EXPECT_TRUE(PumpUntil([&] { return Sel(edit) == std::pair<int, int>{1, 5} && GetCapture() == nullptr; }))
        << Sel(edit).first << "," << Sel(edit).second;
}

TEST_F(EditX11Test, PressForwardedToANewEditKeepsSelectingWhileTheButtonIsHeld) {
    testsupport::Watchdog dog(60, "edit forwarded press");
    // As a windowless field does: the real press lands on the parent, which
    // lays an edit over the spot and posts the press on to it.
    HWND made = nullptr;
    g_onHostMessage = [&](HWND h, UINT msg, WPARAM, LPARAM l) {
        // Once the edit exists, further presses take the normal way.
        if (msg != WM_LBUTTONDOWN || made) return false;
        made = CreateWindowExW(0, L"EDIT", L"hello world", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 50, 300, 20, h,
                               reinterpret_cast<HMENU>(26), nullptr, nullptr);
        // From the host's client coordinates to those of the new edit at (10, 50): the press at
        // screen row 160 is row 60 in the host and row 10 in the edit.
        LPARAM at = MAKELPARAM(GET_X_LPARAM(l) - 10, GET_Y_LPARAM(l) - 50);
        PostMessageW(made, WM_LBUTTONDOWN, 0, at);
        PostMessageW(made, WM_LBUTTONUP, 0, at);
        PostMessageW(made, WM_LBUTTONDOWN, 0, at);
        return true;
    };
    probe->MoveTo(XAfter(L"hello "), 160);
    probe->Button(1, true);
    // The test for made comes first because GetFocus() may be null too, and two nulls would
    // compare equal.
    ASSERT_TRUE(PumpUntil([&] { return made && GetFocus() == made; }));
    EXPECT_TRUE(PumpUntil([&] { return Sel(made) == std::pair<int, int>{6, 6}; }));
    probe->MoveTo(XAfter(L"hello wor"), 161);
    EXPECT_TRUE(PumpUntil([&] { return Sel(made) == std::pair<int, int>{6, 9}; }))
        << Sel(made).first << "," << Sel(made).second;
    probe->Button(1, false);
    EXPECT_TRUE(PumpUntil([&] { return GetCapture() == nullptr; }));
    // If the drag were still on, this move would turn the selection into {3, 6}.
    probe->MoveTo(XAfter(L"hel"), 161);
    PumpFor(100);  // a span in which the selection may not change
    EXPECT_EQ(Sel(made), (std::pair<int, int>{6, 9}));
}

TEST_F(EditX11Test, CopyAndPasteWithAnotherProgram) {
    testsupport::Watchdog dog(90, "edit clipboard");
    SetWindowTextW(edit, L"Gr\u00fc\u00dfe 123");
    // Any spot inside the edit will do: the click is there for the focus, and Ctrl+A then selects
    // everything.
    probe->MoveTo(XAfter(L"x"), 120);
    probe->Button(1, true);
    probe->Button(1, false);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == edit; }));
    probe->Ctrl(XK_a);
    probe->Ctrl(XK_c);
    ASSERT_TRUE(PumpUntil([&] { return probe->SelectionOwner("CLIPBOARD") != None; }));
    // Kept so that the wait further down can tell xclip's ownership from our own.
    Window ours = probe->SelectionOwner("CLIPBOARD");

    std::string out;
    // The text is in this process, so it has to go on answering the window system while xclip asks
    // for it; a plain blocking run would leave both waiting.
    ASSERT_TRUE(RunPumping({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"}, &out));
    EXPECT_EQ(out, "Gr\xc3\xbc\xc3\x9f" "e 123");

    // The other way: xclip owns the clipboard, Ctrl+V pastes its first line.
    testsupport::TempDir dir;
    std::string file = dir.path() + "/clip.txt";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // xclip opens it.
    std::ofstream(file) << "from xclip \xe2\x9c\x93 42\nsecond line";
    // With -quiet xclip stays in the foreground, so this pid is the process that owns the
    // clipboard and Terminate() ends it.
    pid_t xclip = testsupport::Spawn(
        {"xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i", file});
    ASSERT_GT(xclip, 0);
    // Pasting before the owner has changed would bring back our own text. None is ruled out as
    // well, as the clipboard has no owner then.
    ASSERT_TRUE(PumpUntil([&] {
        const Window owner = probe->SelectionOwner("CLIPBOARD");
        return owner != ours && owner != None;
    }));
    probe->Ctrl(XK_a);
    probe->Ctrl(XK_v);
    EXPECT_TRUE(PumpUntil([&] { return Text(edit) == L"from xclip \u2713 42"; })) << Text(edit).size();
    testsupport::Terminate(xclip);
}

TEST_F(EditX11Test, LargeTextArrivesInIncrementalChunks) {
    testsupport::Watchdog dog(60, "edit INCR");
    // Some 300 kB of text, split at any byte by the chunking.
    std::string utf8;
    // Built alongside the bytes from the same pieces, so the expected text does not depend on the
    // decoding under test.
    std::wstring expected;
    for (int i = 0; utf8.size() < 300000; ++i) {
        utf8 += "line " + std::to_string(i) + " \xc3\xa9\xe2\x82\xac ";
        expected += L"line " + std::to_wstring(i) + L" \u00e9\u20ac ";
    }

    std::atomic<bool> ready{false}, stop{false};
    // The owner needs a thread and an X connection of its own, because GetClipboardData keeps this
    // thread busy until the text has come in.
    std::thread owner([&] {
        Display* d = XOpenDisplay(nullptr);
        Atom clipboard = XInternAtom(d, "CLIPBOARD", False), utf8Atom = XInternAtom(d, "UTF8_STRING", False),
             incr = XInternAtom(d, "INCR", False);
        Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(d, clipboard, w, CurrentTime);
        // The server has to have dealt with the ownership before ready is set, or the main thread
        // could ask for a clipboard nobody owns yet.
        XSync(d, False);
        ready = true;
        Window requestor = None;
        Atom property = None;
        size_t sent = 0;
        bool finished = false;
        while (!stop && !finished) {
            if (!XPending(d)) {
                // Waits at most 20 ms at a time, so that stop is noticed even when no event comes.
                pollfd fd{ConnectionNumber(d), POLLIN, 0};
                poll(&fd, 1, 20);
                continue;
            }
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == SelectionRequest) {
                const XSelectionRequestEvent& r = ev.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                // None means refused, and it stays so for every target but UTF8_STRING.
                reply.xselection.property = None;
                if (r.target == utf8Atom) {
                    requestor = r.requestor;
                    property = r.property;
                    // The requestor deletes the property each time it wants the next piece. Asking
                    // for these events before the property is set makes sure the first deletion is
                    // not missed.
                    XSelectInput(d, requestor, PropertyChangeMask);
                    long size = static_cast<long>(utf8.size());
                    // INCR announces a chunked transfer, with the size as a hint. Xlib takes items
                    // of format 32 as longs, whatever their width, which is why size is a long.
                    XChangeProperty(d, requestor, property, incr, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(&size), 1);
                    reply.xselection.property = property;
                }
                XSendEvent(d, r.requestor, False, NoEventMask, &reply);
                XFlush(d);
            } else if (ev.type == PropertyNotify && ev.xproperty.window == requestor &&
                       ev.xproperty.atom == property && ev.xproperty.state == PropertyDelete) {
                // The first deletion is that of the INCR announcement, and each one after it asks
                // for another chunk. A little over 300000 bytes makes four full chunks, a shorter
                // fifth and then an empty one.
                size_t n = std::min<size_t>(65521, utf8.size() - sent);  // odd size: splits characters
                XChangeProperty(d, requestor, property, utf8Atom, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(utf8.data() + sent), static_cast<int>(n));
                XFlush(d);
                sent += n;
                // The empty chunk is what tells the requestor that the text is complete, so it has
                // to be sent before the loop ends.
                finished = n == 0;
            }
        }
        XDestroyWindow(d, w);
        XCloseDisplay(d);
    });
    while (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    ASSERT_TRUE(OpenClipboard(host));
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    // Copied while the handle is locked and the clipboard open; the memory is the clipboard's, not
    // ours.
    std::wstring got = h ? static_cast<const wchar_t*>(GlobalLock(h)) : L"";
    if (h) GlobalUnlock(h);
    CloseClipboard();
    // Ends the thread even if the transfer never got to its last chunk; without it join() could
    // wait for ever.
    stop = true;
    owner.join();
    EXPECT_EQ(got.size(), expected.size());
    // EXPECT_TRUE instead of EXPECT_EQ, which would print both huge strings on a failure.
    EXPECT_TRUE(got == expected);
}
