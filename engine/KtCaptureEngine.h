#pragma once
// The capture engine: screen, camera and audio capture with preview, audio and
// video effects, picture-in-picture, encoding and writing of AVI, WAV and WMA
// files.
//
// Calling convention
//   Methods carry the operation names the recorder uses. Properties are write
//   only and are set with `Set<Property>(value)`, e.g. SetMode(4),
//   SetOutputFile(L"/home/u/new.avi"). Longs are `long`, booleans `bool`,
//   doubles `double`, strings `std::wstring`. KtEngineDispid.h maps every name
//   to its dispatch number. Device, line and codec names are compared without
//   regard to case.
//
// Threads
//   All methods are called from one thread (the owner's UI thread); none of
//   them may be called concurrently. StartCapture may block for up to about
//   three seconds while audio inputs are primed; StopCapture blocks until the
//   file is complete. Capture, effects, encoding and writing run on the
//   engine's own worker threads with bounded queues: a frame that cannot be
//   kept up with is dropped and counted, never queued without bound.
//
// What the owner gets back (instead of a window of its own)
//   - Preview picture: the engine renders the live picture (with effects and
//     picture-in-picture inserts), or for the audio modes the level meter,
//     fitted into the size given with SetPreviewSize (aspect kept, so one side
//     may be smaller). GetPreviewImage copies the newest one out; the handler
//     set with SetPreviewHandler is called on a worker thread each time a new
//     one is ready (at most 30 times a second). Nothing is rendered while the
//     preview size is 0 x 0 or RendererMode is 3 (no live renderer; used for
//     screen recordings, where the picture would show itself).
//   - ImageReady: about four times a second while capturing, the handler set
//     with SetImageReadyHandler receives a small snapshot (the current picture,
//     or the level meter in the audio modes) fitted into SetSnapshotSize
//     (default 222 x 40). It runs on a worker thread: copy or post, but do not
//     call back into the engine from it.
//   - Stopped: when a recording ends by itself (disk full, device gone, write
//     error) the file is finished as far as it was written and the handler set
//     with SetStoppedHandler gets the reason, on a worker thread. StopCapture is
//     still safe to call afterwards.
//   Handlers are replaced or cleared (empty std::function) only while idle.
//
// Images
//   KtImage pixels are 32-bit 0xAARRGGBB values (B, G, R, A bytes in memory),
//   alpha always 255, rows top-down, no padding.
//
// Colours
//   LevelMeterColor1..6 are COLORREF values 0x00BBGGRR: 1 background, 2 lit
//   segments, 3 unlit segments, 4 gaps between segments, 5 bar frame, 6 peak
//   marker. LevelMeterSize is the thickness in pixels of each channel's bar.
//
// Volume
//   SetVolume(v) sets the gain applied to the captured sound before effects
//   (recording and playback): 800 leaves it unchanged, each 20 steps are 1 dB
//   (600 = -10 dB, 1000 = +10 dB); 0 or less mutes.
//
// Settings dialogs
//   No device or codec of this engine has a settings window: every
//   ...HasSettings returns false and the Show...Settings calls do nothing.
//
// Hardware-free devices
//   With the environment variable ORVALO_TEST_DEVICES=1 the engine also lists
//   a video device "Test Pattern Camera" (colour bars and a moving block;
//   formats "320x240 RGB32", "640x480 RGB32", "1280x720 RGB32") and an audio
//   input "Test Tone Microphone" (1 kHz sine at a quarter of full scale; lines
//   "Tone" continuous and "Beeps", 100 ms of tone every 500 ms).
//
// Modes and formats
//   Mode 0 video record, 1 video preview, 2 audio record, 3 audio preview,
//   4 screen record, 5 screen preview. OutputFormat 0 AVI, 4 WAV, 5 WMA.
//   Recording modes write OutputFile; preview modes write nothing.

#include "KtEngineDispid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct KtImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height, 0xAARRGGBB
};

