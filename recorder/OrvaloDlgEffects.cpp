// The video effect preview, the audio effect dialog and the
// picture-in-picture dialog, each run modally with the engine. Reached only
// once the engine is ready.

#include "OrvaloDlg.h"

#include "KtAudioEffectDlg.h"
#include "KtPIPDlg.h"
#include "KtVideoEffectDlg.h"
#include "mfc/CWaitCursor.h"

namespace {
// Engine modes used here.
constexpr long kModeVideoPreview = 1, kModeAudioPreview = 3, kModeScreenPreview = 5;
// The main device name the picture-in-picture dialog gets when the main
// recording uses no video device.
constexpr const wchar_t* kNoMainDevice = L"kk";
}  // namespace

void COrvaloDlg::OnVideoEffect() {
    const int mode = GetCaptureMode();
    if (mode == ModeAudio) return;
    const double frameRate = GetFrameRate();
    // The preview covers the settings: their real edit windows go too.
    ShowSettingsEditWindows(FALSE);
    m_capture.ShowWindow(SW_SHOW);
    ModifyStyleEx(WS_EX_LAYERED, 0);
    m_capture.ClearVideoEffects();
    m_capture.SetVideoEffectsEnabled(TRUE);
    if (mode == ModeScreen) {
        m_capture.SetMode(kModeScreenPreview);
        m_capture.SetRendererMode(0);
        ApplyScreenArea(FALSE);
        m_capture.SetScreenFrameRate(frameRate);
        m_capture.SetScreenCaptureCursor(IsChecked(IDC_CAPTURE_CURSOR));
    } else {
        m_capture.SetMode(kModeVideoPreview);
        m_capture.SetRendererMode(0);
        ApplyVideoSource();
        m_capture.SetOutputFormat(GetOutputFormatCode());
        ApplyResizeSettings();
    }
    m_capture.SetAudioRecordEnabled(FALSE);
    m_capture.SetAudioPlaybackEnabled(FALSE);
    m_capture.StartCapture();

    CKtVideoEffectDlg dlg(&m_capture, this);
    dlg.DoModal();

    CWaitCursor wait;
    m_capture.SetVideoEffectsEnabled(FALSE);
    m_capture.ClearVideoEffects();
    m_capture.StopCapture();
    m_capture.ShowWindow(SW_HIDE);
    SetWindowAlpha(m_hWnd, 255);
    ShowSettingsEditWindows(TRUE);
}

void COrvaloDlg::OnAudioEffect() {
    ApplyAudioInput();
    m_capture.SetMode(kModeAudioPreview);
    CKtAudioEffectDlg dlg(&m_capture, this);
    dlg.DoModal();
    ClearImageBox();
}

void COrvaloDlg::OnPictureInPicture() {
    const CSize base = GetPipBaseSize();
    const CString mainDevice = GetCaptureMode() == ModeVideo ? ControlText(IDC_VIDEO_DEVICE, CTRLKIND_COMBOBOX)
                                                             : CString(kNoMainDevice);
    CKtPIPDlg dlg(&m_capture, mainDevice, base.cx, base.cy, this);
    dlg.DoModal();
}
