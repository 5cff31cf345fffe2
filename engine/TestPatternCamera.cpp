/*
 * Draws a synthetic moving picture on its own thread and delivers it like a real camera. Open
 * prepares one row of colour bars and the picture buffer, so it must come before Start. For each
 * tick Run sleeps, lets Draw fill the buffer and passes it to the handler, until Stop or a handler
 * that returns false.
 */
#include "TestPatternCamera.h"

#include "ImageScaler.h"
#include "RecordClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kte {

namespace {
constexpr uint32_t kBars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
}

VideoDeviceInfo TestPatternCamera::Info() {
    VideoDeviceInfo info;
    info.name = kDeviceName;
    info.test = true;
    const int sizes[][2] = {{320, 240}, {640, 480}, {1280, 720}};
    for (const auto& s : sizes) {
        VideoFormatInfo f;
        f.width = s[0];
        f.height = s[1];
        f.name = std::to_string(s[0]) + "x" + std::to_string(s[1]) + " RGB32";
        f.rates = {30.0, 25.0, 15.0};
        info.formats.push_back(f);
    }
    return info;
}

uint32_t TestPatternCamera::BarColor(int x, int width) {
    // For width 640, x = 100 gives 800 / 640 = bar 1. The clamp keeps positions left or right of
    // the picture on the outer bars, and a width of zero gives the first bar.
    int bar = std::clamp(width > 0 ? x * 8 / width : 0, 0, 7);
    return kBars[bar];
}

TestPatternCamera::TestPatternCamera(int width, int height, double fps)
    : m_width(std::max(2, width & ~1)), m_height(std::max(2, height & ~1)), m_fps(fps > 0 ? std::min(fps, 120.0) : 30.0) {}

TestPatternCamera::~TestPatternCamera() { Stop(); }

bool TestPatternCamera::Open(std::string&) {
    m_buffer.assign(static_cast<size_t>(m_width) * m_height * 4 + ImageScaler::kInputPadding, 0);  // the receiver scales it
    m_barRow.resize(static_cast<size_t>(m_width) * 4);
    for (int x = 0; x < m_width; ++x) {
        uint32_t c = BarColor(x, m_width);
        // Bytes are stored blue, green, red, filler, the reverse of how the colour constant reads.
        m_barRow[x * 4 + 0] = c & 0xFF;
        m_barRow[x * 4 + 1] = (c >> 8) & 0xFF;
        m_barRow[x * 4 + 2] = (c >> 16) & 0xFF;
        m_barRow[x * 4 + 3] = 0xFF;
    }
    return true;
}

void TestPatternCamera::Start(FrameHandler onFrame, ErrorHandler) {
    Stop();
    m_onFrame = std::move(onFrame);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
}

void TestPatternCamera::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void TestPatternCamera::Draw(int64_t frame) {
    // The whole picture is drawn every time: the receiver may draw over it.
    const int top = m_height * 2 / 3;
    for (int y = 0; y < top; ++y)
        std::memcpy(m_buffer.data() + static_cast<size_t>(y) * m_width * 4, m_barRow.data(), m_barRow.size());
    const int block = std::max(2, m_width / 8);
    const int travel = std::max(1, m_width - block);
    // The position runs over a there-and-back path of 2 * travel. At width 640 the block is 80,
    // travel 560 and the step 10: frame 56 puts the block at the right edge, frame 60 gives 600
    // and so column 1120 - 600 = 520, and frame 112 starts over.
    const int pos = static_cast<int>((frame * std::max(1, m_width / 60)) % (2 * travel));
    const int bx = pos < travel ? pos : 2 * travel - pos;
    for (int y = top; y < m_height; ++y) {
        uint8_t* row = m_buffer.data() + static_cast<size_t>(y) * m_width * 4;
        std::memset(row, 0x40, static_cast<size_t>(m_width) * 4);
        // The block fills the middle half of the lower band: at height 480 the band starts at row
        // 320 and the block covers rows 360 to 439.
        if (y >= top + (m_height - top) / 4 && y < m_height - (m_height - top) / 4)
            std::memset(row + bx * 4, 0xFF, static_cast<size_t>(block) * 4);
    }
}

void TestPatternCamera::Run() {
    const int64_t period = static_cast<int64_t>(std::llround(1e9 / m_fps));
    int64_t next = RecordClock::Now();
    int64_t frame = 0;
    while (!m_stop) {
        SleepUntil(next);
        if (m_stop) break;
        // The motion follows the number of pictures drawn, not the time, so a late tick does not
        // make the block jump.
        Draw(frame++);
        if (!m_onFrame(m_buffer.data(), m_width * 4, m_width, m_height, next)) break;
        next = NextTick(next, period, RecordClock::Now());
    }
}

}  // namespace kte
