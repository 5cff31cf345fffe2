/*
 * Runs one capture from opening its sources to closing the file. Start opens sources and output,
 * then starts the clock and lets pictures in. On the source's thread OnVideoFrame turns a
 * picture's time into a frame position, converts the picture and queues it; VideoWorker takes it
 * from there through effects, preview, snapshot and encoder. Stop and Fail do not wind anything
 * down themselves: they wake Control, which ends the threads in a fixed order and finishes the
 * writer last.
 */
#include "CaptureSession.h"

#include "ColorConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kte {

namespace {
constexpr int64_t kNs = 1000000000LL;
}

// ---- PipInsert ------------------------------------------------------------

PipInsert::PipInsert(std::unique_ptr<VideoSource> source, int x, int y, int width, int height)
    : m_source(std::move(source)), m_x(x), m_y(y), m_w(std::max(2, width)), m_h(std::max(2, height)) {}

PipInsert::~PipInsert() { Stop(); }

bool PipInsert::Open(std::string& error) { return m_source->Open(error); }

void PipInsert::Start() {
    m_source->Start(
        [this](uint8_t* data, int stride, int width, int height, int64_t) {
            // Scaled into a buffer of its own without the lock, so DrawInto on the main source's
            // thread only ever waits for the swap. If scaling fails, the previous picture stays.
            std::vector<uint8_t> scaled(static_cast<size_t>(m_w) * m_h * 4);
            const uint8_t* src[4] = {data};
            int srcStride[4] = {stride};
            uint8_t* dst[4] = {scaled.data()};
            int dstStride[4] = {m_w * 4};
            if (m_scaler.Scale(src, srcStride, width, height, AV_PIX_FMT_BGR0, dst, dstStride, m_w, m_h, AV_PIX_FMT_BGR0)) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_image.swap(scaled);
                m_has = true;
            }
            return true;
        },
        [](const std::string&) {});  // a lost insert just stops changing
}

void PipInsert::Stop() { m_source->Stop(); }

void PipInsert::DrawInto(uint8_t* data, int stride, int width, int height) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_has) return;
    // Clips the insert to the picture. With m_x = -10 and m_w = 100 on a wide picture, x0 is 0 and
    // x1 is 90, so each row copies 90 pixels starting at column 10 of the insert.
    const int x0 = std::max(0, m_x), y0 = std::max(0, m_y);
    const int x1 = std::min(width, m_x + m_w), y1 = std::min(height, m_y + m_h);
    if (x1 <= x0 || y1 <= y0) return;
    for (int y = y0; y < y1; ++y)
        std::memcpy(data + static_cast<size_t>(y) * stride + x0 * 4,
                    m_image.data() + (static_cast<size_t>(y - m_y) * m_w + (x0 - m_x)) * 4, static_cast<size_t>(x1 - x0) * 4);
}

// ---- CaptureSession ---------------------------------------------------------

CaptureSession::CaptureSession(EngineShared& shared, SessionPlan plan) : m_shared(shared), m_plan(std::move(plan)) {}

CaptureSession::~CaptureSession() { Stop(); }

std::string CaptureSession::Error() const {
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return m_error;
}

void CaptureSession::Fail(const std::string& reason) {
    {
        std::lock_guard<std::mutex> lock(m_errorMutex);
        if (m_error.empty()) m_error = reason;
    }
    // The stop time is what Control's wait tests for. Taking m_controlMutex before notifying keeps
    // the wake-up from falling between that test and the sleep. Nothing is joined here, because
    // Fail runs on the very threads that Control joins.
    m_clock.Stop(RecordClock::Now());
    std::lock_guard<std::mutex> lock(m_controlMutex);
    m_controlCv.notify_all();
}

