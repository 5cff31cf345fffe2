#pragma once
// The recorder's main window: a skinned 606 x 500 popup titled "Orvalo",
// centred on the screen, holding the capture settings in its windowless
// controls, the capture engine's window (identifier 51) and the recording
// control. It has no OK and Cancel buttons; its close button and "Exit" (both
// identifier 2) end the program through OnCancel.
//
// One class spread over files named after the duty:
//   OrvaloDlg.cpp           construction, message map, OnInitDialog, OnOK
//   OrvaloDlgControls.cpp   controls, layout, background, caption drag, mode switch
//   OrvaloDlgSettings.cpp   list population, choices, translators to engine values
//   OrvaloDlgOutput.cpp     output file: browse, extension, validation
//   OrvaloDlgRecording.cpp  timer 1 (engine), start/pause/resume/stop, image box, volume
//   OrvaloDlgTray.cpp       tray icon, hot keys, blinking indicators
//   OrvaloDlgExit.cpp       exit and hand-over
//   OrvaloDlgArea.cpp       manual area selection
//   OrvaloDlgEffects.cpp    video effect preview, audio effect and picture-in-picture dialogs
//
// Threads: UI thread only. The engine's workers reach the window through
// posted messages (ImageReady, UM_CAPTURESTOPPED).

#include "KtAudioEffectFile.h"
#include "KtDialogBase.h"
#include "KtToolTipCtrl.h"
#include "KtVideoEffectFile.h"
#include "OrvaloResources.h"
#include "VFVideoCaptureX.h"

#include <memory>

class CKtCheck;
class CKtComboBox;
class CKtEdit;
class CKtMenuEx;
class CKtSlider;

// The recording volume shared by the main window's slider and the audio
// effect dialog: 600..1000 (800 leaves the sound unchanged), 800 at start.
extern int g_nRecordVolume;

// Messages to the main window: the hot keys of libktcphook (F12, F11) and
// the tray icon's mouse events (lParam the mouse message).
constexpr UINT UM_HOTKEY_PAUSE = WM_APP + 101;
constexpr UINT UM_HOTKEY_RESUME = WM_APP + 102;
constexpr UINT UM_TRAYICON = WM_APP + 111;

class COrvaloDlg : public CKtDialogBase {
public:
    explicit COrvaloDlg(CWnd* pParent = nullptr);
    ~COrvaloDlg() override;

    static constexpr int kWidth = 606;
    static constexpr int kHeight = 500;
    // The program icon (idle): window icon, minimised picture, tray.
    static constexpr UINT kIconProgram = COrvaloResources::kIconProgram;

