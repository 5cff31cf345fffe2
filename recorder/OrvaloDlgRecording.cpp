// Recording control: the engine made and prepared by timer 1; Start, Pause,
// Resume and Stop of recordings and previews in the three capture modes with
// the effects and inserts of their settings files; the image box and the
// volume slider.

#include "OrvaloDlg.h"

#include "ColorScheme.h"
#include "KtAudioEffectDlg.h"
#include "KtCheck.h"
#include "KtComboBox.h"
#include "KtEdit.h"
#include "KtMessageDlg.h"
#include "KtPipFile.h"
#include "KtVideoEffectDlg.h"
#include "KtSlider.h"

#include <memory>

namespace {

// Engine modes.
constexpr long kModeVideoRecord = 0, kModeVideoPreview = 1, kModeAudioRecord = 2, kModeAudioPreview = 3,
               kModeScreenRecord = 4, kModeScreenPreview = 5;

}  // namespace

// ---- timer 1: the engine ----

void COrvaloDlg::OnEngineTimer() {
    // Killing the timer first makes it run once; the ready flag turns away a later tick.
    KillTimer(TimerEngine);
    if (m_bEngineReady) return;
    CWaitCursor wait;
    CRect client;
    GetClientRect(&client);
    // The engine window leaves 10 pixels at the left and right, 45 at the top and 52 at the
    // bottom. A client area of 640 by 480 gives {10, 45, 630, 428}.
    const RECT area{10, 45, client.Width() - 10, client.Height() - 52};
    m_capture.CreateControl(CVFVideoCaptureX::GetClsid(), L"", WS_CHILD, area, this, IDC_ENGINE);
    m_capture.SetImageReadyHandler([this](long hBitmap) { OnImageReady(hBitmap); });
    PrepareEngine();
    PopulateLists();
    // Set last, so that OnComboSelChange and OnSliderChanged ignore notifications that arrive
    // while the lists are being filled.
    m_bEngineReady = TRUE;
    Invalidate(FALSE);
}

void COrvaloDlg::PrepareEngine() {
    m_capture.ClearAudioEffects();
    m_capture.SetAudioEffectsEnabled(TRUE);
    // ApplyAudioEffects later addresses the effects by the numbers 0 to 6, so the chain is emptied
    // before it is built again and must keep the order those numbers expect.
    CKtAudioEffectDlg::AddEngineEffects(&m_capture);
    m_capture.AudioEffectAmplify(0, 10000, FALSE);
    m_capture.SetLevelMeterEnabled(TRUE);
    m_capture.SetLevelMeterColor1(static_cast<long>(clrDlgBK));
    m_capture.SetLevelMeterColor3(static_cast<long>(clrDlgBK));
    m_capture.SetLevelMeterColor4(static_cast<long>(clrDlgBK));
    m_capture.SetLevelMeterColor5(static_cast<long>(clrDlgBK));
    m_capture.SetLevelMeterColor2(static_cast<long>(clrText));
    m_capture.SetLevelMeterColor6(static_cast<long>(clrText));
    m_capture.SetLevelMeterSize(30);
}

// ---- the settings files ----

void COrvaloDlg::LoadAudioEffects() {
    // Read works on a copy: when it fails, m_audioEffect and the engine's effect chain both stay
    // as they were. The values themselves reach the engine later, through ApplyAudioEffects.
    tagKtAudioEffect rec = m_audioEffect;
    if (!CKtAudioEffectFile::Read(CKtAudioEffectFile::Path(), rec)) return;
    m_audioEffect = rec;
    m_capture.ClearAudioEffects();
    m_capture.SetAudioEffectsEnabled(TRUE);
    CKtAudioEffectDlg::AddEngineEffects(&m_capture);
}

