/*
 * Sets up the main window, routes its messages and gives the rest of the class typed access to the
 * controls. OnInitDialog enables a privilege, builds the window and the tray, then starts a timer;
 * the engine is prepared from that timer, and m_bEngineReady holds back the effect commands until
 * it is done. Minimising hides the window instead of iconising it. The control helpers accept a
 * control that is not found and return null, unchecked or empty text.
 */
#include "OrvaloDlg.h"

#include "KtButton.h"
#include "KtCheck.h"
#include "KtComboBox.h"
#include "KtEdit.h"
#include "KtMenuEx.h"
#include "KtPipFile.h"
#include "KtSlider.h"
#include "OrvaloApp.h"

int g_nRecordVolume = 800;

COrvaloDlg::COrvaloDlg(CWnd* pParent)
    : CKtDialogBase(IDD_ORVALO_DIALOG, pParent),
      m_hIcon(::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kIconProgram))) {
    // Picture-in-picture inserts last one run of the program.
    const CString pip = CKtPipFile::Path();
    if (::PathFileExistsW(pip)) ::DeleteFileW(pip);
}

// Defined here because m_pTrayMenu needs the complete CKtMenuEx to delete it, and the header only
// declares that class.
COrvaloDlg::~COrvaloDlg() = default;

// The range entries need consecutive identifiers: 16 to 18 for the tabs, 19 and 20 for the area
// choice, 68 and 69 for preview and record. An identifier inserted between them would reach the
// same handler.
BEGIN_MESSAGE_MAP(COrvaloDlg, CKtDialogBase)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_LBUTTONDOWN()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_SYSCOMMAND()
    ON_MESSAGE(UM_SLIDERCHANGED, OnSliderChanged)
    ON_MESSAGE(UM_CAPTURESTOPPED, OnCaptureStopped)
    ON_MESSAGE(UM_TRAYICON, OnTrayIcon)
    ON_MESSAGE(UM_HOTKEY_PAUSE, OnHotKeyPause)
    ON_MESSAGE(UM_HOTKEY_RESUME, OnHotKeyResume)
    ON_COMMAND_RANGE(IDC_TAB_SCREEN, IDC_TAB_AUDIO, OnModeTab)
    ON_COMMAND_RANGE(IDC_FULL_SCREEN, IDC_CUSTOM_AREA, OnAreaChoice)
    ON_COMMAND(IDC_RECORD_AUDIO, OnRecordAudio)
    ON_COMMAND(IDC_USE_BEST, OnUseBest)
    ON_COMMAND_RANGE(IDC_PREVIEW, IDC_RECORD, OnPreviewOrRecord)
    ON_COMMAND(IDC_AUDIO_DEVICE_SETTINGS, OnAudioDeviceSettings)
    ON_COMMAND(IDC_VIDEO_DEVICE_SETTINGS, OnVideoDeviceSettings)
    ON_COMMAND(IDC_VIDEO_CODEC_SETTINGS, OnVideoCodecSettings)
    ON_COMMAND(IDC_AUDIO_CODEC_SETTINGS, OnAudioCodecSettings)
    ON_COMMAND(IDC_BROWSE, OnBrowseOutput)
    ON_COMMAND(IDC_START, OnStartPause)
    ON_COMMAND(IDC_STOP, OnStop)
    ON_COMMAND(IDC_MINIMIZE, OnMinimize)
    ON_COMMAND(IDC_VIDEO_EFFECT, OnVideoEffectCommand)
    ON_COMMAND(IDC_AUDIO_EFFECT, OnAudioEffectCommand)
    ON_COMMAND(IDC_PIP, OnPictureInPictureCommand)
    ON_COMMAND(IDC_MANUAL_AREA, OnManualArea)
END_MESSAGE_MAP()

BOOL COrvaloDlg::OnInitDialog() {
    // The process may debug others (the host's window is brought back at
    // exit); without the privilege nothing else is set up.
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return FALSE;
    TOKEN_PRIVILEGES privileges{};
    if (!::LookupPrivilegeValueW(nullptr, SE_DEBUG_NAME, &privileges.Privileges[0].Luid)) {
        ::CloseHandle(token);
        return FALSE;
    }
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    // This call also succeeds when the account does not hold the privilege; only GetLastError
    // would then report ERROR_NOT_ALL_ASSIGNED. Such an account therefore still gets the window.
    const BOOL adjusted = ::AdjustTokenPrivileges(token, FALSE, &privileges, sizeof(privileges), nullptr, nullptr);
    ::CloseHandle(token);
    if (!adjusted) return FALSE;

    CKtDialogBase::OnInitDialog();
    MoveWindow(0, 0, kWidth, kHeight);
    CenterWindow();
    ModifyStyle(0, WS_SYSMENU);
    SetWindowText(kOrvaloTitle);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    if (CKtButton* output = Control(IDC_OUTPUT_FILE, CTRLKIND_EDIT)) output->SetText(DefaultOutputFile(), TRUE);

    InitTray();
    // OnInitDialog returns before the engine exists; OnTimer passes the tick to OnEngineTimer.
    SetTimer(TimerEngine, EngineDelayMs);
    return TRUE;
}