    // ---- control identifiers ----
    enum : int {
        IDC_TAB_SCREEN = 16,
        IDC_TAB_VIDEO = 17,
        IDC_TAB_AUDIO = 18,
        IDC_FULL_SCREEN = 19,
        IDC_CUSTOM_AREA = 20,
        IDC_LABEL_X = 21,
        IDC_LABEL_Y = 22,
        IDC_LABEL_WIDTH = 23,
        IDC_LABEL_HEIGHT = 24,
        IDC_AREA_X = 25,
        IDC_AREA_Y = 26,
        IDC_AREA_WIDTH = 27,
        IDC_AREA_HEIGHT = 28,
        IDC_CAPTURE_CURSOR = 29,
        IDC_LABEL_FRAME_RATE = 30,
        IDC_FRAME_RATE = 31,
        IDC_RECORD_AUDIO = 32,
        IDC_LABEL_AUDIO_DEVICE = 33,
        IDC_AUDIO_DEVICE = 34,
        IDC_AUDIO_DEVICE_SETTINGS = 35,
        IDC_LABEL_AUDIO_LINE = 36,
        IDC_AUDIO_LINE = 37,
        IDC_LABEL_OUTPUT_FORMAT = 38,
        IDC_VIDEO_OUTPUT_FORMAT = 39,
        IDC_LABEL_VIDEO_CODEC = 40,
        IDC_VIDEO_CODEC = 41,
        IDC_VIDEO_CODEC_SETTINGS = 42,
        IDC_LABEL_AUDIO_CODEC = 43,
        IDC_AUDIO_CODEC = 44,
        IDC_AUDIO_CODEC_SETTINGS = 45,
        IDC_LABEL_OUTPUT_FILE = 46,
        IDC_OUTPUT_FILE = 47,
        IDC_BROWSE = 48,
        IDC_START = 49,
        IDC_STOP = 50,
        IDC_ENGINE = 51,
        IDC_MINIMIZE = 52,
        IDC_AUDIO_FORMAT = 53,  // both the channels and the bits combo: use Channels() and Bits()
        IDC_SAMPLE_RATE = 55,
        IDC_RESIZE = 56,
        IDC_RESIZE_WIDTH = 57,
        IDC_RESIZE_HEIGHT = 58,
        IDC_VIDEO_EFFECT = 59,
        IDC_AUDIO_EFFECT = 60,
        IDC_LABEL_RESIZE_X = 61,
        IDC_LABEL_VIDEO_DEVICE = 62,
        IDC_VIDEO_DEVICE = 63,
        IDC_VIDEO_DEVICE_SETTINGS = 64,
        IDC_LABEL_VIDEO_FORMAT = 65,
        IDC_VIDEO_FORMAT = 66,
        IDC_USE_BEST = 67,
        IDC_PREVIEW = 68,
        IDC_RECORD = 69,
        IDC_AUDIO_OUTPUT_FORMAT = 71,
        IDC_ELAPSED = 72,
        IDC_IMAGE_BOX = 73,
        IDC_VOLUME = 74,
        IDC_PIP = 75,
        IDC_MANUAL_AREA = 76,
    };
    // Capture state.
    enum : int { CAPTURE_IDLE = 0, CAPTURE_RUNNING = 1, CAPTURE_PAUSED = 2 };
    // Capture mode: which tab is checked.
    enum : int { ModeScreen = 0, ModeVideo = 1, ModeAudio = 2 };
    // Window timers: 1 engine creation (500 ms, once), 2 elapsed time
    // (1000 ms), 3 tray and frame blinking (500 ms).
    enum : UINT_PTR { TimerEngine = 1, TimerElapsed = 2, TimerBlink = 3 };
    enum : UINT { EngineDelayMs = 500, ElapsedPeriodMs = 1000, BlinkPeriodMs = 500 };
    // The engine window's place: (10, 45) to (W - 10, H - 52).
    static RECT EngineRect() { return RECT{10, 45, kWidth - 10, kHeight - 52}; }

    // ---- state ----
    int GetCaptureState() const { return m_nCaptureState; }
    int GetCaptureMode() const;
    // Timer 1 has created and prepared the engine and filled the lists;
    // before that Start and the dialog commands do nothing.
    BOOL IsEngineReady() const { return m_bEngineReady; }
    // The output path of the last recording that really started, copied at
    // its Stop; empty until then.
    const CString& GetLastOutputFile() const { return m_strLastOutputFile; }
    // Taken when a custom-area recording starts (left, top, right, bottom).
    const RECT& GetLastCaptureRect() const { return m_rcLastCapture; }
    // The engine wrapper, lent to the effect and picture-in-picture dialogs.
    CVFVideoCaptureX& GetCapture() { return m_capture; }

    // ---- settings as engine values ----
    // The frame-rate combo's text read as a number ("" counts as 10).
    double GetFrameRate();
    // 0 AVI; in audio mode 4 WAV, 5 WMA.
    int GetOutputFormatCode();
    int GetChannels();
    int GetBitsPerSample();
    int GetSampleRate();
    CString GetAudioLine();
    // The size of the main picture for the picture-in-picture dialog:
    // screen (full) the primary screen, screen (custom) the width and height
    // edits, video the chosen or best format, audio (0, 0).
    CSize GetPipBaseSize();
    // A format text "WIDTHxHEIGHT words": (width, height); no "x" gives
    // (0, 0), no space after the "x" leaves the height 0.
    static CSize ParseFormatSize(const CString& text);
    // The first format of the largest area in the format combo; (0, 0) when empty.
    CSize GetBestFormatSize();
    // The leading decimal integer of `text` (0 if none), saturated to
    // +-1,000,000 so sums of rectangle values never overflow.
    static int ReadNumber(const CString& text);