void COrvaloDlg::LoadPipSources() {
    // Cleared before the file is read, so that an unreadable file means no inserts rather than
    // those of the previous start.
    m_capture.ClearPipSources();
    std::vector<tagKtPipItem> items;
    if (!CKtPipFile::Read(CKtPipFile::Path(), items)) return;
    const BOOL videoMode = GetCaptureMode() == ModeVideo;
    const CString mainDevice = ControlText(IDC_VIDEO_DEVICE, CTRLKIND_COMBOBOX);
    // The "use best" choice of the main device is applied to the inserts as well; position, size
    // and frame rate come from each item.
    const BOOL useBest = IsChecked(IDC_USE_BEST);
    for (const tagKtPipItem& item : items) {
        // The main camera cannot be its own insert.
        if (videoMode && item.device.CompareNoCase(mainDevice) == 0) continue;
        m_capture.AddPipSource(item.device, item.format, useBest, item.frameRate, L"", item.x, item.y, item.width,
                               item.height);
    }
}

void COrvaloDlg::LoadVideoEffects() {
    // Defaults are put in first and the result of Read is ignored, so a missing file still leads
    // to a full set of values being sent. This differs from LoadAudioEffects, which keeps the
    // previous values.
    m_videoEffect = CKtVideoEffectFile::Defaults();
    CKtVideoEffectFile::Read(CKtVideoEffectFile::Path(), m_videoEffect);
    m_capture.ClearVideoEffects();
    m_capture.SetVideoEffectsEnabled(TRUE);
    CKtVideoEffectDlg::SendAll(&m_capture, m_videoEffect);
}

// Turns the stored settings into engine units and sends them to effects 0 to 6, each with its on
// or off state. OnStartPause calls it once the capture is known to run.
void COrvaloDlg::ApplyAudioEffects() {
    const tagKtAudioEffect& a = m_audioEffect;
    // The stored level is a percentage of the engine's scale in steps of 100: a level of 100 gives
    // 10000, the value PrepareEngine starts with.
    m_capture.AudioEffectAmplify(0, a.amplifyLevel * 100L, FALSE);
    m_capture.AudioEffectEnable(0, a.amplifyEnabled);
    // Bands are stored with an offset of 100, so that the stored number need not be negative: 100
    // gives 0, 130 gives 30 and 70 gives -30.
    for (long b = 0; b < 10; ++b) m_capture.AudioEffectEqualizerBand(1, b, a.equalizerBand[b] - 100L);
    m_capture.AudioEffectEnable(1, a.equalizerEnabled);
    m_capture.AudioEffectEqualizerRefresh(1, 9, FALSE);
    m_capture.AudioEffectDynamicAmplify(2, a.dynamicRelease, a.dynamicMaxAmp, a.dynamicRelease);
    m_capture.AudioEffectEnable(2, a.dynamicEnabled);
    m_capture.AudioEffectEcho(3, a.echoGain, a.echoDelay, a.echoHighPass, a.echoKillMain, a.echoCount);
    m_capture.AudioEffectEnable(3, a.echoEnabled);
    m_capture.AudioEffectSound3D(4, a.sound3DAmp);
    m_capture.AudioEffectEnable(4, a.sound3DEnabled);
    m_capture.AudioEffectTrueBass(5, 200, FALSE, a.bassVolume);
    m_capture.AudioEffectEnable(5, a.bassEnabled);
    m_capture.AudioEffectPitch(6, 9, a.pitch, a.pitchQuality, FALSE);
    m_capture.AudioEffectEnable(6, a.pitchEnabled);
}

// ---- settings hidden while capturing ----

void COrvaloDlg::DisableSettings(BOOL screen) {
    // The area controls are touched only for a screen capture. EnableSettings must name the same
    // controls with the same flag, or some would stay hidden after a stop.
    if (screen) {
        for (int id : {IDC_AREA_X, IDC_AREA_Y, IDC_AREA_WIDTH, IDC_AREA_HEIGHT})
            if (CKtButton* c = Control(id, CTRLKIND_EDIT)) c->Show(FALSE, FALSE);
        if (CKtButton* c = Control(IDC_MANUAL_AREA, CTRLKIND_TEXTBUTTON)) c->Show(FALSE, FALSE);
    }
    for (int id : {IDC_RESIZE_WIDTH, IDC_RESIZE_HEIGHT, IDC_OUTPUT_FILE})
        if (CKtButton* c = Control(id, CTRLKIND_EDIT)) c->Show(FALSE, FALSE);
    for (int id : {IDC_PREVIEW, IDC_RECORD})
        if (CKtButton* c = Control(id, CTRLKIND_RADIO)) c->Show(FALSE, FALSE);
    // The volume slider works the other way round from the settings: it appears during a capture,
    // if audio is checked, and EnableSettings hides it again.
    if (CKtSlider* volume = Volume()) volume->Show(IsChecked(IDC_RECORD_AUDIO), FALSE);
    Invalidate(FALSE);
}

