/*
 * Implements the engine's public interface on top of a device catalog, a settings record and at
 * most one capture session. Property setters store values; StartCapture ends the old session,
 * checks the settings while building a plan and gives that plan to a new session. Volume, effects,
 * preview sizes and handlers go to a shared object instead, which the running session also uses.
 * When a session ends, its elapsed time, statistics and error are kept, so the queries still have
 * answers.
 */
#include "KtCaptureEngine.h"

#include "CaptureSession.h"
#include "CodecCatalog.h"
#include "DeviceCatalog.h"
#include "EngineSettings.h"
#include "EngineShared.h"
#include "PulseAudioSource.h"
#include "ScreenSourceFactory.h"
#include "TestPatternCamera.h"
#include "TextUtil.h"
#include "ToneMicrophone.h"
#include "V4l2Camera.h"

#include <algorithm>
#include <mutex>

using namespace kte;

// State behind the public class. The settings are read when a plan is built, whereas shared is in
// use by the session while it runs.
struct KtCaptureEngine::Impl {
    EngineSettings settings;
    DeviceCatalog catalog;
    EngineShared shared;
    // Filled by the Refresh methods and read by the matching Count and Name methods. They do not
    // follow a later change of device or format until refreshed again.
    std::vector<std::string> lines, formats, rates;  // the current lists

    // Keeps the device and format as names, not as catalog pointers, because a refresh between
    // adding the insert and starting would invalidate those.
    struct PipRequest {
        std::string device, format;
        bool useBest;
        double fps;
        int x, y, w, h;
    };
    std::vector<PipRequest> pips;

    // Null while nothing was started. A session that finished by itself stays here until
    // EndSession, so a non-null pointer does not mean that capture is running. It is declared
    // after shared, which it refers to, and so is destroyed first.
    std::unique_ptr<CaptureSession> session;
    // The results of the last session, filled by EndSession and reset by StartCapture.
    long lastElapsed = 0;
    KtCaptureStats lastStats;
    std::string lastError;

    // Null if the configured name is not in the last listing; does not refresh the catalog.
    const VideoDeviceInfo* CurrentVideoDevice() const { return catalog.FindVideoDevice(settings.videoInputDevice); }
    std::unique_ptr<VideoSource> MakeCamera(const std::string& device, const std::string& format, bool useBest, double fps,
                                            std::string& error);
    bool BuildPlan(SessionPlan& plan, std::string& error);
    void EndSession();
};

namespace {
// Returns an empty string for an index outside the list, so callers may pass any number.
std::wstring At(const std::vector<std::string>& list, long index) {
    return index >= 0 && index < static_cast<long>(list.size()) ? FromUtf8(list[static_cast<size_t>(index)]) : std::wstring();
}
}  // namespace

KtCaptureEngine::KtCaptureEngine() : m(std::make_unique<Impl>()) {
    // FFmpeg's warnings (pixel format ranges and the like) are not ours to show.
    av_log_set_level(AV_LOG_ERROR);
    // Lists the devices once here, so the device counts and names work before any explicit
    // refresh.
    m->catalog.RefreshAudio();
    m->catalog.RefreshVideo();
}

// Ends the session while the rest of the state still exists.
KtCaptureEngine::~KtCaptureEngine() { StopCapture(); }

// ---- Lists -------------------------------------------------------------------

long KtCaptureEngine::AudioInputDeviceCount() { return static_cast<long>(m->catalog.AudioInputs().size()); }

// An index outside the list gives an empty name; the other name lookups follow the same rule.
std::wstring KtCaptureEngine::AudioInputDeviceName(long index) {
    const auto& list = m->catalog.AudioInputs();
    return index >= 0 && index < static_cast<long>(list.size()) ? FromUtf8(list[static_cast<size_t>(index)].name) : std::wstring();
}

// Nothing to wait for: the listing is complete when the constructor or a refresh returns.
void KtCaptureEngine::FinishDeviceListing() {}

// Rereads the audio devices and copies the lines of the configured one, so SetAudioInputDevice
// must come first. An unknown device leaves the list empty.
void KtCaptureEngine::RefreshAudioInputLines() {
    m->catalog.RefreshAudio();
    // Looked up only after the refresh, which replaces the vector the pointer refers to.
    const AudioInputInfo* dev = m->catalog.FindAudioInput(m->settings.audioInputDevice);
    m->lines = dev ? dev->lines : std::vector<std::string>{};
}

