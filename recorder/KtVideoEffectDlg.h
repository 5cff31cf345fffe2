#pragma once
// "Video Effect Settings": lightness, saturation, contrast, darkness,
// greyscale and invert over the engine's running preview (started by the
// main window before DoModal and stopped after it). Every change is sent at
// once; OK writes "capVE.dat", Cancel writes nothing, so its changes reach
// only the preview.
//
// The engine is the main window's, lent for the dialog's life (not owned).
// UI thread only.

#include "KtDialogBase.h"
#include "KtVideoEffectFile.h"

class CVFVideoCaptureX;
class CKtCheck;
class CKtSlider;

class CKtVideoEffectDlg : public CKtDialogBase {
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 270;

    enum : int {
        IDC_ENABLE = 16,
        IDC_LIGHTNESS = 18,
        IDC_SATURATION = 20,
        IDC_CONTRAST = 22,
        IDC_DARKNESS = 24,
        IDC_GREYSCALE = 25,
        IDC_INVERT = 26,
    };

    // Reads "capVE.dat" over the defaults.
    CKtVideoEffectDlg(CVFVideoCaptureX* pCapture, CWnd* pParent = nullptr);

    const tagKtVideoEffect& GetRecord() const { return m_rec; }

    // Sends the six effects of `rec` the way both the dialog and a recording
    // start do: with "Enable" on, a neutral level is not sent at all (the
    // engine keeps what it had); with it off, all six go switched off.
    static void SendAll(CVFVideoCaptureX* capture, const tagKtVideoEffect& rec);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void CreateControls() override;
    void LayoutControls() override;

    afx_msg void OnEnable();
    afx_msg void OnGreyscale();
    afx_msg void OnInvert();
    afx_msg LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    // The record as the controls show it (slider positions truncated).
    tagKtVideoEffect FromControls() const;
    void EnableControls(BOOL enable, BOOL redraw);
    CKtSlider* Slider(int id) const;
    CKtCheck* Check(int id) const;

    CVFVideoCaptureX* m_pCapture;  // the main window's, not owned
    tagKtVideoEffect m_rec;
    BOOL m_bInitialized = FALSE;
};