bool CaptureSession::OpenOutput(std::string& error) {
    m_writer = std::make_unique<MediaWriter>();
    if (!m_writer->Open(m_plan.path, m_plan.container, error)) return false;
    // Depends on the container, so the writer has to be opened before either encoder.
    const bool global = m_writer->NeedsGlobalHeader();
    if (m_plan.video) {
        m_videoEncoder = std::make_unique<VideoEncoder>();
        if (!m_videoEncoder->Open(m_plan.videoCodec, m_outW, m_outH, m_frameRate, global, error)) return false;
        m_videoStream = m_writer->AddStream(m_videoEncoder->Context());
    }
    if (m_plan.audio && m_plan.record) {
        m_audioEncoder = std::make_unique<AudioEncoder>();
        // Start has already moved this plan into the pipeline, but rate and channels are plain
        // ints, which a move leaves intact.
        if (!m_audioEncoder->Open(m_plan.audioEncoder, m_plan.audio->rate, m_plan.audio->channels, m_plan.audioBitRate, global, error))
            return false;
        m_audioStream = m_writer->AddStream(m_audioEncoder->Context());
    }
    if (m_videoStream < 0 && m_audioStream < 0) {
        error = "nothing to record";
        return false;
    }
    m_writer->OnFailure = [this](const std::string& reason) { Fail(reason); };
    return true;
}

bool CaptureSession::Start(std::string& error) {
    // Open every source first; the clock starts once they are ready.
    if (m_plan.video) {
        if (!m_plan.video->Open(error)) return false;
        m_frameRate = av_d2q(m_plan.fps, 1001000);
        // A rate of zero would put every picture at position 0, so unusable rates become 10 fps.
        if (m_frameRate.num <= 0 || m_frameRate.den <= 0) m_frameRate = AVRational{10, 1};
        m_outW = m_plan.video->Width();
        m_outH = m_plan.video->Height();
        if (m_plan.resize && m_plan.resizeWidth >= 2 && m_plan.resizeHeight >= 2) {
            // Clearing the lowest bit makes the size even, 641 becoming 640, since 4:2:0 formats
            // share one chroma sample among 2x2 pixels.
            m_outW = m_plan.resizeWidth & ~1;
            m_outH = m_plan.resizeHeight & ~1;
        }
        m_workFormat = m_plan.record ? m_plan.videoCodec.pixelFormat : AV_PIX_FMT_YUV420P;
        bool inserts = false;
        for (auto& pip : m_plan.pips) {
            std::string pipError;
            if (!pip->Open(pipError)) pip.reset();  // an insert that cannot open is left out
            inserts = inserts || pip;
        }
        // Inserts are drawn into the source's picture; nothing else changes it.
        m_plan.video->SetHandlerWrites(inserts);
    }
    if (m_plan.audio) {
        AudioPipeline::Plan* ap = m_plan.audio.get();
        ap->record = m_plan.record && ap->record;
        m_audio = std::make_unique<AudioPipeline>(m_shared, m_clock, std::move(*ap), [this](const std::string& r) { Fail(r); });
        if (!m_audio->Open(error)) return false;
    }
    if (m_plan.record && !OpenOutput(error)) return false;
    if (m_audio) {
        // Without recording, both pointers are null and the stream is -1. This must come before
        // the audio thread starts, as that thread uses them.
        m_audio->SetOutput(m_audioEncoder.get(), m_writer.get(), m_audioStream);
        m_audio->Start();
        // An idle source (a sink monitor, for one) can take a second or two to wake up.
        m_audio->WaitPrimed(3000);
    }
    if (m_writer && !m_writer->Start(error)) {
        // The audio thread is already running and Join waits for the clock's stop time, so the
        // clock is started and stopped at once to give it one.
        m_clock.Start(RecordClock::Now());
        m_clock.Stop(RecordClock::Now());
        if (m_audio) m_audio->Join();
        return false;
    }
    // Started before the video sources, so their pictures are timed against a running clock. The
    // worker comes first to have the queue served, and the main source last, after its inserts.
    m_clock.Start(RecordClock::Now());
    if (m_plan.video) {
        m_videoThread = std::thread([this] { VideoWorker(); });
        for (auto& pip : m_plan.pips)
            if (pip) pip->Start();
        m_plan.video->Start([this](uint8_t* d, int s, int w, int h, int64_t t) { return OnVideoFrame(d, s, w, h, t); },
                            [this](const std::string& r) { Fail(r); });
    }
    m_controlThread = std::thread([this] { Control(); });
    return true;
}

