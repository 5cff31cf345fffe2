#pragma once
// CVFVideoCaptureX: the capture engine as a child window of the main window.
//
// The window (control identifier 51 in the recorder) is made with
// CreateControl(kClsid, L"", WS_CHILD, rect, parent, 51): hidden until shown.
// It owns one KtCaptureEngine and forwards every operation and property under
// the engine's names (properties as Set<Property>(value)); KtEngineDispid.h
// gives their dispatch numbers. The engine is made on first use (CreateControl
// or any call before it), so its device lists are read then.
//
// What the window does with the engine's output
//   - Preview: while the window is visible the engine renders its live
//     picture (or, in the audio modes, its level meter) fitted into the client
//     area; each new picture is posted to the window, which fetches the newest
//     and repaints, centred on black.
//   - ImageReady (DISPID 233): a few times a second the engine's snapshot
//     reaches the handler set with SetImageReadyHandler, on the UI thread (also
//     inside nested modal loops, since it travels as a posted message), as a
//     32-bit DIB section HBITMAP passed as a 64-bit integer. The bitmap belongs
//     to the window and is deleted when the handler returns: copy it (for
//     example Gdiplus::Bitmap::FromHBITMAP) to keep it. Snapshots that arrive
//     while one is still waiting to be delivered replace it.
//   - A recording that ends by itself (disk full, device gone, write error):
//     UM_CAPTURESTOPPED is posted to the parent window, wParam = this window's
//     control identifier, lParam 0; LastError() gives the reason.
//
// Threads: every member is called on the UI thread. The engine's workers only
// post messages (PostMessage is thread-safe); nothing of the window is touched
// from them.

#include "KtCaptureEngine.h"
#include "KtEngineDispid.h"
#include "mfc/Mfc.h"

#include <functional>
#include <memory>
#include <string>

// Posted to the parent when a recording stops by itself (see above).
constexpr UINT UM_CAPTURESTOPPED = WM_APP + 340;

class CVFVideoCaptureX : public CWnd {
public:
    // The control's class identifier; CreateControl takes no other.
    static constexpr const wchar_t* kClsid = L"{1DD217B2-D8FE-4773-9195-70FDC835DC0E}";
    static LPCWSTR GetClsid() { return kClsid; }

    // The ImageReady sink: the bitmap handle as a 64-bit integer.
    using ImageReadyHandler = std::function<void(long hBitmap)>;
    static_assert(sizeof(long) >= sizeof(void*), "a handle fits a long");

    CVFVideoCaptureX();
    ~CVFVideoCaptureX() override;

    // Makes the window (WS_VISIBLE in `dwStyle` shows it at once). FALSE for
    // another class identifier, or when the window cannot be made.
    BOOL CreateControl(LPCWSTR pszClsid, LPCWSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID);

    void SetImageReadyHandler(ImageReadyHandler handler) { m_onImageReady = std::move(handler); }

    // The engine itself, for what the recorder's names do not cover
    // (statistics, the preview picture).
    KtCaptureEngine& Engine();
    std::string LastError() { return Engine().LastError(); }

    // ---- Lists -----------------------------------------------------------
    long AudioInputDeviceCount() { return Engine().AudioInputDeviceCount(); }
    CString AudioInputDeviceName(long index) { return Engine().AudioInputDeviceName(index); }
    void FinishDeviceListing() { Engine().FinishDeviceListing(); }
    void RefreshAudioInputLines() { Engine().RefreshAudioInputLines(); }
    long AudioInputLineCount() { return Engine().AudioInputLineCount(); }
    CString AudioInputLineName(long index) { return Engine().AudioInputLineName(index); }
    BOOL AudioInputDeviceHasSettings() { return Engine().AudioInputDeviceHasSettings(); }
    void ShowAudioInputDeviceSettings() { Engine().ShowAudioInputDeviceSettings(); }
    long AudioCodecCount() { return Engine().AudioCodecCount(); }
    CString AudioCodecName(long index) { return Engine().AudioCodecName(index); }
    BOOL AudioCodecHasSettings(LPCWSTR name, long index) { return Engine().AudioCodecHasSettings(Str(name), index); }
    void ShowAudioCodecSettings(LPCWSTR name, long index) { Engine().ShowAudioCodecSettings(Str(name), index); }
    long AudioOutputDeviceCount() { return Engine().AudioOutputDeviceCount(); }
    CString AudioOutputDeviceName(long index) { return Engine().AudioOutputDeviceName(index); }
    long VideoInputDeviceCount() { return Engine().VideoInputDeviceCount(); }
    CString VideoInputDeviceName(long index) { return Engine().VideoInputDeviceName(index); }
    void RefreshVideoFormats() { Engine().RefreshVideoFormats(); }
    long VideoFormatCount() { return Engine().VideoFormatCount(); }
    CString VideoFormatName(long index) { return Engine().VideoFormatName(index); }
    void RefreshVideoFrameRates() { Engine().RefreshVideoFrameRates(); }
    long VideoFrameRateCount() { return Engine().VideoFrameRateCount(); }
    CString VideoFrameRateName(long index) { return Engine().VideoFrameRateName(index); }
    BOOL VideoInputDeviceHasSettings() { return Engine().VideoInputDeviceHasSettings(); }
    void ShowVideoInputDeviceSettings() { Engine().ShowVideoInputDeviceSettings(); }
    long VideoCodecCount() { return Engine().VideoCodecCount(); }
    CString VideoCodecName(long index) { return Engine().VideoCodecName(index); }
    BOOL VideoCodecHasSettings(LPCWSTR name, long index) { return Engine().VideoCodecHasSettings(Str(name), index); }
    void ShowVideoCodecSettings(LPCWSTR name, long index) { Engine().ShowVideoCodecSettings(Str(name), index); }

