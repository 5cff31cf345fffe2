#pragma once
// The horizontal list box (kind 6, skin element "hlistbox"): a strip of
// 100-pixel cells that grows sideways, with a horizontal scroll bar.
// Nothing adds entries yet: the box draws an empty strip with a black
// frame, scrolls and takes the focus.

#include "KtVListBox.h"

class CKtHListBox : public CKtWindow {
public:
    CKtHListBox();
    ~CKtHListBox() override;

    // CKtWindow's keys; Delete is also reported handled.
    BOOL OnKeyMessage(MSG* msg) override;
    // Takes the focus; an empty box changes nothing else.
    void OnLButtonDown(POINT* pt) override;
    void OnBodyRButtonDown(POINT* pt) override;
    // The entries' width; a horizontal bar when wider than w - 2.
    void RecalcScroll() override;
    void DrawBody(Gdiplus::Graphics* g, const RECT* rc) override;

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }

protected:
    std::vector<std::unique_ptr<tagKtListBoxEntry>> m_entries;
    int m_nCellWidth = 100;
};