void COrvaloDlg::EnableSettings(BOOL screen) {
    if (screen) {
        for (int id : {IDC_AREA_X, IDC_AREA_Y, IDC_AREA_WIDTH, IDC_AREA_HEIGHT})
            if (CKtButton* c = Control(id, CTRLKIND_EDIT)) c->Show(TRUE, FALSE);
        if (CKtButton* c = Control(IDC_MANUAL_AREA, CTRLKIND_TEXTBUTTON)) c->Show(TRUE, FALSE);
    }
    for (int id : {IDC_RESIZE_WIDTH, IDC_RESIZE_HEIGHT, IDC_OUTPUT_FILE})
        if (CKtButton* c = Control(id, CTRLKIND_EDIT)) c->Show(TRUE, FALSE);
    for (int id : {IDC_PREVIEW, IDC_RECORD})
        if (CKtButton* c = Control(id, CTRLKIND_RADIO)) c->Show(TRUE, FALSE);
    if (CKtSlider* volume = Volume()) volume->Show(FALSE, FALSE);
    Invalidate(FALSE);
}

// ---- start ----

void COrvaloDlg::StartRecording(int mode) {
    // This is the path ValidateOutputFile has just checked and, if needed, completed with its
    // extension.
    const CString output = ControlText(IDC_OUTPUT_FILE, CTRLKIND_EDIT);
    DisableSettings(mode == ModeScreen);
    m_capture.ShowWindow(SW_SHOW);
    // Shared by the screen and video modes, where audio is optional. The audio mode does not use
    // it, as it records sound regardless of the check box and has no video codec to set.
    auto audioAndCodec = [this] {
        if (IsChecked(IDC_RECORD_AUDIO)) {
            m_capture.SetAudioRecordEnabled(TRUE);
            m_capture.SetAudioPlaybackEnabled(FALSE);
            ApplyAudioInput();
            ApplyAudioFormat();
        } else {
            m_capture.SetAudioRecordEnabled(FALSE);
            m_capture.SetAudioPlaybackEnabled(FALSE);
        }
        ApplyVideoCodec();
    };
    switch (mode) {
    case ModeScreen: {
        m_capture.SetMode(kModeScreenRecord);
        m_capture.SetRendererMode(3);
        if (IsChecked(IDC_CUSTOM_AREA, CTRLKIND_RADIO)) {
            // The encoder wants sizes in multiples of 4; the edits show what is recorded.
            const RECT r = ReadCustomRect();
            CString text;
            // Integer division drops the remainder: 323 / 4 * 4 gives 320 and 241 / 4 * 4 gives
            // 240. OnStartPause has already refused sizes under 4, so the result is not 0.
            text.Format(L"%d", (r.right - r.left) / 4 * 4);
            if (CKtButton* c = Control(IDC_AREA_WIDTH, CTRLKIND_EDIT)) c->SetText(text, TRUE);
            text.Format(L"%d", (r.bottom - r.top) / 4 * 4);
            if (CKtButton* c = Control(IDC_AREA_HEIGHT, CTRLKIND_EDIT)) c->SetText(text, TRUE);
        }
        // Reads the edits again and rounds in the same way. Sizes already rounded above do not
        // change, so the engine and the edits agree.
        ApplyScreenArea(TRUE);
        m_capture.SetScreenFrameRate(GetFrameRate());
        m_capture.SetScreenCaptureCursor(IsChecked(IDC_CAPTURE_CURSOR));
        audioAndCodec();
        m_capture.SetOutputFormat(GetOutputFormatCode());
        m_capture.SetOutputFile(output);
        break;
    }
    case ModeVideo:
        m_capture.SetMode(kModeVideoRecord);
        m_capture.SetRendererMode(0);
        ApplyVideoSource();
        audioAndCodec();
        m_capture.SetOutputFormat(GetOutputFormatCode());
        m_capture.PrepareVideoRecording();
        ApplyResizeSettings();
        m_capture.SetOutputFile(output);
        break;
    default:
        m_capture.SetMode(kModeAudioRecord);
        m_capture.SetAudioRecordOption(FALSE);
        m_capture.SetOutputFile(output);
        m_capture.SetAudioRecordEnabled(TRUE);
        m_capture.SetAudioPlaybackEnabled(FALSE);
        ApplyAudioInput();
        m_capture.SetRendererMode(3);
        m_capture.SetOutputFormat(GetOutputFormatCode());
        ApplyAudioFormat();
        m_capture.SetAudioOutputDevice(L"");
        break;
    }
    // Comes after mode, sources, formats and file are set. Success is not known here; the caller
    // asks CheckStarted.
    m_capture.StartCapture();
}

