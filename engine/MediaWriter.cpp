/*
 * Moves encoded packets from producer threads through a bounded queue to one thread that does the
 * muxing and closes the file. The order is Open, AddStream for each encoder, Start, then Write and
 * EndStream, with Finish to wait for the end. The writer thread counts end marks, so it reaches
 * the trailer once each stream has sent its own.
 */
#include "MediaWriter.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace kte {

MediaWriter::~MediaWriter() {
    Finish();
    // After a started run the thread has already closed pb, so this closes it only when Start
    // never succeeded.
    if (m_fmt) {
        if (m_fmt->pb) avio_closep(&m_fmt->pb);
        avformat_free_context(m_fmt);
    }
    // A file we created but never started holds nothing worth keeping.
    if (!m_started && !m_path.empty()) std::remove(m_path.c_str());
}

bool MediaWriter::Open(const std::string& path, const char* format, std::string& error) {
    int r = avformat_alloc_output_context2(&m_fmt, nullptr, format, path.c_str());
    if (r < 0 || !m_fmt) {
        error = "cannot create the " + std::string(format) + " writer";
        return false;
    }
    r = avio_open(&m_fmt->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) {
        error = "cannot create " + path + ": " + AvError(r);
        return false;
    }
    // Set only once the file is open, so the destructor never removes a path that could not be
    // opened.
    m_path = path;
    return true;
}

bool MediaWriter::NeedsGlobalHeader() const { return m_fmt && (m_fmt->oformat->flags & AVFMT_GLOBALHEADER); }

int MediaWriter::AddStream(const AVCodecContext* encoder) {
    AVStream* st = avformat_new_stream(m_fmt, nullptr);
    if (!st) return -1;
    if (avcodec_parameters_from_context(st->codecpar, encoder) < 0) return -1;
    // Only a hint: writing the header may change the stream's time base, which is why Write
    // rescales to the stream's value.
    st->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        st->avg_frame_rate = encoder->framerate;
        st->r_frame_rate = encoder->framerate;
    }
    m_inputTimeBases.push_back(encoder->time_base);
    m_ended.push_back(false);
    ++m_openStreams;
    return st->index;
}

bool MediaWriter::Start(std::string& error) {
    int r = avformat_write_header(m_fmt, nullptr);
    if (r < 0) {
        error = "cannot write the file header: " + AvError(r);
        return false;
    }
    m_started = true;
    m_thread = std::thread([this] { Run(); });
    return true;
}

bool MediaWriter::Write(int stream, const AVPacket* packet, AVRational timeBase) {
    if (m_failed) return false;
    Item item;
    item.packet = MakePacket();
    // The new reference has its own timestamps, so rescaling leaves the caller's packet unchanged.
    // For example, pts 30 in 1/30 becomes 1000 in 1/1000.
    if (av_packet_ref(item.packet.get(), packet) < 0) return false;
    item.stream = stream;
    av_packet_rescale_ts(item.packet.get(), timeBase, m_fmt->streams[stream]->time_base);
    item.packet->stream_index = stream;
    return m_queue.Push(std::move(item));
}

void MediaWriter::EndStream(int stream) {
    {
        std::lock_guard<std::mutex> lock(m_endMutex);
        // A second end mark for one stream would be counted as another stream's end and finish the
        // file too early.
        if (stream < 0 || stream >= static_cast<int>(m_ended.size()) || m_ended[static_cast<size_t>(stream)]) return;
        m_ended[static_cast<size_t>(stream)] = true;
    }
    Item item;
    item.stream = stream;
    item.end = true;
    if (!m_queue.Push(std::move(item))) {
        // Closed after a failure: the thread is finishing anyway.
    }
}

void MediaWriter::Finish() {
    // Makes repeated calls harmless, including the destructor's. Must not run on the writer
    // thread, for instance from OnFailure, since a thread cannot join itself.
    if (!m_thread.joinable()) return;
    for (int i = 0; i < static_cast<int>(m_ended.size()); ++i) EndStream(i);
    m_thread.join();
}

std::string MediaWriter::Error() const {
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_error;
}

void MediaWriter::Fail(const std::string& reason) {
    {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        if (m_failed) return;
        m_error = reason;
        m_failed = true;
    }
    // Called on the writer thread after the lock is released, so the handler can call Error().
    if (OnFailure) OnFailure(reason);
}

void MediaWriter::Run() {
    // A file that outgrows RLIMIT_FSIZE must give EFBIG here, not kill the process.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    int open = m_openStreams;
    while (open > 0) {
        auto item = m_queue.Pop(std::chrono::milliseconds(500));
        if (!item) {
            if (m_queue.ClosedAndEmpty()) break;
            continue;
        }
        if (item->end) {
            --open;
            continue;
        }
        if (m_failed) continue;  // keep draining so producers never block
        int r = av_interleaved_write_frame(m_fmt, item->packet.get());
        // Buffered output can fail without the muxer returning it, so the I/O context's own error
        // is checked too.
        if (r >= 0 && m_fmt->pb && m_fmt->pb->error < 0) r = m_fmt->pb->error;
        if (r < 0) Fail("writing the file failed: " + AvError(r));
    }
    // Write the trailer even after a failure: the index and patched headers
    // make what was written playable, and a failed trailer loses nothing more.
    if (m_fmt->pb) m_fmt->pb->error = 0;
    // Also writes out packets the muxer still holds back for interleaving.
    int r = av_write_trailer(m_fmt);
    if (r < 0 && !m_failed) Fail("finishing the file failed: " + AvError(r));
    avio_closep(&m_fmt->pb);
    m_queue.Close();
}

}  // namespace kte