// Enter in one of the edit windows arrives here as IDOK. Closing on it would
// skip the stop and the hand-over of an exit, so the main window ignores it;
// Esc and the other closes still reach OnCancel.
void COrvaloDlg::OnOK() {}

// The base class must paint before any CPaintDC is made here: constructing one validates the
// update region and would leave the base nothing to draw.
void COrvaloDlg::OnPaint() {
    if (!IsIconic()) {
        CKtDialogBase::OnPaint();
        return;
    }
    // Minimised: the program icon centred in the client area.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // A client 160 wide puts the icon at (160 - 32 + 1) / 2 = 64.
    const int size = 32;
    ::DrawIcon(dc, (client.Width() - size + 1) / 2, (client.Height() - size + 1) / 2, m_hIcon);
}

HCURSOR COrvaloDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

void COrvaloDlg::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
    case TimerEngine:
        OnEngineTimer();
        return;
    case TimerElapsed:
        OnElapsedTimer();
        return;
    case TimerBlink:
        OnBlinkTimer();
        return;
    default:
        CKtDialogBase::OnTimer(nIDEvent);
    }
}

// The tray goes first, while the window handle its icon refers to is still valid.
void COrvaloDlg::OnDestroy() {
    DestroyTray();
    CKtDialogBase::OnDestroy();
}

// Windows uses the low four bits of the command internally, so they are masked off: 0xF022 still
// counts as SC_MINIMIZE, 0xF020.
void COrvaloDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    // A minimised recorder lives in the tray only: minimising hides the window.
    if ((nID & 0xFFF0) == SC_MINIMIZE) {
        ShowWindow(SW_HIDE);
        return;
    }
    CKtDialogBase::OnSysCommand(nID, lParam);
}

// Goes through the system command so that the button and the system's own minimise share the
// hiding in OnSysCommand.
void COrvaloDlg::OnMinimize() { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void COrvaloDlg::OnVideoEffectCommand() {
    if (m_bEngineReady) OnVideoEffect();
}

void COrvaloDlg::OnAudioEffectCommand() {
    if (m_bEngineReady) OnAudioEffect();
}

void COrvaloDlg::OnPictureInPictureCommand() {
    if (m_bEngineReady) OnPictureInPicture();
}

// ---- controls ----

CKtButton* COrvaloDlg::Control(int id, UINT kind) const {
    return m_pUIManager ? m_pUIManager->FindControl(id, kind) : nullptr;
}

CKtEdit* COrvaloDlg::Edit(int id) const { return static_cast<CKtEdit*>(Control(id, CTRLKIND_EDIT)); }

// Two combos are registered under 53 with the same kind, so a lookup could not tell them apart;
// the stored pointer settles which one is returned.
CKtComboBox* COrvaloDlg::Combo(int id) const {
    if (id == IDC_AUDIO_FORMAT) return m_pChannels;  // the first of the two; use Channels() and Bits()
    return static_cast<CKtComboBox*>(Control(id, CTRLKIND_COMBOBOX));
}

// The caller answers for the kind: it must be one whose controls are CKtCheck objects, such as the
// tabs' CTRLKIND_TABLEBUTTON.
CKtCheck* COrvaloDlg::Check(int id, UINT kind) const { return static_cast<CKtCheck*>(Control(id, kind)); }

BOOL COrvaloDlg::IsChecked(int id, UINT kind) const {
    CKtCheck* c = Check(id, kind);
    return c && c->GetCheck() != 0;
}

CKtSlider* COrvaloDlg::Volume() const { return static_cast<CKtSlider*>(Control(IDC_VOLUME, CTRLKIND_SLIDER)); }

CKtButton* COrvaloDlg::ImageBox() const { return Control(IDC_IMAGE_BOX, CTRLKIND_BUTTON); }

CString COrvaloDlg::ControlText(int id, UINT kind) const {
    CString text;
    if (CKtButton* c = Control(id, kind)) c->GetText(text);
    return text;
}

// Screen mode is the fallback, so it is also the answer while no tab is checked or the controls do
// not exist yet.
int COrvaloDlg::GetCaptureMode() const {
    if (IsChecked(IDC_TAB_VIDEO, CTRLKIND_TABLEBUTTON)) return ModeVideo;
    if (IsChecked(IDC_TAB_AUDIO, CTRLKIND_TABLEBUTTON)) return ModeAudio;
    return ModeScreen;
}