struct KtCaptureStats {
    bool capturing = false;        // a session is running (or finishing)
    int64_t framesCaptured = 0;    // video frames taken from the main source
    int64_t framesEncoded = 0;     // video frames written to the file
    int64_t framesDropped = 0;     // frames lost: queue full, late, or unusable
    // Frame positions the video covers so far (the last one given to a
    // picture, plus one). Each is encoded or counted as dropped; a second
    // picture for a position taken already also counts as dropped.
    int64_t framesDue = 0;
    // Why frames were dropped, for measurements: the frame times the source
    // skipped when it fell more than a second behind (its own count, which
    // can also hold times past the stop or inside a pause), and the frames
    // the encoder was too far behind to take.
    int64_t framesSkipped = 0;
    int64_t framesQueueFull = 0;
    // Frames that were a whole frame period or more overdue before the
    // source got to them (kept, but a sign of a starved capture thread), and
    // the most a frame was overdue, in ms.
    int64_t framesLate = 0;
    double maxLateMs = 0;
    int64_t audioSamplesWritten = 0;  // per channel
    std::string error;             // why the last session failed, else empty
};

class KtCaptureEngine {
public:
    KtCaptureEngine();
    ~KtCaptureEngine();
    KtCaptureEngine(const KtCaptureEngine&) = delete;
    KtCaptureEngine& operator=(const KtCaptureEngine&) = delete;

    // ---- Lists -----------------------------------------------------------
    long AudioInputDeviceCount();
    std::wstring AudioInputDeviceName(long index);
    void FinishDeviceListing();
    void RefreshAudioInputLines();  // lists the devices again, then the lines of AudioInputDevice
    long AudioInputLineCount();
    std::wstring AudioInputLineName(long index);
    bool AudioInputDeviceHasSettings();
    void ShowAudioInputDeviceSettings();
    long AudioCodecCount();
    std::wstring AudioCodecName(long index);
    bool AudioCodecHasSettings(const std::wstring& name, long index);
    void ShowAudioCodecSettings(const std::wstring& name, long index);
    long AudioOutputDeviceCount();
    std::wstring AudioOutputDeviceName(long index);
    long VideoInputDeviceCount();
    std::wstring VideoInputDeviceName(long index);
    void RefreshVideoFormats();  // lists the devices again, then the formats of VideoInputDevice
    long VideoFormatCount();
    std::wstring VideoFormatName(long index);
    void RefreshVideoFrameRates();
    long VideoFrameRateCount();
    std::wstring VideoFrameRateName(long index);
    bool VideoInputDeviceHasSettings();
    void ShowVideoInputDeviceSettings();
    long VideoCodecCount();
    std::wstring VideoCodecName(long index);
    bool VideoCodecHasSettings(const std::wstring& name, long index);
    void ShowVideoCodecSettings(const std::wstring& name, long index);

    // ---- Recording -------------------------------------------------------
    void StartCapture();  // stops a running capture first
    void StopCapture();   // safe when idle
    void PauseCapture();
    void ResumeCapture();
    void PrepareVideoRecording();  // checks that the video device and format can be opened
    long ElapsedSeconds();         // recorded seconds (pauses excluded)
    void SetVolume(long volume);

    // ---- Audio effects (types: 0 amplify, 6 equaliser, 4 dynamic amplify,
    //      5 echo, 15 3D sound, 18 bass boost, 13 pitch) ------------------
    void ClearAudioEffects();
    long AudioEffectAdd(long type, bool reserved);  // returns the new effect's index
    // level: percent x 100 (10000 = unchanged).
    void AudioEffectAmplify(long index, long level, bool reserved);
    // release time in ms (10..10000), maximum amplification in percent/10
    // (1000 = up to x10); the third value is accepted and not used.
    void AudioEffectDynamicAmplify(long index, long release, long maximum, long release2);
    // gain 0..10000 (decay of each echo, 10000 = as loud as the source),
    // delay in ms, high-pass filters the echoes, killMain leaves only echoes.
    void AudioEffectEcho(long index, long gain, long delay, bool highPass, bool killMain, long count);
    void AudioEffectEnable(long index, bool enabled);
    void AudioEffectEqualizerRefresh(long index, long lastBand, bool reserved);
    long AudioEffectEqualizerBandGet(long index, long band);  // -100..100
    // band 0..9 at 60, 170, 310, 600, 1k, 3k, 6k, 12k, 14k, 16k Hz;
    // value -100..100 = -12..+12 dB.
    void AudioEffectEqualizerBand(long index, long band, long value);
    long AudioEffectEqualizerPresetCount();
    std::wstring AudioEffectEqualizerPresetName(long preset);
    void AudioEffectEqualizerPresetApply(long index, const std::wstring& presetName);
    // pitch: 1000 unchanged, 0..2000 spans one octave down to one octave up;
    // quality 8..32 (16 and above uses the slower, finer shifter).
    void AudioEffectPitch(long index, long reserved, long pitch, long quality, bool reserved2);
    // amplification 0..10000 widens the stereo image (500 = twice the side signal).
    void AudioEffectSound3D(long index, long amplification);
    // frequency in Hz; volume 0..10000 = 0..+20 dB below that frequency.
    void AudioEffectTrueBass(long index, long frequency, bool reserved, long volume);