    // ---- Recording -------------------------------------------------------
    // Both also clear the picture the window shows, so a new capture never
    // starts with the last frame of the previous one. A screen capture's
    // start keeps the windows painted (not their input) while it waits for
    // the desktop, as on a Wayland desktop, whose portal may ask the user.
    void StartCapture();
    void StopCapture();
    void PauseCapture() { Engine().PauseCapture(); }
    void ResumeCapture() { Engine().ResumeCapture(); }
    void PrepareVideoRecording() { Engine().PrepareVideoRecording(); }
    // On a Wayland desktop, opens what display reads (region selection's
    // frozen copy, the magnifier) read the screen from, keeping the windows
    // painted while the desktop sets it up; nothing elsewhere.
    static void PrepareScreenReads();
    long ElapsedSeconds() { return Engine().ElapsedSeconds(); }
    void SetVolume(long volume) { Engine().SetVolume(volume); }

    // ---- Audio effects ---------------------------------------------------
    void ClearAudioEffects() { Engine().ClearAudioEffects(); }
    long AudioEffectAdd(long type, BOOL reserved) { return Engine().AudioEffectAdd(type, reserved != FALSE); }
    void AudioEffectAmplify(long index, long level, BOOL reserved) {
        Engine().AudioEffectAmplify(index, level, reserved != FALSE);
    }
    void AudioEffectDynamicAmplify(long index, long release, long maximum, long release2) {
        Engine().AudioEffectDynamicAmplify(index, release, maximum, release2);
    }
    void AudioEffectEcho(long index, long gain, long delay, BOOL highPass, BOOL killMain, long count) {
        Engine().AudioEffectEcho(index, gain, delay, highPass != FALSE, killMain != FALSE, count);
    }
    void AudioEffectEnable(long index, BOOL enabled) { Engine().AudioEffectEnable(index, enabled != FALSE); }
    void AudioEffectEqualizerRefresh(long index, long lastBand, BOOL reserved) {
        Engine().AudioEffectEqualizerRefresh(index, lastBand, reserved != FALSE);
    }
    long AudioEffectEqualizerBandGet(long index, long band) { return Engine().AudioEffectEqualizerBandGet(index, band); }
    void AudioEffectEqualizerBand(long index, long band, long value) {
        Engine().AudioEffectEqualizerBand(index, band, value);
    }
    long AudioEffectEqualizerPresetCount() { return Engine().AudioEffectEqualizerPresetCount(); }
    CString AudioEffectEqualizerPresetName(long preset) { return Engine().AudioEffectEqualizerPresetName(preset); }
    void AudioEffectEqualizerPresetApply(long index, LPCWSTR presetName) {
        Engine().AudioEffectEqualizerPresetApply(index, Str(presetName));
    }
    void AudioEffectPitch(long index, long reserved, long pitch, long quality, BOOL reserved2) {
        Engine().AudioEffectPitch(index, reserved, pitch, quality, reserved2 != FALSE);
    }
    void AudioEffectSound3D(long index, long amplification) { Engine().AudioEffectSound3D(index, amplification); }
    void AudioEffectTrueBass(long index, long frequency, BOOL reserved, long volume) {
        Engine().AudioEffectTrueBass(index, frequency, reserved != FALSE, volume);
    }

    // ---- Video effects ---------------------------------------------------
    void ClearVideoEffects() { Engine().ClearVideoEffects(); }
    void VideoEffectSet(long index, long reserved1, long reserved2, BOOL enabled, long type, double value,
                        LPCWSTR reserved3) {
        Engine().VideoEffectSet(index, reserved1, reserved2, enabled != FALSE, type, value, Str(reserved3));
    }

    // ---- Picture in picture ----------------------------------------------
    void ClearPipSources() { Engine().ClearPipSources(); }
    BOOL AddPipSource(LPCWSTR device, LPCWSTR format, BOOL useBest, double frameRate, LPCWSTR reserved, long x,
                      long y, long width, long height) {
        return Engine().AddPipSource(Str(device), Str(format), useBest != FALSE, frameRate, Str(reserved), x, y,
                                     width, height);
    }

