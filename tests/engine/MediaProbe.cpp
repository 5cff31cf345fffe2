/*
 * Measures recorded media files for the tests. The file queries run ffprobe or ffmpeg as a child
 * process, capture its output and parse it as text or cut it into raw frames and samples. The exit
 * status is not looked at, so a file that cannot be read shows up as an empty or short result. The
 * remaining helpers work on data already in memory, such as decoded samples and frames.
 */
#include "MediaProbe.h"

#include "Subprocess.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace enginetest {

std::vector<StreamInfo> Probe(const std::string& path) {
    std::string out;
    testsupport::Run({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                      "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames,duration,start_time,sample_rate,channels",
                      "-of", "default=nw=1", path},
                     &out);
    std::vector<StreamInfo> streams;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // The output format omits section markers, so codec_name has to mark the start of a
        // stream. ffprobe prints it ahead of the other requested fields, whatever order they were
        // asked for in.
        if (key == "codec_name") streams.emplace_back();
        if (streams.empty()) continue;
        StreamInfo& s = streams.back();
        if (key == "codec_name") s.codec = value;
        else if (key == "codec_type") s.type = value;
        else if (key == "width") s.width = std::atoi(value.c_str());
        else if (key == "height") s.height = std::atoi(value.c_str());
        else if (key == "r_frame_rate") {
            // atof stops at the slash, so "30000/1001" gives 30000 and then 1001, or 29.97. A rate
            // of "0/0" ends up as 0 instead of a division by zero.
            double num = std::atof(value.c_str());
            auto slash = value.find('/');
            double den = slash == std::string::npos ? 1 : std::atof(value.c_str() + slash + 1);
            s.frameRate = den > 0 ? num / den : 0;
        } else if (key == "nb_read_frames") s.frames = std::atol(value.c_str());
        else if (key == "duration") s.duration = std::atof(value.c_str());
        else if (key == "start_time") s.startTime = std::atof(value.c_str());
        else if (key == "sample_rate") s.sampleRate = std::atoi(value.c_str());
        else if (key == "channels") s.channels = std::atoi(value.c_str());
    }
    return streams;
}

// The pointer refers into the caller's vector and is valid only while that vector lives unchanged;
// null means no such stream.
const StreamInfo* Find(const std::vector<StreamInfo>& streams, const std::string& type) {
    for (const auto& s : streams)
        if (s.type == type) return &s;
    return nullptr;
}

// Times are in the stream's time base, not seconds, and in file order, which can differ from
// display order.
std::vector<int64_t> VideoPacketTimes(const std::string& path) {
    std::string out;
    testsupport::Run(
        {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts", "-of", "csv=p=0", path},
        &out);
    std::vector<int64_t> times;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line != "N/A") times.push_back(std::atoll(line.c_str()));
    return times;
}

std::vector<std::vector<uint8_t>> DecodeGray(const std::string& path, int w, int h) {
    std::string out;
    // Passthrough keeps ffmpeg from duplicating or dropping frames to even out the rate, which
    // would distort frame counts and frozen runs.
    testsupport::Run({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v:0", "-vsync", "passthrough", "-vf",
                      "scale=" + std::to_string(w) + ":" + std::to_string(h), "-pix_fmt", "gray", "-f", "rawvideo", "-"},
                     &out);
    std::vector<std::vector<uint8_t>> frames;
    const size_t size = static_cast<size_t>(w) * h;
    // An incomplete frame at the end is dropped.
    for (size_t off = 0; off + size <= out.size(); off += size)
        frames.emplace_back(reinterpret_cast<const uint8_t*>(out.data()) + off, reinterpret_cast<const uint8_t*>(out.data()) + off + size);
    return frames;
}

std::vector<uint8_t> DecodeFrame(const std::string& path, double seconds, const char* pixFmt) {
    std::string out;
    char ss[32];
    std::snprintf(ss, sizeof ss, "%.3f", seconds);
    testsupport::Run({"ffmpeg", "-v", "error", "-ss", ss, "-i", path, "-map", "0:v:0", "-frames:v", "1", "-pix_fmt", pixFmt, "-f",
                      "rawvideo", "-"},
                     &out);
    return std::vector<uint8_t>(out.begin(), out.end());
}

std::vector<float> DecodeAudio(const std::string& path, int rate) {
    std::string out;
    // The pan filter takes the first channel alone; a mono downmix would blend in the others.
    testsupport::Run({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a:0", "-af", "pan=mono|c0=c0", "-ar", std::to_string(rate), "-f", "f32le", "-"},
                     &out);
    std::vector<float> s(out.size() / sizeof(float));
    std::memcpy(s.data(), out.data(), s.size() * sizeof(float));
    return s;
}

double Rms(const float* s, size_t n) {
    if (n == 0) return 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(n));
}

// Counts upward zero crossings; n of them span n - 1 periods. At 48000 Hz, ten crossings from
// sample 48 to 480 give 9 * 48000 / 432 = 1000 Hz. Fewer than two give 0.
double ToneFrequency(const std::vector<float>& s, int rate) {
    long first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (first < 0) first = static_cast<long>(i);
            last = static_cast<long>(i);
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return static_cast<double>(crossings - 1) * rate / static_cast<double>(last - first);
}

// The result counts frames, not repeats: A A A B gives 3, and 1 means that no neighbouring frames
// are identical.
int LongestFrozenRun(const std::vector<std::vector<uint8_t>>& frames) {
    int longest = frames.empty() ? 0 : 1, run = 1;
    for (size_t i = 1; i < frames.size(); ++i) {
        run = frames[i] == frames[i - 1] ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

}  // namespace enginetest
