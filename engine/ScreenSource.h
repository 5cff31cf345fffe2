#pragma once
#include "VideoSource.h"

#include <atomic>
#include <memory>
#include <thread>

typedef struct _XDisplay Display;
namespace ktx11 {
class ShmImage;
}  // namespace ktx11

namespace kte {

// Grabs the X screen (or a rectangle of it) at a fixed rate on its own X
// connection, through MIT-SHM when the server can attach our segment and by
// plain image reads when it cannot (a server in another IPC namespace or on
// another machine refuses it with an X error, which is trapped), optionally
// drawing in the cursor from XFIXES.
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

    // Whether the frames come through shared memory (after Open).
    bool SharedMemory() const;

private:
    void Run();
    void DrawCursor();
    void Close();

    bool m_fullScreen;
    int m_left, m_top, m_right, m_bottom;
    double m_fps;
    bool m_drawCursor;

    Display* m_display = nullptr;  // closed by Close()
    std::unique_ptr<ktx11::ShmImage> m_image;
    bool m_hasXfixes = false;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;

    FrameHandler m_onFrame;
    ErrorHandler m_onError;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace kte
