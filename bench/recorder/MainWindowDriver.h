#pragma once
// Drives the real recorder's main window for the recorder benchmarks, as a
// user does: XTest clicks at the window's control positions and typed keys.
// Not thread-safe; one driver per program instance. Owns its X connection
// and the program's process (ended on destruction).

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <sys/types.h>

namespace benchrecorder {

// Polls `cond` every `stepMs` until it holds or `ms` have passed.
bool WaitFor(const std::function<bool()>& cond, int ms, int stepMs = 2);

class MainWindowDriver {
public:
    // `folder` is a program folder holding "orvalo".
    explicit MainWindowDriver(std::string folder);
    ~MainWindowDriver();
    MainWindowDriver(const MainWindowDriver&) = delete;
    MainWindowDriver& operator=(const MainWindowDriver&) = delete;

    // Starts the program and waits until its window is up, its lists are
    // filled and its fade-in has ended.
    bool Launch();
    pid_t Pid() const { return m_pid; }

    void SetOutputFile(const std::string& path);
    // "Custom Area" with the given rectangle, or "Full Screen".
    void ChooseCustomArea(int x, int y, int w, int h);
    void ChooseFullScreen();
    // The screen frame-rate combo's entry `index` ("5" .. "30", "30" is 7).
    bool ChooseFrameRate(int index);
    void ClickStart();
    void ClickStop();
    // A second start brings the window back while a screen recording hides it.
    bool BringBack();
    bool Shown();
    // Moves the pointer to a client position without clicking (hover looks).
    void MoveTo(int cx, int cy);
    // The client origin on the screen, known once Launch has succeeded.
    int Left() const { return m_ox; }
    int Top() const { return m_oy; }
    // Ends the program (Terminate, then kill after `ms`).
    void Quit(int ms = 3000);

private:
    void ClickAt(int cx, int cy);
    void Tap(unsigned long keysym, bool ctrl = false);
    void Type(const std::string& text);
    void TypeInto(int cx, int cy, const std::string& text);
    bool Opaque(Window w);
    bool ListsFilled();
    Window Titled(const char* title);

    std::string m_folder;
    Display* m_d;
    pid_t m_pid = -1;
    Window m_win = 0;
    int m_ox = 0, m_oy = 0;
};

}  // namespace benchrecorder
