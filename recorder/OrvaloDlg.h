#pragma once
// The recorder's main window: a skinned 606 x 500 popup titled "Orvalo",
// centred on the screen. It has no OK and Cancel buttons; its close button
// sits at the top right and ends the program like Cancel. Its controls come
// with the capture settings.

#include "KtDialogBase.h"

class COrvaloDlg : public CKtDialogBase {
public:
    explicit COrvaloDlg(CWnd* pParent = nullptr);

    static constexpr int kWidth = 606;
    static constexpr int kHeight = 500;
    // The program icon (idle): window icon, minimised picture, tray.
    static constexpr UINT kIconProgram = 128;

protected:
    BOOL OnInitDialog() override;
    void CreateControls() override;
    void LayoutControls() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    DECLARE_MESSAGE_MAP()

    HICON m_hIcon;  // shared resource icon: never destroyed
};