    // The custom rectangle from edits 25..28 (empty texts count as 0, 0,
    // 320, 240): (X, Y, X + width, Y + height).
    RECT ReadCustomRect();
    // Sends the screen area to the engine: full screen, or the custom
    // rectangle, with width and height rounded down to a multiple of 4 when
    // `roundTo4` (screen recordings; previews use it as typed).
    void ApplyScreenArea(BOOL roundTo4);
    // Sends the video source: format (best or the chosen one), device, frame rate.
    void ApplyVideoSource();
    // Sends the resize settings ("Resize To" and edits 57, 58).
    void ApplyResizeSettings();
    // Sends the video codec choice ("Uncompressed" switches encoding off).
    void ApplyVideoCodec();
    // Sends the audio codec ("Uncompressed" is "PCM"), channels, bits and rate.
    void ApplyAudioFormat();
    // Sends the audio input: enabled, the device and line combos' texts.
    void ApplyAudioInput();

    // ---- output file ----
    // ".avi", ".wav" or ".wma" for the visible output format combo, and the
    // matching file dialog filter.
    CString GetOutputExtension(CString* filter = nullptr);
    // Whether `path` ends in `ext`, ignoring case.
    static BOOL HasExtension(const CString& path, const CString& ext);
    // Puts the output path's extension in step with the output format.
    void AdjustOutputExtension();
    // Checks the output path before a recording; FALSE refuses the start
    // (after telling the user, except when the overwrite is declined).
    BOOL ValidateOutputFile();
    // The default output file: new.avi in the user's home folder.
    static CString DefaultOutputFile();

    // ---- controls ----
    CKtButton* Control(int id, UINT kind) const;
    CKtEdit* Edit(int id) const;
    CKtComboBox* Combo(int id) const;
    CKtCheck* Check(int id, UINT kind = CTRLKIND_CHECK) const;
    BOOL IsChecked(int id, UINT kind = CTRLKIND_CHECK) const;
    // The two combos registered under 53.
    CKtComboBox* Channels() const { return m_pChannels; }
    CKtComboBox* Bits() const { return m_pBits; }
    CKtSlider* Volume() const;
    // Control 73: shows the engine's snapshots.
    CKtButton* ImageBox() const;
    // Clears the image box's image and redraws it.
    void ClearImageBox();
    // A control's text.
    CString ControlText(int id, UINT kind) const;

