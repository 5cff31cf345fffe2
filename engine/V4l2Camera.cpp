/*
 * Finds V4L2 capture devices and streams pictures from one of them. ListDevices offers only
 * formats that Convert can handle. Open negotiates the format, maps and queues the driver's
 * buffers, switches streaming on and prepares a decoder for JPEG formats. The thread begun by
 * Start then takes a filled buffer, has Convert turn it into BGR0 pixels in m_bgr0, gives the
 * buffer back and calls the frame handler. Open must succeed before Start, and the thread must
 * have ended before Close unmaps the buffers.
 */
#include "V4l2Camera.h"

#include "ImageScaler.h"
#include "RecordClock.h"

#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>

namespace kte {

namespace {

// Repeats a call that a signal interrupted, so callers see only real results, with errno still set
// on failure.
int Ioctl(int fd, unsigned long request, void* arg) {
    int r;
    do {
        r = ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r;
}

// The first character sits in the lowest byte. Padding spaces and zero bytes are dropped, so a
// code made of 'Y', '1', '6' and a space reads "Y16".
std::string FourccText(uint32_t f) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((f >> (8 * i)) & 0xFF);
        if (c != ' ' && c != 0) s += c;
    }
    return s;
}

AVPixelFormat ToAvFormat(uint32_t fourcc) {
    switch (fourcc) {
        case V4L2_PIX_FMT_YUYV: return AV_PIX_FMT_YUYV422;
        case V4L2_PIX_FMT_UYVY: return AV_PIX_FMT_UYVY422;
        case V4L2_PIX_FMT_YUV420: return AV_PIX_FMT_YUV420P;
        case V4L2_PIX_FMT_NV12: return AV_PIX_FMT_NV12;
        case V4L2_PIX_FMT_RGB24: return AV_PIX_FMT_RGB24;
        case V4L2_PIX_FMT_BGR24: return AV_PIX_FMT_BGR24;
        case V4L2_PIX_FMT_GREY: return AV_PIX_FMT_GRAY8;
        // NONE means that there is no raw layout to convert from. Supported relies on this and
        // admits the two JPEG formats separately, because they go through the decoder.
        default: return AV_PIX_FMT_NONE;
    }
}

bool Supported(uint32_t fourcc) {
    return fourcc == V4L2_PIX_FMT_MJPEG || fourcc == V4L2_PIX_FMT_JPEG || ToAvFormat(fourcc) != AV_PIX_FMT_NONE;
}

std::vector<double> ListRates(int fd, uint32_t fourcc, int w, int h) {
    std::vector<double> rates;
    v4l2_frmivalenum iv{};
    iv.pixel_format = fourcc;
    iv.width = static_cast<uint32_t>(w);
    iv.height = static_cast<uint32_t>(h);
    for (iv.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &iv) == 0; ++iv.index) {
        if (iv.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            // The driver reports the time per frame, so the rate is the inverse: 1/30 s gives 30,
            // and 1001/30000 s gives 29.97. A zero numerator would divide by zero and is skipped.
            if (iv.discrete.numerator) rates.push_back(static_cast<double>(iv.discrete.denominator) / iv.discrete.numerator);
        } else {
            // Continuous or stepwise: offer the usual rates inside the range.
            double maxRate = iv.stepwise.min.numerator ? static_cast<double>(iv.stepwise.min.denominator) / iv.stepwise.min.numerator : 30;
            // The longest interval gives the lowest rate, which is why the maximum interval feeds
            // the minimum rate.
            double minRate = iv.stepwise.max.numerator ? static_cast<double>(iv.stepwise.max.denominator) / iv.stepwise.max.numerator : 1;
            // The small tolerance keeps a rate that sits exactly on a limit from being lost to
            // rounding. A range of 10 to 30 offers 30, 29.97, 25, 20, 15 and 10.
            for (double r : {60.0, 30.0, 29.97, 25.0, 20.0, 15.0, 10.0, 5.0})
                if (r <= maxRate + 1e-6 && r >= minRate - 1e-6) rates.push_back(r);
            // A range is described by a single entry, so there is nothing further to enumerate.
            break;
        }
    }
    std::sort(rates.begin(), rates.end(), std::greater<double>());
    // Removing duplicates works on neighbours and so needs the sorted list. 30 and 29.97 differ by
    // 0.03 and both stay.
    rates.erase(std::unique(rates.begin(), rates.end(), [](double a, double b) { return std::fabs(a - b) < 0.005; }), rates.end());
    // A driver that reports no intervals still gets one rate, so the list is never empty.
    if (rates.empty()) rates.push_back(30.0);
    return rates;
}

}  // namespace

