// The tray icon and its menu, the global F12 / F11 hot keys and the blinking
// recording indicators of the main window (tray icon and area frame). The
// recording steps call the indicator members at fixed points.
//
// While one of the window's modal dialogs runs (the main window is then
// disabled by the modal loop) the tray starts, stops and ends nothing: the
// dialog decides first. A click may still bring a hidden window back.

#include "OrvaloDlg.h"

#include "KtCphook.h"
#include "KtMenuEx.h"

#include <cstdlib>

namespace {

// The blink phase, toggled by every tick of timer 3 and never reset: the
// first frame of a recording's blinking is whichever comes next.
int g_nBlinkFlag = 0;

// Icons of the program's resources.
enum : UINT {
    IconIdle = COrvaloResources::kIconProgram,
    IconPaused = COrvaloResources::kIconPaused,
    IconBlinkA = COrvaloResources::kIconBlinkOn,
    IconBlinkB = COrvaloResources::kIconBlinkOff
};

}  // namespace

BOOL COrvaloDlg::IsModalDialogRunning() const { return m_hWnd && !::IsWindowEnabled(m_hWnd); }

void COrvaloDlg::InitTray() {
    // ORVALO_BENCH_NO_AREA_FRAME: a benchmark's switch to measure a
    // custom-area recording without the frame; nothing else sets it.
    if (!m_areaFrame.GetSafeHwnd() && !std::getenv("ORVALO_BENCH_NO_AREA_FRAME"))
        m_areaFrame.CreateAreaFrame(RGB(255, 0, 0));

    m_nid = NOTIFYICONDATAW();
    m_nid.cbSize = sizeof(NOTIFYICONDATAW);
    m_nid.hWnd = m_hWnd;
    m_nid.uID = IconIdle;
    m_nid.uCallbackMessage = UM_TRAYICON;
    m_nid.hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(IconIdle));
    wcsncpy(m_nid.szTip, L"Capture Ready", 127);
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    ::Shell_NotifyIconW(NIM_ADD, &m_nid);

    m_pTrayMenu = std::make_unique<CKtMenuEx>();
    m_pTrayMenu->Create();
    m_pTrayMenu->AppendItem(IDC_START, L"Start");
    m_pTrayMenu->AppendItem(IDC_STOP, L"Stop");
    m_pTrayMenu->AppendSeparator();
    m_pTrayMenu->AppendItem(IDCANCEL, L"Exit");
}

void COrvaloDlg::SetTrayIcon(UINT icon, const wchar_t* tip) {
    if (!m_nid.hWnd) return;
    // Resource icons are shared and live as long as the program: the old
    // handle needs no release.
    m_nid.hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(icon));
    wcsncpy(m_nid.szTip, tip, 127);
    m_nid.szTip[127] = 0;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    ::Shell_NotifyIconW(NIM_MODIFY, &m_nid);
}

void COrvaloDlg::OnRecordIndicatorsStart() {
    ktcpdll_StartHook(m_hWnd);
    SetTimer(TimerBlink, BlinkPeriodMs);
}

void COrvaloDlg::OnPreviewIndicatorsStart() {}

void COrvaloDlg::OnPausedIndicators() {
    KillTimer(TimerBlink);
    SetTrayIcon(IconPaused, L"Paused");
}

void COrvaloDlg::OnResumedIndicators() {
    // The icon changes at the next tick.
    SetTimer(TimerBlink, BlinkPeriodMs);
}

void COrvaloDlg::OnStopIndicators(BOOL wasRecording) {
    KillTimer(TimerBlink);
    if (m_areaFrame.GetSafeHwnd()) m_areaFrame.Hide();
    if (wasRecording) SetTrayIcon(IconIdle, L"Capture Ready");
    ktcpdll_StopHook();
}

void COrvaloDlg::OnBlinkTimer() {
    const UINT icon = g_nBlinkFlag == 0 ? IconBlinkB : IconBlinkA;
    g_nBlinkFlag = !g_nBlinkFlag;
    const long s = m_bEngineReady ? m_capture.ElapsedSeconds() : 0;
    CString tip;
    tip.Format(L"%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>((s / 60) % 60), static_cast<int>(s % 60));
    SetTrayIcon(icon, tip);

    if (!m_areaFrame.GetSafeHwnd()) return;
    const BOOL customScreen = IsChecked(IDC_CUSTOM_AREA, CTRLKIND_RADIO) && IsChecked(IDC_RECORD, CTRLKIND_RADIO) &&
                              GetCaptureMode() == ModeScreen;
    if (!customScreen) return;
    const RECT& r = m_rcLastCapture;
    if (g_nBlinkFlag != 1 || r.right <= r.left || r.bottom <= r.top) {
        m_areaFrame.Hide();
        return;
    }
    // Two pixels outside the captured rectangle, so the frame never shows
    // in the recording.
    m_areaFrame.PlaceAt(RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2});
    m_areaFrame.ShowNoActivate();
}

LRESULT COrvaloDlg::OnTrayIcon(WPARAM, LPARAM lParam) {
    const BOOL modal = IsModalDialogRunning();
    switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONUP:
        if (IsWindowVisible()) {
            // Hiding the window would take the running dialog with it.
            if (!modal) SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        } else {
            ShowWindow(SW_RESTORE);
            if (!modal) SetForegroundWindow();
        }
        break;
    case WM_RBUTTONUP: {
        if (!m_pTrayMenu || modal) break;
        POINT pt{};
        ::GetCursorPos(&pt);
        SetForegroundWindow();
        UpdateTrayMenu();
        const UINT cmd = m_pTrayMenu->TrackPopup(TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y, this);
        // Checked again: the command must not act behind a dialog.
        if (cmd != 0 && !IsModalDialogRunning()) PostMessage(WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
        break;
    }
    default: break;
    }
    return 0;
}

void COrvaloDlg::UpdateTrayMenu() {
    if (!m_pTrayMenu) return;
    const BOOL record = IsChecked(IDC_RECORD, CTRLKIND_RADIO);
    m_pTrayMenu->EnableItemAt(1, TRUE);
    switch (m_nCaptureState) {
    case CAPTURE_PAUSED:
        m_pTrayMenu->SetItemText(0, record ? L"Resume\r\tF11" : L"Resume", MF_BYPOSITION);
        break;
    case CAPTURE_RUNNING:
        m_pTrayMenu->SetItemText(0, record ? L"Pause\r\tF12" : L"Pause", MF_BYPOSITION);
        break;
    default:
        m_pTrayMenu->SetItemText(0, L"Start", MF_BYPOSITION);
        m_pTrayMenu->EnableItemAt(1, FALSE);
        break;
    }
}

LRESULT COrvaloDlg::OnHotKeyPause(WPARAM, LPARAM) {
    if (m_nCaptureState == CAPTURE_RUNNING) {
        OnStartPause();
        UpdateTrayMenu();
    }
    return 0;
}

LRESULT COrvaloDlg::OnHotKeyResume(WPARAM, LPARAM) {
    if (m_nCaptureState == CAPTURE_PAUSED) {
        OnStartPause();
        UpdateTrayMenu();
    }
    return 0;
}

void COrvaloDlg::DestroyTray() {
    ktcpdll_StopHook();
    if (m_pTrayMenu) {
        if (m_pTrayMenu->GetSafeHmenu()) m_pTrayMenu->Destroy();
        m_pTrayMenu.reset();
    }
    if (m_nid.hWnd) {
        ::Shell_NotifyIconW(NIM_DELETE, &m_nid);
        m_nid.hWnd = nullptr;
    }
}
