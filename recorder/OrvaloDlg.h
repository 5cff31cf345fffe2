#pragma once
// The recorder's main window: a 606 x 500 popup titled "Orvalo", centred on
// the screen, drawn in the scheme's window colour. Its skinned content and
// controls come with the skinned dialog base.

#include "mfc/Mfc.h"

class COrvaloDlg : public CDialog {
public:
    explicit COrvaloDlg(CWnd* pParent = nullptr);

    static constexpr int kWidth = 606;
    static constexpr int kHeight = 500;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()
};