// Mirrors StartRecording without an output file or codecs: audio recording is off in each mode,
// and sound is at most played back. The screen area is passed unrounded, because the multiple of 4
// is a need of the encoder.
void COrvaloDlg::StartPreview(int mode) {
    DisableSettings(mode == ModeScreen);
    m_capture.ShowWindow(SW_SHOW);
    auto firstOutputDevice = [this] {
        // Without an output device the engine's current choice is left alone, since there is no
        // name 0 to ask for.
        if (m_capture.AudioOutputDeviceCount() > 0) m_capture.SetAudioOutputDevice(m_capture.AudioOutputDeviceName(0));
    };
    switch (mode) {
    case ModeScreen:
        m_capture.SetMode(kModeScreenPreview);
        m_capture.SetRendererMode(0);
        ApplyScreenArea(FALSE);
        m_capture.SetScreenFrameRate(GetFrameRate());
        m_capture.SetScreenCaptureCursor(IsChecked(IDC_CAPTURE_CURSOR));
        m_capture.SetAudioRecordEnabled(FALSE);
        if (IsChecked(IDC_RECORD_AUDIO)) {
            m_capture.SetAudioPlaybackEnabled(TRUE);
            ApplyAudioInput();
        } else {
            m_capture.SetAudioPlaybackEnabled(FALSE);
        }
        break;
    case ModeVideo:
        m_capture.SetMode(kModeVideoPreview);
        m_capture.SetRendererMode(0);
        ApplyVideoSource();
        m_capture.SetOutputFormat(GetOutputFormatCode());
        m_capture.SetAudioRecordEnabled(FALSE);
        if (IsChecked(IDC_RECORD_AUDIO)) {
            m_capture.SetAudioPlaybackEnabled(TRUE);
            ApplyAudioInput();
            firstOutputDevice();
            // A starting value: once the preview runs, OnStartPause replaces it with the position
            // of the volume slider, if there is one.
            m_capture.SetVolume(1000);
        } else {
            m_capture.SetAudioPlaybackEnabled(FALSE);
        }
        ApplyResizeSettings();
        break;
    default:
        m_capture.SetMode(kModeAudioPreview);
        m_capture.SetAudioRecordEnabled(FALSE);
        m_capture.SetAudioPlaybackEnabled(TRUE);
        ApplyAudioInput();
        firstOutputDevice();
        break;
    }
    m_capture.StartCapture();
}

BOOL COrvaloDlg::CheckStarted() {
    if (m_capture.Engine().IsCapturing()) return TRUE;
    // Nothing runs: undo every step, so the window does not pretend to record.
    const CString reason = CString(m_capture.LastError());
    // The reason was copied before this call, because OnStop goes into the engine again. The
    // capture state is still idle at this point, so OnStop does not take the failed attempt for
    // the last recording.
    OnStop();
    ShowMessage(CString(L"Cannot start: ") + (reason.IsEmpty() ? CString(L"the capture did not start") : reason));
    return FALSE;
}