long KtCaptureEngine::AudioInputLineCount() { return static_cast<long>(m->lines.size()); }
std::wstring KtCaptureEngine::AudioInputLineName(long index) { return At(m->lines, index); }
// Reports that there is no settings dialog, which matches the empty Show method below; codecs and
// video devices are handled the same way.
bool KtCaptureEngine::AudioInputDeviceHasSettings() { return false; }
void KtCaptureEngine::ShowAudioInputDeviceSettings() {}

long KtCaptureEngine::AudioCodecCount() { return static_cast<long>(CodecCatalog::AudioCodecs().size()); }

std::wstring KtCaptureEngine::AudioCodecName(long index) {
    const auto& list = CodecCatalog::AudioCodecs();
    return index >= 0 && index < static_cast<long>(list.size()) ? FromUtf8(list[static_cast<size_t>(index)].name) : std::wstring();
}

bool KtCaptureEngine::AudioCodecHasSettings(const std::wstring&, long) { return false; }
void KtCaptureEngine::ShowAudioCodecSettings(const std::wstring&, long) {}

long KtCaptureEngine::AudioOutputDeviceCount() { return static_cast<long>(m->catalog.AudioOutputs().size()); }

std::wstring KtCaptureEngine::AudioOutputDeviceName(long index) {
    const auto& list = m->catalog.AudioOutputs();
    return index >= 0 && index < static_cast<long>(list.size()) ? FromUtf8(list[static_cast<size_t>(index)].name) : std::wstring();
}

long KtCaptureEngine::VideoInputDeviceCount() { return static_cast<long>(m->catalog.VideoDevices().size()); }

std::wstring KtCaptureEngine::VideoInputDeviceName(long index) {
    const auto& list = m->catalog.VideoDevices();
    return index >= 0 && index < static_cast<long>(list.size()) ? FromUtf8(list[static_cast<size_t>(index)].name) : std::wstring();
}

// Refreshes the cameras, then copies the format names of the configured device; the list stays
// empty if that device is gone.
void KtCaptureEngine::RefreshVideoFormats() {
    m->catalog.RefreshVideo();
    m->formats.clear();
    if (const VideoDeviceInfo* dev = m->CurrentVideoDevice())
        for (const auto& f : dev->formats) m->formats.push_back(f.name);
}

long KtCaptureEngine::VideoFormatCount() { return static_cast<long>(m->formats.size()); }
std::wstring KtCaptureEngine::VideoFormatName(long index) { return At(m->formats, index); }

// Uses the catalog as last listed, without a refresh. The rates are those of the format that the
// current settings select, so device, format and the use-best flag must be set before this call.
void KtCaptureEngine::RefreshVideoFrameRates() {
    m->rates.clear();
    const VideoDeviceInfo* dev = m->CurrentVideoDevice();
    if (!dev) return;
    // PickFormat falls back to the first format, so a name that no longer exists still gives
    // rates.
    if (const VideoFormatInfo* f = dev->PickFormat(m->settings.videoFormat, m->settings.videoFormatUseBest))
        for (double r : f->rates) m->rates.push_back(FormatRate(r));
}

long KtCaptureEngine::VideoFrameRateCount() { return static_cast<long>(m->rates.size()); }
std::wstring KtCaptureEngine::VideoFrameRateName(long index) { return At(m->rates, index); }
bool KtCaptureEngine::VideoInputDeviceHasSettings() { return false; }
void KtCaptureEngine::ShowVideoInputDeviceSettings() {}

long KtCaptureEngine::VideoCodecCount() { return static_cast<long>(CodecCatalog::VideoCodecs().size()); }

std::wstring KtCaptureEngine::VideoCodecName(long index) {
    const auto& list = CodecCatalog::VideoCodecs();
    return index >= 0 && index < static_cast<long>(list.size()) ? FromUtf8(list[static_cast<size_t>(index)].name) : std::wstring();
}