// Only the clock changes; the threads keep running and OnVideoFrame discards pictures that fall
// inside the pause.
void CaptureSession::Pause() { m_clock.Pause(RecordClock::Now()); }
void CaptureSession::Resume() { m_clock.Resume(RecordClock::Now()); }

// May be called again, as the destructor does, because a joined thread is no longer joinable. Must
// not be called from onStopped, which runs on the control thread joined here.
void CaptureSession::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_controlMutex);
        m_stopRequested = true;
        m_controlCv.notify_all();
    }
    if (m_controlThread.joinable()) m_controlThread.join();
}

void CaptureSession::Control() {
    {
        std::unique_lock<std::mutex> lock(m_controlMutex);
        m_controlCv.wait(lock, [&] { return m_stopRequested || m_clock.StopTime() != RecordClock::kNever; });
    }
    // After a plain request the clock is still running, and the audio Join below needs a stop time
    // to return.
    m_clock.Stop(RecordClock::Now());
    if (m_plan.video) {
        // The source stops first so that nothing more is queued. Closing the queue still lets the
        // worker drain it, and the join waits until the encoder is flushed. Inserts stop after the
        // main source, whose pictures they are drawn into. The writer finishes once both workers
        // are done with it.
        m_plan.video->Stop();
        m_videoQueue.Close();
        if (m_videoThread.joinable()) m_videoThread.join();
        for (auto& pip : m_plan.pips)
            if (pip) pip->Stop();
    }
    if (m_audio) m_audio->Join();
    if (m_writer) m_writer->Finish();
    m_finished = true;
    std::string error = Error();
    bool requested;
    {
        std::lock_guard<std::mutex> lock(m_controlMutex);
        requested = m_stopRequested;
    }
    // Reports only an end nobody asked for; once Stop was requested, the reason is left to Error()
    // and Stats().
    if (!error.empty() && !requested && m_shared.onStopped) m_shared.onStopped(error);
}

long CaptureSession::ElapsedSeconds() const {
    return static_cast<long>(m_clock.RecordedNow() / kNs);
}

// Each counter is read on its own without a common lock, so figures taken during a capture can be
// a frame or so apart. The capturing flag stays true until the file is finished, not just until
// the stop time.
KtCaptureStats CaptureSession::Stats() const {
    KtCaptureStats s;
    s.capturing = !m_finished;
    s.framesCaptured = m_captured;
    s.framesEncoded = m_encoded;
    s.framesDropped = m_dropped;
    s.framesDue = m_due;
    if (m_plan.video) {
        s.framesSkipped = m_plan.video->Skipped();
        s.framesLate = m_plan.video->LateTicks();
        s.maxLateMs = static_cast<double>(m_plan.video->MaxLateNs()) / 1e6;
    }
    s.framesQueueFull = m_queueFull;
    s.audioSamplesWritten = m_audio ? m_audio->SamplesWritten() : 0;
    s.error = Error();
    return s;
}

