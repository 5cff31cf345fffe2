#pragma once
#include "BoundedQueue.h"
#include "ffmpeg/FfmpegPtr.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kte {

// Writes encoded packets of one or more streams into a file (AVI, WAV or ASF)
// on its own thread. Producers queue packets (waiting when the queue is
// full) and call EndStream when done; once every stream has ended the writer
// writes the trailer (index, patched headers) and closes the file. A write
// error (disk full, file too large) ends writing: the trailer is still
// attempted so what was written stays playable, OnFailure is told once, and
// further packets are refused.
class MediaWriter {
public:
    MediaWriter() = default;
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    // format: "avi", "wav" or "asf".
    bool Open(const std::string& path, const char* format, std::string& error);
    bool NeedsGlobalHeader() const;
    int AddStream(const AVCodecContext* encoder);  // stream index, -1 on failure
    bool Start(std::string& error);                 // writes the header and starts the thread

    // Copies the packet (timestamps in `timeBase`) into the queue.
    bool Write(int stream, const AVPacket* packet, AVRational timeBase);
    void EndStream(int stream);
    // Waits until the file is closed (ends every stream that has not ended).
    void Finish();

    bool Failed() const { return m_failed; }
    std::string Error() const;
    std::function<void(const std::string&)> OnFailure;

private:
    void Run();
    void Fail(const std::string& reason);

    struct Item {
        PacketPtr packet;
        int stream = -1;
        bool end = false;
    };
    AVFormatContext* m_fmt = nullptr;
    std::string m_path;
    bool m_started = false;
    std::vector<AVRational> m_inputTimeBases;
    BoundedQueue<Item> m_queue{512};
    std::thread m_thread;
    std::atomic<bool> m_failed{false};
    mutable std::mutex m_errorMutex;
    std::string m_error;
    int m_openStreams = 0;
    std::vector<bool> m_ended;
    std::mutex m_endMutex;
};

}  // namespace kte
