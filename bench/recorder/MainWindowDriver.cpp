/*
 * Plays a user at the recorder's main window through synthetic X input and judges the outcome from
 * the screen and the window tree. Launch must succeed first: it finds the window and stores its
 * client origin, which turns the fixed client positions used everywhere else into screen
 * positions. Input goes to whatever lies under the pointer or has the focus, so the window must
 * stay uncovered and where Launch found it. Sending input does not wait for the program to react;
 * steps that need a reaction poll for it with WaitFor.
 */
#include "MainWindowDriver.h"

#include "Subprocess.h"
#include "xutil/X11Handles.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <sys/wait.h>
#include <thread>

namespace benchrecorder {

using Clock = std::chrono::steady_clock;

// The condition is tested before the clock, so one that already holds succeeds even with ms = 0,
// and one that comes true during the last sleep still counts. The wait can overrun by a step plus
// the time the condition itself takes.
bool WaitFor(const std::function<bool()>& cond, int ms, int stepMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return true;
}

// The error handler applies to the whole process, not just this connection; Xlib's default one
// would end the program. Without a display m_d stays null, which Launch reports as failure.
MainWindowDriver::MainWindowDriver(std::string folder) : m_folder(std::move(folder)), m_d(XOpenDisplay(nullptr)) {
    // Windows may vanish between listing and asking about them: ignore such errors.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

MainWindowDriver::~MainWindowDriver() {
    Quit();
    if (m_d) XCloseDisplay(m_d);
}

void MainWindowDriver::Quit(int ms) {
    if (m_pid > 0) testsupport::Terminate(m_pid, ms);
    // Makes a second call harmless, such as the destructor's after an explicit Quit.
    m_pid = -1;
}

// Looks only at direct children of the root, so a window that a window manager has put inside a
// frame is not found. Returns 0 when nothing matches.
Window MainWindowDriver::Titled(const char* title) {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(m_d, DefaultRootWindow(m_d), &root, &parent, &kids, &n)) return 0;
    ktx11::XFreePtr<Window> list(kids);
    for (unsigned i = 0; i < n; ++i) {
        char* raw = nullptr;
        if (!XFetchName(m_d, kids[i], &raw)) continue;
        ktx11::XFreePtr<char> name(raw);
        if (name && std::strcmp(name.get(), title) == 0) return kids[i];
    }
    return 0;
}

bool MainWindowDriver::Shown() {
    XWindowAttributes a;
    return m_win && XGetWindowAttributes(m_d, m_win, &a) && a.map_state == IsViewable;
}

// Mapped at full opacity: a layered window at alpha 255 has no
// _NET_WM_WINDOW_OPACITY (or its full value).
bool MainWindowDriver::Opaque(Window w) {
    // This tests the main window, not w; a caller passing another window checks for itself that it
    // is mapped.
    if (!Shown()) return false;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(m_d, w, XInternAtom(m_d, "_NET_WM_WINDOW_OPACITY", False), 0, 1, False, AnyPropertyType,
                           &type, &format, &n, &after, &raw) != Success)
        return true;
    ktx11::XFreePtr<unsigned char> data(raw);
    if (!data || format != 32 || n != 1) return true;
    // Xlib hands out 32-bit property items as unsigned longs, which may be 64 bits wide, so only
    // the low half is compared. Half-way through a fade the value is near 0x7FFFFFFF, which is not
    // yet opaque.
    return (reinterpret_cast<unsigned long*>(data.get())[0] & 0xFFFFFFFFul) == 0xFFFFFFFFul;
}

// Timer 1 has made the engine and filled the lists: the frame-rate combo
// (client 113, 129, 40 x 14) shows its text.
bool MainWindowDriver::ListsFilled() {
    XImage* img = XGetImage(m_d, DefaultRootWindow(m_d), m_ox + 113, m_oy + 129, 40, 14, AllPlanes, ZPixmap);
    if (!img) return false;
    // The corner pixel serves as background. More than 5 of the 560 pixels must differ from it, so
    // an empty combo does not pass.
    const unsigned long bg = XGetPixel(img, 0, 0);
    int differ = 0;
    for (int j = 0; j < 14; ++j)
        for (int i = 0; i < 40; ++i) differ += XGetPixel(img, i, j) != bg;
    XDestroyImage(img);
    return differ > 5;
}

bool MainWindowDriver::Launch() {
    if (!m_d) return false;
    m_pid = testsupport::Spawn({m_folder + "/orvalo"});
    if (m_pid <= 0) return false;
    // Each poll looks the title up again, so m_win follows the window if it is replaced during
    // start-up. After a failure the process stays in m_pid for Quit or the destructor to end.
    if (!WaitFor([&] { return (m_win = Titled("Orvalo")) != 0 && Shown(); }, 20000, 20)) return false;
    Window child;
    // Must come before ListsFilled, which reads the screen relative to this origin: with the
    // client area at (200, 100) it looks at (313, 229).
    XTranslateCoordinates(m_d, m_win, DefaultRootWindow(m_d), 0, 0, &m_ox, &m_oy, &child);
    return WaitFor([&] { return ListsFilled(); }, 20000, 20) && WaitFor([&] { return Opaque(m_win); }, 5000, 10);
}

void MainWindowDriver::MoveTo(int cx, int cy) {
    // Screen -1 means the one the pointer is on. XSync below returns once the server has handled
    // the motion, not when the program has redrawn.
    XTestFakeMotionEvent(m_d, -1, m_ox + cx, m_oy + cy, CurrentTime);
    XSync(m_d, False);
}

