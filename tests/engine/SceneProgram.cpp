// engine_scene: covers the X screen with a known picture for the engine
// tests: four coloured quadrants (red, green / blue, grey) and a dark band at
// y 900..1000 in which a white 100 x 100 block moves 1000 px per second, and
// below it a full-width strip (y 1000..1020) whose grey level changes every
// 4 ms, so every captured frame that includes it differs. Prints "ready" once the picture is up; runs
// until killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <thread>

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    int screen = DefaultScreen(d);
    const int w = DisplayWidth(d, screen), h = DisplayHeight(d, screen);
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = BlackPixel(d, screen);
    Window win = XCreateWindow(d, RootWindow(d, screen), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(d, win);
    GC gc = XCreateGC(d, win, 0, nullptr);
    auto fill = [&](unsigned long rgb, int x, int y, int fw, int fh) {
        XSetForeground(d, gc, rgb);
        XFillRectangle(d, win, gc, x, y, static_cast<unsigned>(fw), static_cast<unsigned>(fh));
    };
    auto background = [&] {
        fill(0xC81E1E, 0, 0, w / 2, h / 2);
        fill(0x1EC81E, w / 2, 0, w - w / 2, h / 2);
        fill(0x1E1EC8, 0, h / 2, w / 2, h - h / 2);
        fill(0x808080, w / 2, h / 2, w - w / 2, h - h / 2);
        fill(0x141414, 0, 900, w, 100);
    };
    background();
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    int oldX = 0;
    for (;;) {
        long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        int x = static_cast<int>(ms % (w - 100));
        fill(0x141414, oldX, 900, 100, 100);
        fill(0xFFFFFF, x, 900, 100, 100);
        const unsigned long level = static_cast<unsigned long>(ms / 4 % 256);
        fill(level * 0x010101, 0, 1000, w, 20);
        oldX = x;
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