    // Shows or hides the real edit windows of the settings the way the video
    // effect preview needs: in screen mode the four rectangle edits and
    // "Manual Fetching Area"; in every mode the two resize edits and the
    // output edit.
    void ShowSettingsEditWindows(BOOL show);

protected:
    BOOL OnInitDialog() override;
    // Enter in an edit produces IDOK: the main window does not close on it.
    void OnOK() override;
    void OnCancel() override;  // OrvaloDlgExit.cpp
    void CreateControls() override;
    void LayoutControls() override;
    LRESULT OnPaintBackground(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnComboSelChange(WPARAM wParam, LPARAM lParam) override;

    // ---- message map (OrvaloDlg.cpp) ----
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCaptureStopped(WPARAM wParam, LPARAM lParam);
    afx_msg void OnModeTab(UINT nID);
    afx_msg void OnAreaChoice(UINT nID);
    afx_msg void OnRecordAudio();
    afx_msg void OnUseBest();
    afx_msg void OnPreviewOrRecord(UINT nID);
    afx_msg void OnAudioDeviceSettings();
    afx_msg void OnVideoDeviceSettings();
    afx_msg void OnVideoCodecSettings();
    afx_msg void OnAudioCodecSettings();
    afx_msg void OnMinimize();
    // Commands 59, 60, 75: nothing until the engine is ready, then the dialog.
    afx_msg void OnVideoEffectCommand();
    afx_msg void OnAudioEffectCommand();
    afx_msg void OnPictureInPictureCommand();
    DECLARE_MESSAGE_MAP()

    // ---- controls and layout (OrvaloDlgControls.cpp) ----
    // Mode switch steps: the controls of one capture mode shown or hidden.
    void ShowScreenControls(BOOL show);
    void ShowVideoControls(BOOL show);
    void ShowAudioControls(BOOL show);
    void SwitchMode(int mode);
    // Enables or disables the audio device and line rows (33..37); the
    // settings button 35 also needs the device to have settings.
    void EnableAudioRows(BOOL enable);

    // ---- settings (OrvaloDlgSettings.cpp) ----
    void PopulateLists();
    void FillAudioCodecs(BOOL engineIndexArg);
    void FillVideoCodecs(BOOL engineIndexArg, const wchar_t* preferred);
    void FillAudioLines();
    void FillVideoFormats();
    void FillScreenFrameRates();
    void FillVideoFrameRates();
    void OnAudioDeviceChosen();
    void OnVideoDeviceChosen();

    // ---- output file (OrvaloDlgOutput.cpp) ----
    afx_msg void OnBrowseOutput();

    // ---- recording (OrvaloDlgRecording.cpp) ----
    afx_msg void OnStartPause();
    afx_msg void OnStop();
    void OnEngineTimer();
    void OnElapsedTimer();
    void PrepareEngine();
    // Start steps 3 to 5 and 8: the three settings files and the effect values.
    void LoadAudioEffects();
    void LoadPipSources();
    void LoadVideoEffects();
    void ApplyAudioEffects();
    // Hides the real edit windows and the radios while capturing; the volume
    // slider shows when "Record Audio" is on. `screen` adds the rectangle
    // edits and "Manual Fetching Area".
    void DisableSettings(BOOL screen);
    void EnableSettings(BOOL screen);
    void StartRecording(int mode);
    void StartPreview(int mode);
    // After StartCapture: FALSE (and everything undone, the user told why)
    // when the engine is not capturing.
    BOOL CheckStarted();
    // Back to idle without a recording: engine stopped and hidden, settings
    // back, window shown (the shared part of Stop and of a refused start).
    void RestoreIdle(int state);
    void SetStartText(const wchar_t* text);
    void SetStartTooltip(const wchar_t* text);
    void OnImageReady(long hBitmap);

    // ---- tray, hot keys and indicators (OrvaloDlgTray.cpp) ----
    // Seams called by the steps above; their bodies belong to the tray and
    // hot-key work.
    void InitTray();                                 // end of OnInitDialog, before timer 1
    void OnRecordIndicatorsStart();                  // a recording started
    void OnPreviewIndicatorsStart();                 // a preview started
    void OnPausedIndicators();                       // running -> paused, "Record" on
    void OnResumedIndicators();                      // paused -> running, "Record" on
    void OnStopIndicators(BOOL wasRecording);        // Stop: tray icon idle, hook stopped
    void OnBlinkTimer();                             // timer 3
    void DestroyTray();                              // WM_DESTROY
    afx_msg LRESULT OnTrayIcon(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHotKeyPause(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnHotKeyResume(WPARAM wParam, LPARAM lParam);
    // One of the window's modal dialogs runs (its loop disables the window):
    // the tray and closing must not act behind it.
    BOOL IsModalDialogRunning() const;
    // The tray icon becomes resource icon `icon` with `tip`.
    void SetTrayIcon(UINT icon, const wchar_t* tip);

    // ---- region selection (OrvaloDlgArea.cpp) ----
    afx_msg void OnManualArea();  // command 76

    // ---- effect and picture-in-picture dialogs (OrvaloDlgEffects.cpp) ----
    void OnVideoEffect();       // command 59, engine ready
    void OnAudioEffect();       // command 60, engine ready
    void OnPictureInPicture();  // command 75, engine ready

    // ---- members ----
    HICON m_hIcon;  // shared resource icon: never destroyed
    CVFVideoCaptureX m_capture;
    BOOL m_bEngineReady = FALSE;
    int m_nCaptureState = CAPTURE_IDLE;
    // "capAE.dat" as last read (all zero until a file was read) and
    // "capVE.dat" as last read.
    tagKtAudioEffect m_audioEffect{};
    tagKtVideoEffect m_videoEffect{};
    RECT m_rcLastCapture{0, 0, 0, 0};
    CString m_strLastOutputFile;
    // The channels and bits combos, owned by the manager (both id 53).
    CKtComboBox* m_pChannels = nullptr;
    CKtComboBox* m_pBits = nullptr;
    // Tray icon data (hWnd null until the icon is added), the tray menu and
    // the blinking frame around a recorded custom area, hidden until then.
    NOTIFYICONDATAW m_nid{};
    std::unique_ptr<CKtMenuEx> m_pTrayMenu;
    CKtToolTipCtrl m_areaFrame;

public:
    // The tray menu's first two items in line with the capture state;
    // before the menu shows and after a hot key.
    void UpdateTrayMenu();
    // For tests: the tray menu (null before InitTray and after WM_DESTROY)
    // and the area frame window.
    CKtMenuEx* GetTrayMenu() const { return m_pTrayMenu.get(); }
    CKtToolTipCtrl& GetAreaFrame() { return m_areaFrame; }
};