std::vector<VideoDeviceInfo> V4l2Camera::ListDevices() {
    std::vector<VideoDeviceInfo> devices;
    std::vector<std::string> paths;
    if (DIR* dir = opendir("/dev")) {
        while (dirent* e = readdir(dir))
            if (std::strncmp(e->d_name, "video", 5) == 0) paths.push_back(std::string("/dev/") + e->d_name);
        closedir(dir);
    }
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        // Shorter paths come first, which puts /dev/video2 before /dev/video10.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const auto& path : paths) {
        int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // A node that cannot be opened is left out of the list without an error.
        if (fd < 0) continue;
        v4l2_capability cap{};
        if (Ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0) {
            // `capabilities` describes the whole physical device, `device_caps` this node alone.
            // Without the distinction, a node that only carries metadata could pass for a camera.
            uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
            // Streaming is required because Open works with memory-mapped buffers, not with
            // read().
            if ((caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING)) {
                VideoDeviceInfo dev;
                dev.name = reinterpret_cast<const char*>(cap.card);
                dev.path = path;
                v4l2_fmtdesc fd2{};
                fd2.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
                for (fd2.index = 0; Ioctl(fd, VIDIOC_ENUM_FMT, &fd2) == 0; ++fd2.index) {
                    if (!Supported(fd2.pixelformat)) continue;
                    v4l2_frmsizeenum fs{};
                    fs.pixel_format = fd2.pixelformat;
                    std::vector<std::pair<int, int>> sizes;
                    for (fs.index = 0; Ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &fs) == 0; ++fs.index) {
                        if (fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                            sizes.emplace_back(fs.discrete.width, fs.discrete.height);
                        } else {
                            // For a size range, only the common sizes that fit in both directions
                            // are offered.
                            for (auto s : {std::make_pair(1920, 1080), std::make_pair(1280, 720), std::make_pair(640, 480),
                                           std::make_pair(320, 240)})
                                if (s.first >= static_cast<int>(fs.stepwise.min_width) && s.first <= static_cast<int>(fs.stepwise.max_width) &&
                                    s.second >= static_cast<int>(fs.stepwise.min_height) && s.second <= static_cast<int>(fs.stepwise.max_height))
                                    sizes.push_back(s);
                            break;
                        }
                    }
                    for (auto [w, h] : sizes) {
                        VideoFormatInfo f;
                        f.width = w;
                        f.height = h;
                        f.fourcc = fd2.pixelformat;
                        f.name = std::to_string(w) + "x" + std::to_string(h) + " " + FourccText(fd2.pixelformat);
                        f.rates = ListRates(fd, fd2.pixelformat, w, h);
                        dev.formats.push_back(f);
                    }
                }
                // A device whose formats are all unsupported, or that lists no sizes, is not
                // shown.
                if (!dev.formats.empty()) devices.push_back(std::move(dev));
            }
        }
        close(fd);
    }
    return devices;
}

V4l2Camera::V4l2Camera(const VideoDeviceInfo& device, const VideoFormatInfo& format, double fps)
    : m_path(device.path), m_fourcc(format.fourcc), m_width(format.width), m_height(format.height), m_fps(fps) {
    // ListRates puts the highest rate first, so the front entry is the fastest one of the format.
    if (m_fps <= 0) m_fps = format.rates.empty() ? 30.0 : format.rates.front();
}

V4l2Camera::~V4l2Camera() {
    // The thread reads the mapped buffers and uses the decoder, so it has to end before they are
    // released.
    Stop();
    Close();
}

