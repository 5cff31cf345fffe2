#pragma once
#include "DeviceInfo.h"
#include "VideoSource.h"

#include <atomic>
#include <thread>
#include <vector>

namespace kte {

// A camera without hardware: eight colour bars over the upper two thirds and
// a white block moving across a dark band in the lower third, at the chosen
// size and rate. Listed only when test devices are asked for.
class TestPatternCamera : public VideoSource {
public:
    static constexpr const char* kDeviceName = "Test Pattern Camera";
    static VideoDeviceInfo Info();
    // The bar colour (0x00RRGGBB) at horizontal position x of a picture of the
    // given width; the bars are white, yellow, cyan, green, magenta, red,
    // blue, black from left to right.
    static uint32_t BarColor(int x, int width);

    TestPatternCamera(int width, int height, double fps);
    ~TestPatternCamera() override;

    bool Open(std::string& error) override;
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    double FrameRate() const override { return m_fps; }
    void Start(FrameHandler onFrame, ErrorHandler onError) override;
    void Stop() override;

private:
    void Run();
    void Draw(int64_t frame);

    int m_width, m_height;
    double m_fps;
    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_barRow;
    FrameHandler m_onFrame;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace kte