void MainWindowDriver::ClickAt(int cx, int cy) {
    XTestFakeMotionEvent(m_d, -1, m_ox + cx, m_oy + cy, CurrentTime);
    XTestFakeButtonEvent(m_d, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_d, 1, False, CurrentTime);
    XSync(m_d, False);
}

void MainWindowDriver::Tap(unsigned long keysym, bool ctrl) {
    const KeyCode ctrlCode = XKeysymToKeycode(m_d, XK_Control_L);
    const KeyCode code = XKeysymToKeycode(m_d, keysym);
    // Ctrl goes down before the key and up after it, so that the program sees the key as a
    // shortcut; left down, it would alter all later typing.
    if (ctrl) XTestFakeKeyEvent(m_d, ctrlCode, True, CurrentTime);
    XTestFakeKeyEvent(m_d, code, True, CurrentTime);
    XTestFakeKeyEvent(m_d, code, False, CurrentTime);
    if (ctrl) XTestFakeKeyEvent(m_d, ctrlCode, False, CurrentTime);
    XSync(m_d, False);
}

// Types a path or number (letters, digits, "/", ".", "-", "_"), with Shift
// where the key needs it.
void MainWindowDriver::Type(const std::string& text) {
    const KeyCode shift = XKeysymToKeycode(m_d, XK_Shift_L);
    for (char c : text) {
        const KeySym ks = c == '/'   ? XK_slash
                          : c == '.' ? XK_period
                          : c == '-' ? XK_minus
                          : c == '_' ? XK_underscore
                                     : static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(m_d, ks);
        // A key's unshifted symbol tells whether Shift is needed: "A" sits on the key that gives
        // "a" at level 0, so the two differ and Shift is held; for "a" they agree.
        const bool shifted = XkbKeycodeToKeysym(m_d, code, 0, 0) != ks;
        if (shifted) XTestFakeKeyEvent(m_d, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_d, code, True, CurrentTime);
        XTestFakeKeyEvent(m_d, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(m_d, shift, False, CurrentTime);
    }
    XSync(m_d, False);
}

void MainWindowDriver::TypeInto(int cx, int cy, const std::string& text) {
    ClickAt(cx, cy);
    // Select all and delete first, or the new text would be added to what the field already holds.
    Tap(XK_a, true);
    Tap(XK_BackSpace);
    Type(text);
}

void MainWindowDriver::SetOutputFile(const std::string& path) { TypeInto(300, 429, path); }

void MainWindowDriver::ChooseCustomArea(int x, int y, int w, int h) {
    ClickAt(195, 101);  // "Custom Area" enables the four edits
    TypeInto(301, 102, std::to_string(x));
    TypeInto(371, 102, std::to_string(y));
    TypeInto(466, 102, std::to_string(w));
    TypeInto(566, 102, std::to_string(h));
}

void MainWindowDriver::ChooseFullScreen() { ClickAt(70, 101); }

bool MainWindowDriver::ChooseFrameRate(int index) {
    // The combo at (109, 125, 82 x 22); its list right below, entries 22 tall.
    ClickAt(150, 136);
    // The list starts at 125 + 22 = 147, and 11 more reaches the middle of an entry. Index 7 gives
    // 147 + 154 + 11 = 312 below the client origin.
    const int ex = m_ox + 150, ey = m_oy + 147 + index * 22 + 11;
    // The list is the topmost window above the main one under the entry;
    // wait until it has faded in.
    Window list = 0;
    auto listAt = [&] {
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        list = 0;
        if (!XQueryTree(m_d, DefaultRootWindow(m_d), &root, &parent, &kids, &n)) return false;
        ktx11::XFreePtr<Window> owner(kids);
        // Only windows stacked above the main window: below it lie the
        // moving scene and other full-screen windows, never the list.
        for (unsigned i = n; i-- > 0 && !list && kids[i] != m_win;) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_d, kids[i], &a) && a.map_state == IsViewable &&
                ex >= a.x && ex < a.x + a.width && ey >= a.y && ey < a.y + a.height)
                list = kids[i];
        }
        return list != 0;
    };
    // The list is searched for anew on each poll, as it may not be mapped yet right after the
    // click.
    if (!WaitFor([&] { return listAt() && Opaque(list); }, 5000, 10)) return false;
    XTestFakeMotionEvent(m_d, -1, ex, ey, CurrentTime);
    XTestFakeButtonEvent(m_d, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_d, 1, False, CurrentTime);
    XSync(m_d, False);
    // A closed list counts whether it was unmapped or destroyed: asking about a destroyed window
    // fails, and the constructor's handler swallows the error.
    return WaitFor([&] {
        XWindowAttributes a;
        return !XGetWindowAttributes(m_d, list, &a) || a.map_state != IsViewable;
    }, 5000, 10);
}

void MainWindowDriver::ClickStart() { ClickAt(438, 475); }
void MainWindowDriver::ClickStop() { ClickAt(503, 475); }

bool MainWindowDriver::BringBack() {
    const pid_t second = testsupport::Spawn({m_folder + "/orvalo"});
    // Reaps the second process and blocks, with no time limit, until it has exited; only then does
    // the wait for the first one's window begin.
    if (second > 0) waitpid(second, nullptr, 0);
    return WaitFor([&] { return Opaque(m_win); }, 10000, 10);
}

}  // namespace benchrecorder