bool KtCaptureEngine::VideoCodecHasSettings(const std::wstring&, long) { return false; }
void KtCaptureEngine::ShowVideoCodecSettings(const std::wstring&, long) {}

// ---- Sessions ----------------------------------------------------------------

std::unique_ptr<VideoSource> KtCaptureEngine::Impl::MakeCamera(const std::string& device, const std::string& format, bool useBest,
                                                               double fps, std::string& error) {
    // Looks in the known list first and refreshes only on a miss, so the usual start does not list
    // the devices again.
    const VideoDeviceInfo* dev = catalog.FindVideoDevice(device);
    if (!dev) {
        catalog.RefreshVideo();  // it may have appeared since the last listing
        // Must be looked up again, since the refresh replaced the list.
        dev = catalog.FindVideoDevice(device);
    }
    if (!dev) {
        error = "no video device \"" + device + "\"";
        return nullptr;
    }
    const VideoFormatInfo* f = dev->PickFormat(format, useBest);
    // PickFormat returns null only for a device without formats.
    if (!f) {
        error = "the video device has no usable format";
        return nullptr;
    }
    // Rates are listed highest first, so a rate of 0 or less selects the fastest one, or 30 if the
    // device lists none.
    if (fps <= 0) fps = f->rates.empty() ? 30.0 : f->rates.front();
    if (dev->test) return std::make_unique<TestPatternCamera>(f->width, f->height, fps);
    return std::make_unique<V4l2Camera>(*dev, *f, fps);
}

