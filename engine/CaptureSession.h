#pragma once
#include "AudioEncoder.h"
#include "AudioPipeline.h"
#include "BoundedQueue.h"
#include "CodecCatalog.h"
#include "EngineShared.h"
#include "ffmpeg/FfmpegPtr.h"
#include "ImageScaler.h"
#include "MediaWriter.h"
#include "RecordClock.h"
#include "VideoEffectGraph.h"
#include "VideoEncoder.h"
#include "VideoSource.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kte {

// A further video device laid over the main picture.
class PipInsert {
public:
    PipInsert(std::unique_ptr<VideoSource> source, int x, int y, int width, int height);
    ~PipInsert();
    bool Open(std::string& error);
    void Start();
    void Stop();
    // Draws the newest picture of the insert into a BGR0 picture.
    void DrawInto(uint8_t* data, int stride, int width, int height);

private:
    std::unique_ptr<VideoSource> m_source;
    int m_x, m_y, m_w, m_h;
    std::mutex m_mutex;
    std::vector<uint8_t> m_image;  // m_w x m_h BGR0
    bool m_has = false;
    ImageScaler m_scaler;  // source thread only
};

// Everything a session needs, decided by the engine from its properties.
struct SessionPlan {
    bool record = false;
    std::string path;
    const char* container = "avi";  // "avi", "wav", "asf"

    // Video (absent in the audio modes).
    std::unique_ptr<VideoSource> video;
    double fps = 10.0;
    VideoCodecInfo videoCodec = CodecCatalog::Uncompressed();
    bool resize = false;
    bool resizeStretch = true;
    int resizeWidth = 0, resizeHeight = 0;
    bool renderPreview = true;  // RendererMode != 3
    std::vector<std::unique_ptr<PipInsert>> pips;

    // Audio (absent when there is nothing to capture).
    std::unique_ptr<AudioPipeline::Plan> audio;
    std::string audioEncoder;  // FFmpeg encoder name when recording audio
    long audioBitRate = 0;
};

// One run from StartCapture to StopCapture. Threads: the video source, the
// video worker (effects, preview, encoding), the audio worker, the writer,
// and a control thread that winds everything down in order, on request or
// after a failure, so the file is always finished.
class CaptureSession {
public:
    CaptureSession(EngineShared& shared, SessionPlan plan);
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    bool Start(std::string& error);
    void Pause();
    void Resume();
    // Ends the session and waits until the file is complete.
    void Stop();

    long ElapsedSeconds() const;
    KtCaptureStats Stats() const;
    bool Finished() const { return m_finished; }
    std::string Error() const;

private:
    struct VideoItem {
        FramePtr frame;
    };

    bool OpenOutput(std::string& error);
    bool OnVideoFrame(uint8_t* data, int stride, int width, int height, int64_t t);
    void VideoWorker();
    void Control();
    void Fail(const std::string& reason);
    FramePtr ConvertFrame(uint8_t* data, int stride, int width, int height);

    EngineShared& m_shared;
    SessionPlan m_plan;
    RecordClock m_clock;

    std::unique_ptr<MediaWriter> m_writer;
    std::unique_ptr<VideoEncoder> m_videoEncoder;
    std::unique_ptr<AudioEncoder> m_audioEncoder;
    int m_videoStream = -1, m_audioStream = -1;
    std::unique_ptr<AudioPipeline> m_audio;

    // Video source thread state.
    AVRational m_frameRate{10, 1};
    AVPixelFormat m_workFormat = AV_PIX_FMT_YUV420P;
    int m_outW = 0, m_outH = 0;
    BufferPoolPtr m_pool;
    int m_poolSize = 0;
    ImageScaler m_converter;
    ImageScaler m_canvasConverter;
    std::vector<uint8_t> m_canvas;  // letterboxing
    int64_t m_lastPts = -1;
    int m_seenResumes = 0;

    BoundedQueue<VideoItem> m_videoQueue{12};  // ~0.4 s at 30 fps absorbs encoder stalls
    std::thread m_videoThread;
    std::thread m_controlThread;

    std::mutex m_controlMutex;
    std::condition_variable m_controlCv;
    bool m_stopRequested = false;
    std::atomic<bool> m_finished{false};
    mutable std::mutex m_errorMutex;
    std::string m_error;
    bool m_failedNotified = false;

    std::atomic<int64_t> m_captured{0}, m_encoded{0}, m_dropped{0};
    std::atomic<int64_t> m_queueFull{0};  // of m_dropped: the encoder was behind
    // Frame positions of the file so far: the highest one given to a picture,
    // kept or dropped, plus one. Written by the source thread.
    std::atomic<int64_t> m_due{0};
};

}  // namespace kte