// Source thread: decide whether the picture belongs to the recording and at
// which frame position, lay the inserts over it, convert it and queue it.
bool CaptureSession::OnVideoFrame(uint8_t* data, int stride, int width, int height, int64_t t) {
    // False is returned only from the stop time on; a paused or dropped picture still returns
    // true.
    if (t >= m_clock.StopTime()) return false;
    ++m_captured;
    if (!m_clock.IsRecorded(t)) return true;  // paused
    const int resumes = m_clock.ResumeCount();
    const bool afterResume = resumes != m_seenResumes;
    m_seenResumes = resumes;
    // Rounds the recorded time to the nearest frame. At 10 fps, 249 ms gives position 2 and 250 ms
    // gives 3.
    int64_t pts = (m_clock.RecordedAt(t) * m_frameRate.num + kNs * m_frameRate.den / 2) / (kNs * m_frameRate.den);
    // m_lastPts moves only when a picture is queued, so position 0 is tried again until one gets
    // in.
    if (m_lastPts < 0) {
        pts = 0;  // the first picture opens the file
    } else if (pts <= m_lastPts) {
        if (!afterResume) {
            ++m_dropped;  // a second picture for the same frame
            return true;
        }
        // The first picture after a pause can round to a position already used. It takes the next
        // one instead of being lost: with 41 used last, it becomes 42.
        pts = m_lastPts + 1;
    }
    // Positions no picture reached (the source skipped ahead after falling
    // behind) are lost frames. Counted here rather than from the source's own
    // count, which also holds skipped times past the stop or inside a pause.
    if (pts > m_due) m_dropped += pts - m_due;
    // With m_due at 5, a picture at position 7 counts 5 and 6 as lost and moves m_due to 8. This
    // happens before converting and queueing, so a picture lost there is not counted again as a
    // gap by its successor.
    if (pts + 1 > m_due) m_due = pts + 1;
    for (auto& pip : m_plan.pips)
        if (pip) pip->DrawInto(data, stride, width, height);
    FramePtr frame = ConvertFrame(data, stride, width, height);
    if (!frame) {
        ++m_dropped;
        return true;
    }
    frame->pts = pts;
    VideoItem item{std::move(frame)};
    // TryPush never waits for room, so a slow encoder cannot hold up the source thread.
    if (!m_videoQueue.TryPush(item)) {
        ++m_dropped;  // the worker is behind: this frame is lost, the next one takes its place
        ++m_queueFull;
        return true;
    }
    m_lastPts = pts;
    return true;
}

FramePtr CaptureSession::ConvertFrame(uint8_t* data, int stride, int width, int height) {
    // The alignment of 32 must match the one in av_image_fill_arrays below, or the planes would
    // not fit the buffer.
    const int size = av_image_get_buffer_size(m_workFormat, m_outW, m_outH, 32);
    if (!m_pool || m_poolSize != size) {
        // The worker scales these frames into previews and snapshots.
        m_pool.reset(av_buffer_pool_init(static_cast<size_t>(size) + ImageScaler::kInputPadding, nullptr));
        m_poolSize = size;
    }
    FramePtr frame = MakeFrame();
    // The pool gets the buffer back when the last reference to the frame goes, so steady capture
    // reuses memory. A null result makes OnVideoFrame count the picture as dropped.
    frame->buf[0] = av_buffer_pool_get(m_pool.get());
    if (!frame->buf[0]) return nullptr;
    frame->format = m_workFormat;
    frame->width = m_outW;
    frame->height = m_outH;
    frame->sample_aspect_ratio = AVRational{1, 1};
    av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, m_workFormat, m_outW, m_outH, 32);
    if (m_workFormat == AV_PIX_FMT_YUVJ420P) frame->color_range = AVCOL_RANGE_JPEG;

    const uint8_t* src[4] = {data};
    int srcStride[4] = {stride};
    if (m_plan.resize && !m_plan.resizeStretch && (width != m_outW || height != m_outH)) {
        // Fit with black borders: scale into the middle of a black canvas first.
        int fw, fh;
        ImageScaler::FitSize(width, height, m_outW, m_outH, fw, fh);
        fw &= ~1;
        fh &= ~1;
        m_canvas.assign(static_cast<size_t>(m_outW) * m_outH * 4 + ImageScaler::kInputPadding, 0);
        const int ox = (m_outW - fw) / 2, oy = (m_outH - fh) / 2;
        // Points at the top left corner of the centred picture. Fitting 1920x1080 into 640x480
        // gives 640x360, so oy is 60 and the copy starts 60 rows down, with 60 black rows left
        // below.
        uint8_t* dst[4] = {m_canvas.data() + (static_cast<size_t>(oy) * m_outW + ox) * 4};
        int dstStride[4] = {m_outW * 4};
        if (fw < 2 || fh < 2 || !m_converter.Scale(src, srcStride, width, height, AV_PIX_FMT_BGR0, dst, dstStride, fw, fh, AV_PIX_FMT_BGR0))
            return nullptr;
        src[0] = m_canvas.data();
        srcStride[0] = m_outW * 4;
        width = m_outW;
        height = m_outH;
        // The canvas is then converted at 1:1.
        if (!m_canvasConverter.Scale(src, srcStride, width, height, AV_PIX_FMT_BGR0, frame->data, frame->linesize, m_outW, m_outH, m_workFormat))
            return nullptr;
        return frame;
    }
    // At equal size a 4:2:0 format needs no scaling and is converted directly; stretching and the
    // other pixel formats go through the scaler below.
    if (width == m_outW && height == m_outH && (m_workFormat == AV_PIX_FMT_YUV420P || m_workFormat == AV_PIX_FMT_YUVJ420P)) {
        ColorConvert::Bgr0ToYuv420(data, stride, width, height, frame->data, frame->linesize, m_workFormat == AV_PIX_FMT_YUVJ420P);
        return frame;
    }
    if (!m_converter.Scale(src, srcStride, width, height, AV_PIX_FMT_BGR0, frame->data, frame->linesize, m_outW, m_outH, m_workFormat))
        return nullptr;
    return frame;
}