// Translates the settings into a session plan in three steps: target file, picture, sound. On a
// problem it fills error and returns false; the caller then drops the partly built plan.
bool KtCaptureEngine::Impl::BuildPlan(SessionPlan& plan, std::string& error) {
    const EngineSettings& s = settings;
    // Checked before the cast, because a value such as 6 is neither screen nor audio and would
    // otherwise be handled as a camera mode.
    if (s.mode < 0 || s.mode > 5) {
        error = "unknown mode";
        return false;
    }
    const auto mode = static_cast<CaptureMode>(s.mode);
    plan.record = IsRecordMode(mode);
    if (plan.record) {
        plan.path = s.outputFile;
        if (plan.path.empty()) {
            error = "no output file";
            return false;
        }
        // AVI is the default for every recording; only the audio modes can change it, so a screen
        // recording with output format 4 is still an AVI.
        plan.container = "avi";
        if (IsAudioMode(mode) && s.outputFormat == static_cast<long>(OutputFormat::Wav)) plan.container = "wav";
        if (IsAudioMode(mode) && s.outputFormat == static_cast<long>(OutputFormat::Wma)) plan.container = "asf";
    }

    // Picture
    if (IsScreenMode(mode)) {
        // Caps the rate at 120 and uses 10 when it is not positive. It is set before the source is
        // made because the source receives the same rate.
        plan.fps = s.screenFrameRate > 0 ? std::min(s.screenFrameRate, 120.0) : 10.0;
        plan.video = ScreenSourceFactory::Make(s.screenFullScreen, static_cast<int>(s.screenLeft), static_cast<int>(s.screenTop),
                                                    static_cast<int>(s.screenRight), static_cast<int>(s.screenBottom), plan.fps,
                                                    s.screenCaptureCursor);
    } else if (!IsAudioMode(mode)) {
        const VideoDeviceInfo* dev = catalog.FindVideoDevice(s.videoInputDevice);
        const VideoFormatInfo* f = dev ? dev->PickFormat(s.videoFormat, s.videoFormatUseBest) : nullptr;
        // The configured rate up to 120 wins, then the first rate of the chosen format, then 30.
        // With the setting at 0 and rates of 60 and 30, the plan gets 60.
        plan.fps = s.videoFrameRate > 0 ? std::min(s.videoFrameRate, 120.0) : (f && !f->rates.empty() ? f->rates.front() : 30.0);
        plan.video = MakeCamera(s.videoInputDevice, s.videoFormat, s.videoFormatUseBest, plan.fps, error);
        // MakeCamera has already filled error.
        if (!plan.video) return false;
    }
    // Skipped in audio modes, where no picture source was made.
    if (plan.video) {
        // With the codec switched off, the configured codec name is ignored, even if it is
        // unknown.
        if (!s.videoCodecEnabled) {
            plan.videoCodec = CodecCatalog::Uncompressed();
        } else if (const VideoCodecInfo* c = CodecCatalog::FindVideo(s.videoCodec)) {
            plan.videoCodec = *c;
        } else if (!s.videoCodec.empty()) {
            // Refused like an unknown device: recording another codec than
            // the one asked for would be a success that is not one.
            error = "no video codec \"" + s.videoCodec + "\"";
            return false;
        } else if (!CodecCatalog::VideoCodecs().empty()) {
            // Reached only when the codec is enabled but no name is set: the first listed codec is
            // used.
            plan.videoCodec = CodecCatalog::VideoCodecs().front();
        }
        plan.resize = s.videoResizeEnabled;
        // Mode 1 stretches; every other value leaves stretching off.
        plan.resizeStretch = s.videoResizeMode == 1;
        plan.resizeWidth = static_cast<int>(s.videoResizeWidth);
        plan.resizeHeight = static_cast<int>(s.videoResizeHeight);
        plan.renderPreview = s.rendererMode != 3;
        for (const auto& p : pips) {
            std::string pipError;
            auto src = MakeCamera(p.device, p.format, p.useBest, p.fps, pipError);
            // An insert whose camera can't be made is left out and its error dropped; the main
            // capture goes on without it. The others keep the order in which they were added.
            if (src) plan.pips.push_back(std::make_unique<PipInsert>(std::move(src), p.x, p.y, p.w, p.h));
        }
    }

    // Sound
    const bool recordSound = plan.record && (IsAudioMode(mode) || s.audioRecordEnabled);
    // Sound is also captured just to be played back. A screen recording with recording and
    // playback of sound both off opens no audio device; an audio preview opens one without
    // recording it.
    const bool wantSound = s.audioInputDeviceEnabled && (IsAudioMode(mode) || recordSound || s.audioPlaybackEnabled);
    if (wantSound) {
        auto ap = std::make_unique<AudioPipeline::Plan>();
        // Limits the rate to 8000..192000, so 0 becomes 8000.
        ap->rate = static_cast<int>(std::clamp(s.audioSampleRate, 8000L, 192000L));
        ap->channels = s.audioChannels == 1 ? 1 : 2;
        const AudioInputInfo* dev = catalog.FindAudioInput(s.audioInputDevice);
        // An empty name is no error: it skips the refresh and leaves dev null. A name that was set
        // must be found, if need be after one refresh.
        if (!dev && !s.audioInputDevice.empty()) {
            catalog.RefreshAudio();  // it may have appeared since the last listing
            dev = catalog.FindAudioInput(s.audioInputDevice);
        }
        if (!dev && !s.audioInputDevice.empty()) {
            error = "no audio input \"" + s.audioInputDevice + "\"";
            return false;
        }
        if (dev && dev->tone) {
            // The beeps line passes true; any other line name, also an unknown one, passes false.
            ap->source = std::make_unique<ToneMicrophone>(EqualsNoCase(s.audioInputLine, std::string(ToneMicrophone::kLineBeeps)));
        } else {
            // Stays empty when no line matches, or when the source has only the placeholder line
            // without a port.
            std::string port;
            if (dev)
                for (size_t i = 0; i < dev->lines.size() && i < dev->portNames.size(); ++i)
                    if (EqualsNoCase(dev->lines[i], s.audioInputLine)) port = dev->portNames[i];
            // Without a device the source name is empty as well.
            ap->source = std::make_unique<PulseAudioSource>(dev ? dev->pulseName : std::string(), port);
        }
        ap->record = recordSound;
        ap->play = s.audioPlaybackEnabled;
        // Unlike an unknown input, an unknown output is not an error; sink just keeps its initial
        // value.
        if (const AudioOutputInfo* out = catalog.FindAudioOutput(s.audioOutputDevice)) ap->sink = out->pulseName;
        // The meter is drawn only in audio modes, which have no picture of their own.
        ap->drawMeter = IsAudioMode(mode);
        // In audio modes the preview is rendered even if rendererMode is 3, the value that turns
        // it off for pictures.
        ap->renderPreview = s.rendererMode != 3 || IsAudioMode(mode);
        ap->meterEnabled = s.levelMeterEnabled;
        // Copies the colours, so later setter calls change only the next session.
        std::copy(std::begin(s.levelMeterColor), std::end(s.levelMeterColor), ap->meterColors);
        ap->meterSize = static_cast<int>(s.levelMeterSize);
        plan.audio = std::move(ap);
        // Playback or preview alone needs no encoder, so the encoder fields stay as they were.
        if (recordSound) {
            // Only exactly 8 selects 8-bit samples; 24, for example, gives 16-bit.
            const bool eight = s.audioBitsPerSample == 8;
            const std::string pcm = eight ? "pcm_u8" : "pcm_s16le";
            // WAV is always PCM and ASF always uses the WMA encoder; the codec setting counts only
            // for AVI.
            if (std::string(plan.container) == "wav") {
                plan.audioEncoder = pcm;
            } else if (std::string(plan.container) == "asf") {
                plan.audioEncoder = CodecCatalog::Wma().encoder;
                plan.audioBitRate = CodecCatalog::Wma().bitRate;
            } else {
                // Null when the codec is switched off, which leads to PCM below.
                const AudioCodecInfo* c = s.audioCodecEnabled ? CodecCatalog::FindAudio(s.audioCodec) : nullptr;
                // As with video, a codec that was named but is unknown is refused instead of being
                // replaced.
                if (s.audioCodecEnabled && !c && !s.audioCodec.empty()) {
                    error = "no audio codec \"" + s.audioCodec + "\"";
                    return false;
                }
                // PCM by name, by an empty name or by a disabled codec all use the sample size
                // chosen above.
                if (!c || c->name == "PCM") {
                    plan.audioEncoder = pcm;
                } else {
                    plan.audioEncoder = c->encoder;
                    plan.audioBitRate = c->bitRate;
                }
            }
        }
    }
    // Happens, for example, in an audio mode with the audio input device disabled.
    if (!plan.video && !plan.audio) {
        error = "nothing to capture";
        return false;
    }
    return true;
}