bool V4l2Camera::Open(std::string& error) {
    Close();
    // Non-blocking mode makes taking a buffer in Run fail with EAGAIN instead of waiting when none
    // is filled.
    m_fd = open(m_path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        error = "cannot open " + m_path + ": " + std::strerror(errno);
        return false;
    }
    v4l2_format fmt{};
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.width = static_cast<uint32_t>(m_width);
    fmt.fmt.pix.height = static_cast<uint32_t>(m_height);
    fmt.fmt.pix.pixelformat = m_fourcc;
    fmt.fmt.pix.field = V4L2_FIELD_ANY;
    if (Ioctl(m_fd, VIDIOC_S_FMT, &fmt) < 0) {
        error = "the device refuses the format";
        Close();
        return false;
    }
    // The driver may adjust the request and writes its choice back into the structure, so size and
    // pixel format are read again and can differ from what the constructor was given.
    m_width = static_cast<int>(fmt.fmt.pix.width) & ~1;
    m_height = static_cast<int>(fmt.fmt.pix.height) & ~1;
    m_fourcc = fmt.fmt.pix.pixelformat;
    v4l2_streamparm parm{};
    parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parm.parm.capture.timeperframe.numerator = 1000;
    // The interval is given in thousandths to keep fractional rates: 29.97 becomes 1000/29970 s.
    parm.parm.capture.timeperframe.denominator = static_cast<uint32_t>(std::lround(m_fps * 1000));
    Ioctl(m_fd, VIDIOC_S_PARM, &parm);  // best effort; frames are timed on arrival anyway

    v4l2_requestbuffers req{};
    req.count = 4;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    // The driver may grant fewer buffers than asked for. With two, one can be filled while the
    // other is being converted.
    if (Ioctl(m_fd, VIDIOC_REQBUFS, &req) < 0 || req.count < 2) {
        error = "the device has no streaming buffers";
        Close();
        return false;
    }
    for (uint32_t i = 0; i < req.count; ++i) {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (Ioctl(m_fd, VIDIOC_QUERYBUF, &buf) < 0) {
            error = "cannot query a buffer";
            Close();
            return false;
        }
        void* p = mmap(nullptr, buf.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, buf.m.offset);
        if (p == MAP_FAILED) {
            error = "cannot map a buffer";
            Close();
            return false;
        }
        // Recorded before queueing, so that Close also unmaps this buffer if the next call fails.
        m_buffers.push_back({p, buf.length});
        if (Ioctl(m_fd, VIDIOC_QBUF, &buf) < 0) {
            error = "cannot queue a buffer";
            Close();
            return false;
        }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // All buffers are queued by now, so the driver has somewhere to write from the first picture
    // on.
    if (Ioctl(m_fd, VIDIOC_STREAMON, &type) < 0) {
        error = "the device does not start streaming";
        Close();
        return false;
    }
    // Set only after the stream runs, because Close uses it to decide whether the stream must be
    // switched off.
    m_streaming = true;
    m_bgr0.assign(static_cast<size_t>(m_width) * m_height * 4 + ImageScaler::kInputPadding, 0);  // the receiver scales it
    // Whether m_decoder exists is what Convert later tests to choose between decoding and reading
    // raw planes.
    if (m_fourcc == V4L2_PIX_FMT_MJPEG || m_fourcc == V4L2_PIX_FMT_JPEG) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
        m_decoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!m_decoder || avcodec_open2(m_decoder.get(), codec, nullptr) < 0) {
            error = "no MJPEG decoder";
            Close();
            return false;
        }
        m_decoded = MakeFrame();
        m_packet = MakePacket();
    } else {
        m_srcFormat = ToAvFormat(m_fourcc);
    }
    return true;
}

// Undoes Open in reverse: stream off, buffers unmapped, descriptor closed. Each step copes with
// state that was not set up, so the error paths of a half-finished Open can call it, and a second
// call finds nothing left to do.
void V4l2Camera::Close() {
    if (m_fd >= 0 && m_streaming) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Ioctl(m_fd, VIDIOC_STREAMOFF, &type);
    }
    m_streaming = false;
    for (auto& b : m_buffers) munmap(b.start, b.length);
    m_buffers.clear();
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_decoder.reset();
    m_sws.reset();
}