// Video worker: effects, preview pictures and snapshots, encoding.
void CaptureSession::VideoWorker() {
    NameThisThread("orvalo-encode");
    // The time base is one frame, so a pts here is simply a frame position.
    VideoEffectGraph effects(m_outW, m_outH, m_workFormat, av_inv_q(m_frameRate));
    uint64_t effectsGeneration = 0;
    ImageScaler previewScaler, snapshotScaler;
    int64_t lastPreview = 0, lastSnapshot = 0;
    bool encodeFailed = false;
    auto sink = [this](AVPacket* pkt) { return m_writer->Write(m_videoStream, pkt, m_videoEncoder->Context()->time_base); };
    for (;;) {
        auto item = m_videoQueue.Pop(std::chrono::milliseconds(200));
        if (!item) {
            // An empty result can also be a time-out; only a closed and drained queue ends the
            // loop.
            if (m_videoQueue.ClosedAndEmpty()) break;
            continue;
        }
        FramePtr frame = std::move(item->frame);
        // Reading the generation before the description means a change between the two calls is
        // picked up at the next picture.
        const uint64_t gen = m_shared.videoEffects.Generation();
        if (gen != effectsGeneration) {
            effectsGeneration = gen;
            effects.Configure(m_shared.videoEffects.FilterDescription());
        }
        // The effects may hand back another frame, so the position is put back afterwards.
        const int64_t pts = frame->pts;
        effects.Process(frame);
        frame->pts = pts;

        const int64_t now = RecordClock::Now();
        const int pw = m_shared.previewWidth, ph = m_shared.previewHeight;
        // Previews are limited to about one per 33 ms and snapshots to one per 250 ms, whatever
        // the frame rate. Snapshots are made even when the preview is off.
        if (m_plan.renderPreview && pw > 0 && ph > 0 && now - lastPreview >= kNs / 30) {
            lastPreview = now;
            KtImage img;
            if (previewScaler.ToImage(frame.get(), pw, ph, img)) m_shared.PublishPreview(std::move(img));
        }
        if (now - lastSnapshot >= kNs / 4) {
            lastSnapshot = now;
            KtImage img;
            if (snapshotScaler.ToImage(frame.get(), m_shared.snapshotWidth, m_shared.snapshotHeight, img)) m_shared.PublishSnapshot(img);
        }
        if (m_videoEncoder && !encodeFailed) {
            if (m_videoEncoder->Encode(frame.get(), sink)) {
                ++m_encoded;
            } else {
                encodeFailed = true;
                // A failed writer reports its own reason through OnFailure, so this general one is
                // for the encoder alone. The loop goes on emptying the queue without encoding.
                if (!m_writer->Failed()) Fail("encoding the picture failed");
            }
        }
    }
    // Encoders can hold pictures back, so the rest is fetched before the stream is ended.
    if (m_videoEncoder && !encodeFailed) m_videoEncoder->Flush(sink);
    if (m_writer && m_videoStream >= 0) m_writer->EndStream(m_videoStream);
}

}  // namespace kte