// Ends the session, if there is one, and keeps its results. Does nothing when idle, so it can be
// called repeatedly.
void KtCaptureEngine::Impl::EndSession() {
    if (!session) return;
    // Stops before the results are read, so that they are the final ones, and the session is
    // destroyed only after they were copied.
    session->Stop();
    lastElapsed = session->ElapsedSeconds();
    lastStats = session->Stats();
    // The copy describes an ended session, whatever the flag said when it was read.
    lastStats.capturing = false;
    // Copied only if set, so an error recorded earlier is not wiped by a session that ended well.
    if (!lastStats.error.empty()) lastError = lastStats.error;
    session.reset();
}

// Replaces any running session. There is no return value: on failure no session is held and
// LastError gives the reason.
void KtCaptureEngine::StartCapture() {
    m->EndSession();
    // The results are reset only after EndSession, which has just written those of the old session
    // into the same fields.
    m->lastError.clear();
    m->lastElapsed = 0;
    m->lastStats = KtCaptureStats{};
    // Keeps the last picture of the old session from showing up as the first of the new one.
    m->shared.ClearPreview();
    SessionPlan plan;
    std::string error;
    if (!m->BuildPlan(plan, error)) {
        m->lastError = error;
        return;
    }
    // The plan is moved in, as it owns the sources; it must not be used afterwards.
    auto session = std::make_unique<CaptureSession>(m->shared, std::move(plan));
    // Until Start succeeds the session is held locally, so a failed one is destroyed on return and
    // IsCapturing stays false.
    if (!session->Start(error)) {
        m->lastError = error;
        return;
    }
    m->session = std::move(session);
}

void KtCaptureEngine::StopCapture() { m->EndSession(); }

void KtCaptureEngine::PauseCapture() {
    // Without a session, pausing and resuming have no effect.
    if (m->session) m->session->Pause();
}

void KtCaptureEngine::ResumeCapture() {
    if (m->session) m->session->Resume();
}

// Builds the configured camera source and drops it at once. What remains is the error in lastError
// if the device or a format is not found, and possibly a refreshed device list.
void KtCaptureEngine::PrepareVideoRecording() {
    std::string error;
    if (!m->MakeCamera(m->settings.videoInputDevice, m->settings.videoFormat, m->settings.videoFormatUseBest,
                       m->settings.videoFrameRate, error))
        m->lastError = error;
}

