#pragma once
#include "VideoSource.h"

#include <atomic>
#include <thread>

typedef struct _XDisplay Display;
struct _XImage;

namespace kte {

// Grabs the X screen (or a rectangle of it) through MIT-SHM at a fixed rate
// on its own X connection, optionally drawing in the cursor from XFIXES.
class ScreenSource : public VideoSource {
public:
    // fullScreen: the primary monitor (RandR), else the whole X screen.
    // Otherwise the rectangle [left, right) x [top, bottom), clipped to the
    // screen; width and height are rounded down to even numbers.
    ScreenSource(bool fullScreen, int left, int top, int right, int bottom, double fps, bool drawCursor);
    ~ScreenSource() override;

    bool Open(std::string& error) override;
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    double FrameRate() const override { return m_fps; }
    void Start(FrameHandler onFrame, ErrorHandler onError) override;
    void Stop() override;

    // The primary monitor's rectangle on `display` (RandR), else the screen's.
    static void PrimaryMonitor(Display* display, int& x, int& y, int& width, int& height);

private:
    void Run();
    void DrawCursor();
    void Close();

    bool m_fullScreen;
    int m_left, m_top, m_right, m_bottom;
    double m_fps;
    bool m_drawCursor;

    Display* m_display = nullptr;
    _XImage* m_image = nullptr;
    struct Shm;
    Shm* m_shm = nullptr;
    bool m_hasXfixes = false;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;

    FrameHandler m_onFrame;
    ErrorHandler m_onError;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace kte