// Turns one driver buffer into m_width x m_height BGR0 pixels in m_bgr0. False means only that
// this picture is unusable; Run skips it and carries on.
bool V4l2Camera::Convert(const uint8_t* data, size_t size) {
    const uint8_t* planes[4] = {};
    int strides[4] = {};
    AVPixelFormat fmt = m_srcFormat;
    int w = m_width, h = m_height;
    if (m_decoder) {
        m_packet->data = const_cast<uint8_t*>(data);
        m_packet->size = static_cast<int>(size);
        if (avcodec_send_packet(m_decoder.get(), m_packet.get()) < 0) return false;
        if (avcodec_receive_frame(m_decoder.get(), m_decoded.get()) < 0) return false;
        // The decoder reports the real layout and size of the picture, which may differ from the
        // negotiated ones; the scaler below evens this out.
        fmt = static_cast<AVPixelFormat>(m_decoded->format);
        w = m_decoded->width;
        h = m_decoded->height;
        for (int i = 0; i < 4; ++i) {
            planes[i] = m_decoded->data[i];
            strides[i] = m_decoded->linesize[i];
        }
    } else {
        if (av_image_fill_arrays(const_cast<uint8_t**>(planes), strides, data, fmt, w, h, 1) < 0) return false;
        // A buffer filled only in part is refused before the scaler reads it: YUYV at 640x480
        // needs 614400 bytes.
        if (static_cast<size_t>(av_image_get_buffer_size(fmt, w, h, 1)) > size) return false;
    }
    // The call returns the old context if the parameters still match and otherwise frees it and
    // makes a new one. Ownership is therefore released first, or the old context could be freed
    // twice.
    m_sws.reset(sws_getCachedContext(m_sws.release(), w, h, fmt, m_width, m_height, AV_PIX_FMT_BGR0, SWS_BILINEAR,
                                     nullptr, nullptr, nullptr));
    if (!m_sws) return false;
    uint8_t* dst[4] = {m_bgr0.data()};
    int dstStride[4] = {m_width * 4};
    sws_scale(m_sws.get(), planes, strides, 0, h, dst, dstStride);
    if (m_decoder) av_frame_unref(m_decoded.get());
    return true;
}

void V4l2Camera::Start(FrameHandler onFrame, ErrorHandler onError) {
    // An earlier thread must be gone before its handlers are replaced and m_stop is cleared.
    Stop();
    m_onFrame = std::move(onFrame);
    m_onError = std::move(onError);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void V4l2Camera::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void V4l2Camera::Run() {
    int silentPolls = 0;
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        // The 100 ms limit bounds how long the loop can go without noticing m_stop, and so how
        // long Stop waits on a silent device.
        int r = poll(&p, 1, 100);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            if (m_onError) m_onError("the video device is gone");
            return;
        }
        if (r == 0) {
            if (++silentPolls > 50) {  // five seconds without a picture
                if (m_onError) m_onError("the video device stopped delivering pictures");
                return;
            }
            continue;
        }
        silentPolls = 0;
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (Ioctl(m_fd, VIDIOC_DQBUF, &buf) < 0) {
            // Woken without a filled buffer: not an error, so it polls again.
            if (errno == EAGAIN) continue;
            if (m_onError) m_onError("the video device is gone");
            return;
        }
        // Taken before the conversion, so the time spent decoding does not shift the stamp.
        int64_t t = RecordClock::Now();
        // The index is checked before it is used on m_buffers, and pictures the driver marks as
        // damaged are not converted.
        bool ok = buf.index < m_buffers.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR) &&
                  Convert(static_cast<const uint8_t*>(m_buffers[buf.index].start), buf.bytesused);
        // The buffer goes back even when the picture was unusable, or the driver would run out of
        // buffers. By now the pixels are in m_bgr0, so a slow handler does not keep the buffer
        // from the driver.
        Ioctl(m_fd, VIDIOC_QBUF, &buf);
        if (ok && !m_onFrame(m_bgr0.data(), m_width * 4, m_width, m_height, t)) return;
    }
}

}  // namespace kte