// Live while a session is held, then the value saved when it ended; 0 after a failed start.
long KtCaptureEngine::ElapsedSeconds() { return m->session ? m->session->ElapsedSeconds() : m->lastElapsed; }

// Stored in an atomic shared with the session, so it may change during capture. 800 is unchanged
// level; 0 or less is silence.
void KtCaptureEngine::SetVolume(long volume) { m->shared.volume = volume; }

// ---- Audio effects -------------------------------------------------------------

void KtCaptureEngine::ClearAudioEffects() { m->shared.audioEffects.Clear(); }
// The returned value comes from the shared effect list. This and the following effect calls write
// to that list, not to the settings, so they are not tied to the next start. Unnamed parameters
// are accepted and ignored.
long KtCaptureEngine::AudioEffectAdd(long type, bool) { return m->shared.audioEffects.Add(type); }
void KtCaptureEngine::AudioEffectAmplify(long index, long level, bool) { m->shared.audioEffects.SetAmplify(index, level); }
void KtCaptureEngine::AudioEffectDynamicAmplify(long index, long release, long maximum, long) {
    m->shared.audioEffects.SetDynamicAmplify(index, release, maximum);
}
void KtCaptureEngine::AudioEffectEcho(long index, long gain, long delay, bool highPass, bool killMain, long count) {
    m->shared.audioEffects.SetEcho(index, gain, delay, highPass, killMain, count);
}
void KtCaptureEngine::AudioEffectEnable(long index, bool enabled) { m->shared.audioEffects.SetEnabled(index, enabled); }
void KtCaptureEngine::AudioEffectEqualizerRefresh(long, long, bool) {}  // bands take effect when set
long KtCaptureEngine::AudioEffectEqualizerBandGet(long index, long band) {
    return m->shared.audioEffects.EqualizerBand(index, band);
}
void KtCaptureEngine::AudioEffectEqualizerBand(long index, long band, long value) {
    m->shared.audioEffects.SetEqualizerBand(index, band, value);
}
long KtCaptureEngine::AudioEffectEqualizerPresetCount() { return static_cast<long>(AudioEffectSettings::Presets().size()); }
std::wstring KtCaptureEngine::AudioEffectEqualizerPresetName(long preset) {
    const auto& list = AudioEffectSettings::Presets();
    // Presets are listed by index here but applied by name below.
    return preset >= 0 && preset < static_cast<long>(list.size()) ? FromUtf8(list[static_cast<size_t>(preset)].name) : std::wstring();
}
void KtCaptureEngine::AudioEffectEqualizerPresetApply(long index, const std::wstring& presetName) {
    m->shared.audioEffects.ApplyPreset(index, ToUtf8(presetName));
}
void KtCaptureEngine::AudioEffectPitch(long index, long, long pitch, long quality, bool) {
    m->shared.audioEffects.SetPitch(index, pitch, quality);
}
void KtCaptureEngine::AudioEffectSound3D(long index, long amplification) { m->shared.audioEffects.SetSound3D(index, amplification); }
void KtCaptureEngine::AudioEffectTrueBass(long index, long frequency, bool, long volume) {
    m->shared.audioEffects.SetTrueBass(index, frequency, volume);
}

// ---- Video effects and inserts ---------------------------------------------------

void KtCaptureEngine::ClearVideoEffects() { m->shared.videoEffects.Clear(); }
// Uses the index, the enabled flag, the type and the value; the two numbers after the index and
// the text are ignored.
void KtCaptureEngine::VideoEffectSet(long index, long, long, bool enabled, long type, double value, const std::wstring&) {
    m->shared.videoEffects.Set(index, enabled, type, value);
}

// Affects the next start only, since a running session owns the inserts made for it.
void KtCaptureEngine::ClearPipSources() { m->pips.clear(); }