// One button serves three states: running goes to paused, paused goes back to running, and idle
// makes a new start. The start can be given up at several points, and the state stays idle until
// the last step, so the next click begins afresh.
void COrvaloDlg::OnStartPause() {
    if (!m_bEngineReady) return;
    const BOOL record = IsChecked(IDC_RECORD, CTRLKIND_RADIO);
    if (m_nCaptureState == CAPTURE_RUNNING) {
        m_nCaptureState = CAPTURE_PAUSED;
        m_capture.PauseCapture();
        if (record) {
            SetStartTooltip(L"F11");
            OnPausedIndicators();
        }
        SetStartText(L"Resume");
        return;
    }
    if (m_nCaptureState == CAPTURE_PAUSED) {
        m_nCaptureState = CAPTURE_RUNNING;
        m_capture.ResumeCapture();
        if (record) {
            SetStartTooltip(L"F12");
            OnResumedIndicators();
        }
        SetStartText(L"Pause");
        return;
    }

    const int mode = GetCaptureMode();
    // 1. The custom rectangle of a recording.
    if (record && IsChecked(IDC_CUSTOM_AREA, CTRLKIND_RADIO)) {
        const RECT r = ReadCustomRect();
        const int w = r.right - r.left;
        const int h = r.bottom - r.top;
        // An empty rectangle ends the start without a message, before settings are loaded or the
        // engine is touched.
        if (w <= 0 || h <= 0) return;
        // A screen recording's size is rounded down to a multiple of 4: a
        // width or height under 4 is as empty as 0.
        if (mode == ModeScreen && (w < 4 || h < 4)) return;
        m_rcLastCapture = r;
        // The edits get the numbers as they were understood: a width of "640px" becomes "640", and
        // an empty width becomes the default "320".
        const int values[] = {r.left, r.top, w, h};
        const int edits[] = {IDC_AREA_X, IDC_AREA_Y, IDC_AREA_WIDTH, IDC_AREA_HEIGHT};
        for (int i = 0; i < 4; ++i) {
            CString text;
            text.Format(L"%d", values[i]);
            if (CKtButton* c = Control(edits[i], CTRLKIND_EDIT)) c->SetText(text, TRUE);
        }
    }
    // 2 to 5.
    CWaitCursor wait;
    // The files are read at each start, so changes saved since the last capture take effect.
    LoadAudioEffects();
    LoadPipSources();
    LoadVideoEffects();
    // 6, 7.
    if (!record) {
        ModifyStyleEx(WS_EX_LAYERED, 0);
        StartPreview(mode);
        if (!CheckStarted()) return;
        // The engine takes the slider's position now, because OnSliderChanged reports later
        // movements only.
        if (CKtSlider* volume = Volume()) m_capture.SetVolume(static_cast<long>(volume->GetPos()));
        SetStartTooltip(L"");
        OnPreviewIndicatorsStart();
    } else {
        // Checked before the window is minimized and the engine set up, so a refused path leaves
        // the window in place with its settings visible.
        if (!ValidateOutputFile()) return;
        ModifyStyleEx(WS_EX_LAYERED, 0);
        // The window must be out of the way before the screen is captured. SendMessage returns
        // after the command is handled, whereas a posted message would wait until StartRecording
        // is over. OnStop restores the window.
        if (mode == ModeScreen) SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        StartRecording(mode);
        if (!CheckStarted()) return;
        if (CKtButton* elapsed = Control(IDC_ELAPSED, CTRLKIND_STATIC)) {
            elapsed->SetText(L"00:00:00", FALSE);
            elapsed->Show(TRUE, TRUE);
        }
        SetTimer(TimerElapsed, ElapsedPeriodMs);
        SetStartTooltip(L"F12");
        OnRecordIndicatorsStart();
    }
    // 8, 9.
    ApplyAudioEffects();
    // While the state was idle, OnCaptureStopped ignored messages; from here on a stop by the
    // engine is reported.
    m_nCaptureState = CAPTURE_RUNNING;
    SetStartText(L"Pause");
}

// ---- stop ----

