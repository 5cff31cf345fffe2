#pragma once
// "Picture In Picture Settings": the user picks further video devices, each
// with a format, a frame rate and a rectangle in the main picture, and
// collects them in a list; OK writes the list to "pipCap.dat", from which
// the main window sets up the inserts at the next start. Cancel leaves the
// file as it was.
//
// The engine is the main window's, lent for the dialog's life (not owned);
// choosing a device here changes the engine's current video device, which
// the main window sets again before each start. UI thread only.

#include "KtDialogBase.h"

#include <memory>

class CVFVideoCaptureX;
class CKtComboBox;
class CKtListCtrl;
class CKtMenuEx;

class CKtPIPDlg : public CKtDialogBase {
public:
    static constexpr int kWidth = 562;
    static constexpr int kHeight = 600;

    enum : int {
        IDC_TAB_VIDEO = 16,
        IDC_LIST = 18,
        IDC_REMOVE = 19,
        IDC_CLEAR = 20,
        IDC_FRAME_RATE = 31,
        IDC_DEVICE = 63,
        IDC_SETTINGS = 64,
        IDC_FORMAT_LABEL = 65,
        IDC_FORMAT = 66,
        IDC_USE_BEST = 67,
        IDC_X = 69,
        IDC_Y = 71,
        IDC_WIDTH = 73,
        IDC_HEIGHT = 75,
        IDC_ALIGN = 76,
        IDC_ADD = 77,
    };
    // Alignment menu commands, in menu order.
    enum : int {
        ALIGN_LEFT_TOP = 10,
        ALIGN_TOP_CENTER,
        ALIGN_RIGHT_TOP,
        ALIGN_RIGHT_CENTER,
        ALIGN_RIGHT_BOTTOM,
        ALIGN_BOTTOM_CENTER,
        ALIGN_LEFT_BOTTOM,
        ALIGN_LEFT_CENTER,
        ALIGN_CENTER,
    };

    // `mainDevice`: the main recording's video device ("kk" when the main
    // recording uses none); base size: the main picture in pixels.
    CKtPIPDlg(CVFVideoCaptureX* pCapture, const CString& mainDevice, int baseWidth, int baseHeight,
              CWnd* pParent = nullptr);
    ~CKtPIPDlg() override;

    // Where an insert of w x h goes in a base of bw x bh for an alignment
    // command (integer division toward zero); FALSE for another command.
    static BOOL AlignPosition(int command, int bw, int bh, int w, int h, POINT* out);
    // The message that refuses adding `device`, or null when it may be added.
    const wchar_t* AddRefusal(const CString& device) const;
    // Applies an alignment command to the X and Y edits.
    void ApplyAlignment(int command);
    // Adds the device, format, rate and rectangle shown as a new row, or
    // tells the user why not.
    void AddToList();

    CKtListCtrl* List() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void CreateControls() override;
    void LayoutControls() override;
    LRESULT OnPaintBackground(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnComboSelChange(WPARAM wParam, LPARAM lParam) override;

    afx_msg void OnSettings();
    afx_msg void OnUseBest();
    afx_msg void OnAdd();
    afx_msg void OnRemove();
    afx_msg void OnClear();
    afx_msg void OnAlign();
    DECLARE_MESSAGE_MAP()

    CKtComboBox* Combo(int id) const;
    CString EditText(int id) const;
    // Empties the format combo and fills it from the engine's current device.
    void FillFormats(BOOL redraw);
    void FillFrameRates(BOOL redraw);
    // Rewrites cell 0 of every row as its position counted from 1 ("%02d").
    void Renumber();
    void ReadFile();

    CVFVideoCaptureX* m_pCapture;  // the main window's, not owned
    CString m_strMainDevice;
    int m_nBaseWidth;
    int m_nBaseHeight;
    std::unique_ptr<CKtMenuEx> m_pAlignMenu;
};