    // ---- Video effects ---------------------------------------------------
    // types: 18 lightness, 26 saturation (255 unchanged), 5 contrast,
    // 6 darkness, 16 greyscale, 17 invert; values 0..255. Effects are kept by
    // index; a later call for the same index replaces the earlier one.
    void ClearVideoEffects();
    void VideoEffectSet(long index, long reserved1, long reserved2, bool enabled, long type, double value,
                        const std::wstring& reserved3);

    // ---- Picture in picture ----------------------------------------------
    void ClearPipSources();
    // The device's picture, scaled to width x height, is laid over the main
    // picture at (x, y) (pixels of the main picture, before any resize).
    bool AddPipSource(const std::wstring& device, const std::wstring& format, bool useBest, double frameRate,
                      const std::wstring& reserved, long x, long y, long width, long height);

    // ---- Properties (write only) ------------------------------------------
    void SetAudioBitsPerSample(long v);  // 8 or 16
    void SetAudioChannels(long v);       // 1 or 2
    void SetAudioSampleRate(long v);
    void SetLevelMeterColor1(long v);
    void SetLevelMeterColor2(long v);
    void SetLevelMeterColor3(long v);
    void SetLevelMeterColor4(long v);
    void SetLevelMeterColor5(long v);
    void SetLevelMeterColor6(long v);
    void SetLevelMeterSize(long v);
    void SetMode(long v);
    void SetOutputFormat(long v);
    void SetScreenLeft(long v);
    void SetScreenTop(long v);
    void SetScreenRight(long v);
    void SetScreenBottom(long v);
    void SetRendererMode(long v);  // 3: no live preview picture
    void SetVideoResizeMode(long v);  // 1 stretch to the size; otherwise fit with black borders
    void SetVideoResizeWidth(long v);
    void SetVideoResizeHeight(long v);
    void SetAudioInputDeviceEnabled(bool v);
    void SetAudioEffectsEnabled(bool v);
    void SetAudioPlaybackEnabled(bool v);
    void SetAudioRecordEnabled(bool v);
    void SetAudioCodecEnabled(bool v);
    void SetLevelMeterEnabled(bool v);
    void SetAudioRecordOption(bool v);  // accepted, no effect
    void SetScreenFullScreen(bool v);   // the primary monitor
    void SetScreenCaptureCursor(bool v);
    void SetVideoFormatUseBest(bool v);  // the largest format of the device
    void SetVideoResizeEnabled(bool v);
    void SetVideoEffectsEnabled(bool v);
    void SetVideoCodecEnabled(bool v);  // false: uncompressed video
    void SetScreenFrameRate(double v);
    void SetVideoFrameRate(double v);
    void SetAudioInputDevice(const std::wstring& v);
    void SetAudioInputLine(const std::wstring& v);
    void SetAudioCodec(const std::wstring& v);  // a name of the list; another refuses StartCapture
    void SetAudioOutputDevice(const std::wstring& v);  // empty: the default output
    void SetOutputFile(const std::wstring& v);
    void SetVideoInputDevice(const std::wstring& v);
    void SetVideoFormat(const std::wstring& v);
    void SetVideoCodec(const std::wstring& v);  // a name of the list; another refuses StartCapture

    // ---- Owner interface (see the top of this file) -----------------------
    void SetPreviewSize(int width, int height);
    bool GetPreviewImage(KtImage& out) const;  // false when there is none yet
    void SetPreviewHandler(std::function<void()> handler);
    void SetSnapshotSize(int maxWidth, int maxHeight);
    void SetImageReadyHandler(std::function<void(const KtImage&)> handler);
    void SetStoppedHandler(std::function<void(const std::string& reason)> handler);
    KtCaptureStats Stats() const;
    bool IsCapturing() const;
    std::string LastError() const;  // why the last StartCapture or session failed

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};