void COrvaloDlg::OnStop() {
    // Has to work in any state: besides the stop of a running capture, OnCancel calls it without
    // looking at the state, and CheckStarted calls it after a failed start.
    const int mode = GetCaptureMode();
    KillTimer(TimerBlink);
    KillTimer(TimerElapsed);
    if (CKtButton* elapsed = Control(IDC_ELAPSED, CTRLKIND_STATIC)) elapsed->Show(FALSE, TRUE);
    EnableSettings(mode == ModeScreen);
    // Before the engine timer has run there is neither an engine window nor a ready engine, so
    // both calls are guarded.
    if (m_capture.GetSafeHwnd()) m_capture.ShowWindow(SW_HIDE);
    if (m_bEngineReady) m_capture.StopCapture();
    ClearImageBox();
    // Only a recording that really ran names the last recording.
    const BOOL wasRecording = m_nCaptureState != CAPTURE_IDLE && IsChecked(IDC_RECORD, CTRLKIND_RADIO);
    // OnCancel hands this path over to the host. A preview leaves the path of the previous
    // recording in place. The test above needs the old capture state, so it must stay ahead of the
    // change to idle.
    if (wasRecording) m_strLastOutputFile = ControlText(IDC_OUTPUT_FILE, CTRLKIND_EDIT);
    OnStopIndicators(wasRecording);
    m_nCaptureState = CAPTURE_IDLE;
    SetStartText(L"Start");
    SetStartTooltip(L"");
    SetWindowAlpha(m_hWnd, 255);
    // Brings back a window that OnStartPause minimized for a screen recording.
    ShowWindow(SW_RESTORE);
    SetForegroundWindow();
}

LRESULT COrvaloDlg::OnCaptureStopped(WPARAM, LPARAM) {
    // OnStop leaves the state idle, so a message handled after a stop by the user is not reported
    // as an unexpected end.
    if (m_nCaptureState == CAPTURE_IDLE) return 0;
    // The engine ended the recording itself (disk full, device gone): the
    // file holds what was written and counts as the last recording.
    const CString reason = CString(m_capture.LastError());
    OnStop();
    ShowMessage(CString(L"The recording stopped: ") +
                (reason.IsEmpty() ? CString(L"the capture ended unexpectedly") : reason));
    return 0;
}

// ---- indicators of the window itself ----

void COrvaloDlg::OnElapsedTimer() {
    if (!m_bEngineReady) return;
    const long s = m_capture.ElapsedSeconds();
    CString text;
    // 3725 seconds give 3725 / 3600 = 1, (3725 / 60) % 60 = 2 and 3725 % 60 = 5, shown as
    // "01:02:05". The hours are not wrapped, so 100 hours show three digits.
    text.Format(L"%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>((s / 60) % 60),
                static_cast<int>(s % 60));
    if (CKtButton* elapsed = Control(IDC_ELAPSED, CTRLKIND_STATIC)) elapsed->SetText(text, TRUE);
}

void COrvaloDlg::SetStartText(const wchar_t* text) {
    if (CKtButton* start = Control(IDC_START, CTRLKIND_TEXTBUTTON)) start->SetText(text, TRUE);
}

void COrvaloDlg::SetStartTooltip(const wchar_t* text) {
    if (CKtButton* start = Control(IDC_START, CTRLKIND_TEXTBUTTON)) start->SetTooltip(text);
}

// ---- image box and volume ----

void COrvaloDlg::OnImageReady(long hBitmap) {
    CKtButton* box = ImageBox();
    if (!box || !hBitmap) return;
    // The bitmap is the wrapper's until this returns: the box keeps a copy.
    std::unique_ptr<Gdiplus::Bitmap> image(
        Gdiplus::Bitmap::FromHBITMAP(reinterpret_cast<HBITMAP>(static_cast<intptr_t>(hBitmap)), nullptr));
    box->SetImage(image.get());
    box->Draw(nullptr, nullptr);
}

void COrvaloDlg::ClearImageBox() {
    if (CKtButton* box = ImageBox()) {
        box->SetImage(nullptr);
        box->Draw(nullptr, nullptr);
    }
}

LRESULT COrvaloDlg::OnSliderChanged(WPARAM wParam, LPARAM) {
    CKtSlider* volume = Volume();
    // The message carries the sending control as a pointer; messages from other sliders are
    // ignored, as are movements before the engine is ready.
    if (!volume || reinterpret_cast<CKtButton*>(wParam) != volume || !m_bEngineReady) return 0;
    m_capture.SetVolume(static_cast<long>(volume->GetPos()));
    return 0;
}