    // ---- Properties (write only) ------------------------------------------
    void SetAudioBitsPerSample(long v) { Engine().SetAudioBitsPerSample(v); }
    void SetAudioChannels(long v) { Engine().SetAudioChannels(v); }
    void SetAudioSampleRate(long v) { Engine().SetAudioSampleRate(v); }
    void SetLevelMeterColor1(long v) { Engine().SetLevelMeterColor1(v); }
    void SetLevelMeterColor2(long v) { Engine().SetLevelMeterColor2(v); }
    void SetLevelMeterColor3(long v) { Engine().SetLevelMeterColor3(v); }
    void SetLevelMeterColor4(long v) { Engine().SetLevelMeterColor4(v); }
    void SetLevelMeterColor5(long v) { Engine().SetLevelMeterColor5(v); }
    void SetLevelMeterColor6(long v) { Engine().SetLevelMeterColor6(v); }
    void SetLevelMeterSize(long v) { Engine().SetLevelMeterSize(v); }
    void SetMode(long v) {
        m_mode = v;
        Engine().SetMode(v);
    }
    void SetOutputFormat(long v) { Engine().SetOutputFormat(v); }
    void SetScreenLeft(long v) { Engine().SetScreenLeft(v); }
    void SetScreenTop(long v) { Engine().SetScreenTop(v); }
    void SetScreenRight(long v) { Engine().SetScreenRight(v); }
    void SetScreenBottom(long v) { Engine().SetScreenBottom(v); }
    void SetRendererMode(long v) { Engine().SetRendererMode(v); }
    void SetVideoResizeMode(long v) { Engine().SetVideoResizeMode(v); }
    void SetVideoResizeWidth(long v) { Engine().SetVideoResizeWidth(v); }
    void SetVideoResizeHeight(long v) { Engine().SetVideoResizeHeight(v); }
    void SetAudioInputDeviceEnabled(BOOL v) { Engine().SetAudioInputDeviceEnabled(v != FALSE); }
    void SetAudioEffectsEnabled(BOOL v) { Engine().SetAudioEffectsEnabled(v != FALSE); }
    void SetAudioPlaybackEnabled(BOOL v) { Engine().SetAudioPlaybackEnabled(v != FALSE); }
    void SetAudioRecordEnabled(BOOL v) { Engine().SetAudioRecordEnabled(v != FALSE); }
    void SetAudioCodecEnabled(BOOL v) { Engine().SetAudioCodecEnabled(v != FALSE); }
    void SetLevelMeterEnabled(BOOL v) { Engine().SetLevelMeterEnabled(v != FALSE); }
    void SetAudioRecordOption(BOOL v) { Engine().SetAudioRecordOption(v != FALSE); }
    void SetScreenFullScreen(BOOL v) { Engine().SetScreenFullScreen(v != FALSE); }
    void SetScreenCaptureCursor(BOOL v) { Engine().SetScreenCaptureCursor(v != FALSE); }
    void SetVideoFormatUseBest(BOOL v) { Engine().SetVideoFormatUseBest(v != FALSE); }
    void SetVideoResizeEnabled(BOOL v) { Engine().SetVideoResizeEnabled(v != FALSE); }
    void SetVideoEffectsEnabled(BOOL v) { Engine().SetVideoEffectsEnabled(v != FALSE); }
    void SetVideoCodecEnabled(BOOL v) { Engine().SetVideoCodecEnabled(v != FALSE); }
    void SetScreenFrameRate(double v) { Engine().SetScreenFrameRate(v); }
    void SetVideoFrameRate(double v) { Engine().SetVideoFrameRate(v); }
    void SetAudioInputDevice(LPCWSTR v) { Engine().SetAudioInputDevice(Str(v)); }
    void SetAudioInputLine(LPCWSTR v) { Engine().SetAudioInputLine(Str(v)); }
    void SetAudioCodec(LPCWSTR v) { Engine().SetAudioCodec(Str(v)); }
    void SetAudioOutputDevice(LPCWSTR v) { Engine().SetAudioOutputDevice(Str(v)); }
    void SetOutputFile(LPCWSTR v) { Engine().SetOutputFile(Str(v)); }
    void SetVideoInputDevice(LPCWSTR v) { Engine().SetVideoInputDevice(Str(v)); }
    void SetVideoFormat(LPCWSTR v) { Engine().SetVideoFormat(Str(v)); }
    void SetVideoCodec(LPCWSTR v) { Engine().SetVideoCodec(Str(v)); }

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnPreviewReady(WPARAM, LPARAM);
    afx_msg LRESULT OnSnapshotReady(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    struct Mailbox;

    static std::wstring Str(LPCWSTR s) { return s ? std::wstring(s) : std::wstring(); }
    // Tells the engine how large a preview picture to render: the client
    // size while the window is visible, nothing while it is hidden.
    void UpdatePreviewSize(bool visible);
    void ClearPicture();

    std::unique_ptr<KtCaptureEngine> m_engine;
    long m_mode = 0;  // the last Mode set (4 and 5 read the screen)
    // Shared with the engine's handlers, which run on worker threads; every
    // field is guarded by its lock.
    std::shared_ptr<Mailbox> m_mailbox;
    ImageReadyHandler m_onImageReady;
    HBITMAP m_picture = nullptr;  // the newest preview picture, owned
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
};
