#pragma once
#include "VideoSource.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kte {

class PortalScreenCast;

// The screen of a Wayland desktop through the desktop portal's ScreenCast:
// the monitor the portal gives, or a rectangle cut from it, at a fixed rate.
// The compositor sends pictures only when the screen changes; between them
// this source hands on the newest one again, so the file keeps its rate.
class PortalScreenSource : public VideoSource {
public:
    // As ScreenSource: fullScreen is the whole monitor; otherwise the
    // rectangle [left, right) x [top, bottom) in desktop pixels, clipped to
    // the monitor, width and height rounded down to even numbers.
    PortalScreenSource(bool fullScreen, int left, int top, int right, int bottom, double fps, bool drawCursor);
    ~PortalScreenSource() override;

    // Blocks while the portal sets up the session (the desktop may ask the
    // user); fails with the reason when it is declined or unavailable.
    bool Open(std::string& error) override;
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    double FrameRate() const override { return m_fps; }
    void Start(FrameHandler onFrame, ErrorHandler onError) override;
    void Stop() override;

    // How long Open waits for the first picture, in ms.
    static constexpr int kFirstPictureMs = 5000;

    // A part of the monitor's picture, in picture pixels.
    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The part of a pictureW x pictureH picture that shows the desktop
    // rectangle [left, right) x [top, bottom) (the whole picture when
    // fullScreen). The monitor sits at (originX, originY) on the desktop and
    // measures desktopW x desktopH desktop units; on a scaled output the
    // picture has more pixels than that (twice as many each way at scale 2),
    // and the rectangle is scaled to match. Clipped to the picture; width
    // and height rounded down to even numbers (0 when nothing is left).
    static Area PictureArea(bool fullScreen, int left, int top, int right, int bottom, int originX, int originY, int desktopW,
                            int desktopH, int pictureW, int pictureH);
    // Picture pixels per desktop unit: pictureW / desktopW when the two
    // sizes have the same shape (to a pixel), else 1 (unknown, or a monitor
    // that is not the picture's, which would stretch the cut).
    static double PictureScale(int desktopW, int desktopH, int pictureW, int pictureH);
    // The monitor's size in desktop units, in which rectangles are given:
    // the X server's (a Wayland compositor's X server measures its monitors
    // in the compositor's logical units, while the portal's picture has
    // physical pixels). False when there is no X server or it does not show
    // a monitor at the portal's origin.
    static bool DesktopMonitorSize(int originX, int originY, int& width, int& height);

private:
    void Run();

    bool m_fullScreen;
    int m_left, m_top, m_right, m_bottom;
    double m_fps;
    bool m_drawCursor;

    std::shared_ptr<PortalScreenCast> m_cast;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;  // the area in monitor pixels
    std::vector<uint8_t> m_image;                      // the area, BGR0, source thread only, when the handler writes

    FrameHandler m_onFrame;
    ErrorHandler m_onError;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace kte
