#pragma once
// "Audio Effect Settings": the seven audio effects of the engine on seven
// tab pages, each with its "Enable" switch, parameters and "Reset", plus the
// recording volume. While the dialog is open the engine plays the input
// device through the effects to the output device (an audio preview started
// in OnInitDialog, stopped by OK and Cancel), and every change reaches it at
// once. OK writes "capAE.dat"; Cancel keeps the file as it was.
//
// The engine is the main window's, lent for the dialog's life (not owned);
// the main window sets its audio input and Mode 3 before DoModal. UI thread
// only.

#include "KtAudioEffectFile.h"
#include "KtDialogBase.h"

#include <vector>

class CVFVideoCaptureX;
class CKtSlider;

class CKtAudioEffectDlg : public CKtDialogBase {
public:
    static constexpr int kWidth = 660;
    static constexpr int kHeight = 400;

    enum : int {
        IDC_TAB_AMPLIFY = 16,  // tabs 16..22 in page order
        IDC_TAB_PITCH = 22,
        IDC_ENABLE = 23,
        IDC_AMPLIFY_LABEL = 24,
        IDC_AMPLIFY = 25,
        IDC_AMPLIFY_VALUE = 26,
        IDC_RESET = 27,
        IDC_BAND_LABEL_FIRST = 29,  // band 0; bands 1..9 are 42..50
        IDC_BAND_FIRST = 30,        // sliders 30..39
        IDC_BAND_LAST = 39,
        IDC_PRESET_LABEL = 40,
        IDC_PRESET = 41,
        IDC_DYN_MAX = 52,
        IDC_DYN_MAX_VALUE = 53,
        IDC_DYN_ATTACK = 55,
        IDC_DYN_ATTACK_VALUE = 56,
        IDC_DYN_RELEASE = 58,
        IDC_DYN_RELEASE_VALUE = 59,
        IDC_ECHO_DELAY = 61,
        IDC_ECHO_DELAY_VALUE = 62,
        IDC_ECHO_GAIN = 64,
        IDC_ECHO_GAIN_VALUE = 65,
        IDC_ECHO_KILL_MAIN = 66,
        IDC_ECHO_HIGH_PASS = 67,
        IDC_ECHO_COUNT = 69,
        IDC_SOUND3D = 71,
        IDC_SOUND3D_VALUE = 72,
        IDC_BASS = 74,
        IDC_BASS_VALUE = 75,
        IDC_PITCH = 77,
        IDC_PITCH_VALUE = 78,
        IDC_PITCH_QUALITY = 80,
        IDC_PITCH_QUALITY_VALUE = 81,
        IDC_VOLUME = 82,
    };
    // Pages in tab order; also the engine's effect indexes.
    enum : int { PageAmplify, PageEqualizer, PageDynamic, PageEcho, PageSound3D, PageBass, PagePitch, PageCount };

    // Reads "capAE.dat" over the defaults.
    CKtAudioEffectDlg(CVFVideoCaptureX* pCapture, CWnd* pParent = nullptr);

    const tagKtAudioEffect& GetRecord() const { return m_rec; }
    // The page shown last in this process (0..6), opened again next time.
    static int GetLastPage() { return s_nLastPage; }
    static void SetLastPage(int page) { s_nLastPage = page; }

    // Creates the seven effects in the engine in page order (the indexes
    // the dialog and the main window address them by).
    static void AddEngineEffects(CVFVideoCaptureX* capture);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void CreateControls() override;
    void LayoutControls() override;
    LRESULT OnPaintBackground(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnComboSelChange(WPARAM wParam, LPARAM lParam) override;

    afx_msg void OnTab(UINT nID);
    afx_msg void OnEnable();
    afx_msg void OnReset();
    afx_msg void OnEchoCheck(UINT nID);
    afx_msg void OnEchoCountChange();
    afx_msg LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // The selected tab's page, or -1.
    int SelectedPage() const;
    void ShowPage(int page);
    int32_t& EnabledFlag(int page);
    void EnablePage(int page, BOOL enable, BOOL redraw);
    // Puts one page's values into its controls.
    void ShowValues(int page, BOOL redraw);
    // The page's parameter call(s) and its AudioEffectEnable.
    void SendParameters(int page);
    void SendPage(int page);
    void SetLabel(int id, int value, const wchar_t* format = L"%d");
    void SetSlider(int id, int value, BOOL redraw);
    // Stores the recording volume and the page, stops the preview.
    void Finish();

    CKtSlider* Slider(int id) const;
    CKtButton* Control(int id, UINT kind) const;

    CVFVideoCaptureX* m_pCapture;  // the main window's, not owned
    tagKtAudioEffect m_rec;
    BOOL m_bInitialized = FALSE;
    // Every control of each page: (id, kind).
    struct PageControl {
        int id;
        UINT kind;
    };
    std::vector<PageControl> m_pages[PageCount];

    static int s_nLastPage;
};