// Remembers an insert for the next StartCapture. Returns false, and stores nothing, if the device
// is not in the last listing or a side is below 2 pixels.
bool KtCaptureEngine::AddPipSource(const std::wstring& device, const std::wstring& format, bool useBest, double frameRate,
                                   const std::wstring&, long x, long y, long width, long height) {
    const VideoDeviceInfo* dev = m->catalog.FindVideoDevice(ToUtf8(device));
    if (!dev || width < 2 || height < 2) return false;
    // The format name and rate are not checked here. MakeCamera resolves them at the start, where
    // an unknown format becomes the first one and a rate of 0 or less that format's first rate.
    m->pips.push_back({ToUtf8(device), ToUtf8(format), useBest, frameRate, static_cast<int>(x), static_cast<int>(y),
                       static_cast<int>(width), static_cast<int>(height)});
    return true;
}

// ---- Properties ----------------------------------------------------------------

void KtCaptureEngine::SetAudioBitsPerSample(long v) { m->settings.audioBitsPerSample = v; }
// Like most setters here, stores the value without a check; BuildPlan reads it at the next
// StartCapture, so a running session does not change.
void KtCaptureEngine::SetAudioChannels(long v) { m->settings.audioChannels = v; }
void KtCaptureEngine::SetAudioSampleRate(long v) { m->settings.audioSampleRate = v; }
// The public colours count from 1, the array from 0.
void KtCaptureEngine::SetLevelMeterColor1(long v) { m->settings.levelMeterColor[0] = static_cast<uint32_t>(v); }
void KtCaptureEngine::SetLevelMeterColor2(long v) { m->settings.levelMeterColor[1] = static_cast<uint32_t>(v); }
void KtCaptureEngine::SetLevelMeterColor3(long v) { m->settings.levelMeterColor[2] = static_cast<uint32_t>(v); }
void KtCaptureEngine::SetLevelMeterColor4(long v) { m->settings.levelMeterColor[3] = static_cast<uint32_t>(v); }
void KtCaptureEngine::SetLevelMeterColor5(long v) { m->settings.levelMeterColor[4] = static_cast<uint32_t>(v); }
void KtCaptureEngine::SetLevelMeterColor6(long v) { m->settings.levelMeterColor[5] = static_cast<uint32_t>(v); }
void KtCaptureEngine::SetLevelMeterSize(long v) { m->settings.levelMeterSize = v; }
void KtCaptureEngine::SetMode(long v) { m->settings.mode = v; }
void KtCaptureEngine::SetOutputFormat(long v) { m->settings.outputFormat = v; }
void KtCaptureEngine::SetScreenLeft(long v) { m->settings.screenLeft = v; }
void KtCaptureEngine::SetScreenTop(long v) { m->settings.screenTop = v; }
void KtCaptureEngine::SetScreenRight(long v) { m->settings.screenRight = v; }
void KtCaptureEngine::SetScreenBottom(long v) { m->settings.screenBottom = v; }
void KtCaptureEngine::SetRendererMode(long v) { m->settings.rendererMode = v; }
void KtCaptureEngine::SetVideoResizeMode(long v) { m->settings.videoResizeMode = v; }
void KtCaptureEngine::SetVideoResizeWidth(long v) { m->settings.videoResizeWidth = v; }
void KtCaptureEngine::SetVideoResizeHeight(long v) { m->settings.videoResizeHeight = v; }
void KtCaptureEngine::SetAudioInputDeviceEnabled(bool v) { m->settings.audioInputDeviceEnabled = v; }
// Goes to the shared effects as a master switch, not to the settings, so it does not wait for the
// next start.
void KtCaptureEngine::SetAudioEffectsEnabled(bool v) { m->shared.audioEffects.SetMasterEnabled(v); }
void KtCaptureEngine::SetAudioPlaybackEnabled(bool v) { m->settings.audioPlaybackEnabled = v; }
void KtCaptureEngine::SetAudioRecordEnabled(bool v) { m->settings.audioRecordEnabled = v; }
void KtCaptureEngine::SetAudioCodecEnabled(bool v) { m->settings.audioCodecEnabled = v; }
void KtCaptureEngine::SetLevelMeterEnabled(bool v) { m->settings.levelMeterEnabled = v; }
void KtCaptureEngine::SetAudioRecordOption(bool v) { m->settings.audioRecordOption = v; }
void KtCaptureEngine::SetScreenFullScreen(bool v) { m->settings.screenFullScreen = v; }
void KtCaptureEngine::SetScreenCaptureCursor(bool v) { m->settings.screenCaptureCursor = v; }
void KtCaptureEngine::SetVideoFormatUseBest(bool v) { m->settings.videoFormatUseBest = v; }
void KtCaptureEngine::SetVideoResizeEnabled(bool v) { m->settings.videoResizeEnabled = v; }
// A master switch in the shared effects, like the one for audio.
void KtCaptureEngine::SetVideoEffectsEnabled(bool v) { m->shared.videoEffects.SetMasterEnabled(v); }
void KtCaptureEngine::SetVideoCodecEnabled(bool v) { m->settings.videoCodecEnabled = v; }
void KtCaptureEngine::SetScreenFrameRate(double v) { m->settings.screenFrameRate = v; }
void KtCaptureEngine::SetVideoFrameRate(double v) { m->settings.videoFrameRate = v; }
// Names are stored as UTF-8, the form used in the catalog. Whether the device exists is checked at
// the start.
void KtCaptureEngine::SetAudioInputDevice(const std::wstring& v) { m->settings.audioInputDevice = ToUtf8(v); }
void KtCaptureEngine::SetAudioInputLine(const std::wstring& v) { m->settings.audioInputLine = ToUtf8(v); }
void KtCaptureEngine::SetAudioCodec(const std::wstring& v) { m->settings.audioCodec = ToUtf8(v); }
void KtCaptureEngine::SetAudioOutputDevice(const std::wstring& v) { m->settings.audioOutputDevice = ToUtf8(v); }
void KtCaptureEngine::SetOutputFile(const std::wstring& v) { m->settings.outputFile = ToUtf8(v); }
void KtCaptureEngine::SetVideoInputDevice(const std::wstring& v) { m->settings.videoInputDevice = ToUtf8(v); }
void KtCaptureEngine::SetVideoFormat(const std::wstring& v) { m->settings.videoFormat = ToUtf8(v); }
void KtCaptureEngine::SetVideoCodec(const std::wstring& v) { m->settings.videoCodec = ToUtf8(v); }

