#pragma once
#include "DeviceInfo.h"
#include "ffmpeg/FfmpegPtr.h"
#include "VideoSource.h"

#include <atomic>
#include <thread>
#include <vector>

namespace kte {

// A V4L2 video capture device (/dev/videoN), read through memory-mapped
// streaming buffers and converted to BGR0; MJPEG devices are decoded.
class V4l2Camera : public VideoSource {
public:
    // Every capture device with its card name, formats ("640x480 YUYV") and
    // frame rates. None when no /dev/video* exists.
    static std::vector<VideoDeviceInfo> ListDevices();

    V4l2Camera(const VideoDeviceInfo& device, const VideoFormatInfo& format, double fps);
    ~V4l2Camera() override;

    bool Open(std::string& error) override;
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    double FrameRate() const override { return m_fps; }
    void Start(FrameHandler onFrame, ErrorHandler onError) override;
    void Stop() override;

private:
    void Run();
    bool Convert(const uint8_t* data, size_t size);
    void Close();

    std::string m_path;
    uint32_t m_fourcc;
    int m_width, m_height;
    double m_fps;
    int m_fd = -1;
    struct Buffer {
        void* start = nullptr;
        size_t length = 0;
    };
    std::vector<Buffer> m_buffers;
    bool m_streaming = false;

    std::vector<uint8_t> m_bgr0;
    SwsPtr m_sws;
    AVPixelFormat m_srcFormat = AV_PIX_FMT_NONE;
    CodecContextPtr m_decoder;  // MJPEG only
    FramePtr m_decoded;
    PacketPtr m_packet;

    FrameHandler m_onFrame;
    ErrorHandler m_onError;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace kte