// ---- Owner interface ---------------------------------------------------------------

void KtCaptureEngine::SetPreviewSize(int width, int height) {
    // Negative sizes become 0. Width and height are separate atomics, so a reader can briefly see
    // a new width with an old height.
    m->shared.previewWidth = std::max(0, width);
    m->shared.previewHeight = std::max(0, height);
}

// Returns false and leaves out untouched until the first preview picture after a start.
bool KtCaptureEngine::GetPreviewImage(KtImage& out) const { return m->shared.CopyPreview(out); }
// Set it only while idle: worker threads call the function object without a lock, so replacing it
// during a capture would be a data race. The same holds for the other two handlers.
void KtCaptureEngine::SetPreviewHandler(std::function<void()> handler) { m->shared.onPreview = std::move(handler); }

void KtCaptureEngine::SetSnapshotSize(int maxWidth, int maxHeight) {
    // The minimum is 1, not 0 as for the preview, so the snapshot limits are always positive.
    m->shared.snapshotWidth = std::max(1, maxWidth);
    m->shared.snapshotHeight = std::max(1, maxHeight);
}

void KtCaptureEngine::SetImageReadyHandler(std::function<void(const KtImage&)> handler) {
    m->shared.onImageReady = std::move(handler);
}

void KtCaptureEngine::SetStoppedHandler(std::function<void(const std::string&)> handler) {
    m->shared.onStopped = std::move(handler);
}

// A session that finished by itself still answers here; the saved copy is used only after
// EndSession.
KtCaptureStats KtCaptureEngine::Stats() const { return m->session ? m->session->Stats() : m->lastStats; }

// False once the session has finished, even though it is still held until StopCapture or the next
// start.
bool KtCaptureEngine::IsCapturing() const { return m->session && !m->session->Finished(); }

// The error of a held session comes first. If it has none, the saved error is returned, which may
// come from a failed start, an ended session or PrepareVideoRecording.
std::string KtCaptureEngine::LastError() const {
    if (m->session) {
        std::string e = m->session->Error();
        if (!e.empty()) return e;
    }
    return m->lastError;
}
