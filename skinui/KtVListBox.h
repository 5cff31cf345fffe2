#pragma once
// The vertical list box (kind 5, skin element "vlistbox"): a grid of
// 100 x 100 pixel cells that grows downward, with a vertical scroll bar.
// It always keeps one empty row below its entries. Nothing adds entries
// yet: the box draws an empty cell area, scrolls, takes the focus, tells
// its owner about presses and double-clicks and offers an empty-area
// context menu ("Remove All").
//
// Notifications (WPARAM the list box): UM_LISTBOXSELCHANGE (sent, LPARAM
// the hit index) on a left or right press; UM_LISTBOXDBLCLK (posted, the
// hit index) on a double click; UM_LISTBOXMENUOPEN (sent, 0) before the
// empty-area menu opens. A hit index is the entry under the point, -1 in
// the cell area where there is no entry, -2 outside the cell area.

#include "KtWindow.h"

#include <memory>
#include <vector>

// An entry of a list box.
struct tagKtListBoxEntry {
    CString text;
    int data = 0;
};

class CKtVListBox : public CKtWindow {
public:
    enum : int { HitNoEntry = -1, HitOutside = -2 };
    enum : UINT { CmdRemoveAll = 5 };

    CKtVListBox();
    // Frees the entries and destroys the menu.
    ~CKtVListBox() override;

    // CKtWindow's keys; Delete is also reported handled.
    BOOL OnKeyMessage(MSG* msg) override;
    // Takes the focus; the hit index becomes the selection (sent to the owner).
    void OnLButtonDown(POINT* pt) override;
    void OnBodyDblClk(POINT* pt) override;
    void OnBodyRButtonDown(POINT* pt) override;
    // Scroll-bar menus, then the empty-area menu where no entry is hit.
    void OnBodyRButtonUp(POINT* pt) override;
    // One cell height more than the rows of entries need.
    void RecalcScroll() override;
    void DrawBody(Gdiplus::Graphics* g, const RECT* rc) override;

    // The cell area: (x+1, y+1) to (x+w-18, y+h), x+w-1 without the bar.
    void GetCellArea(RECT* out);
    int HitIndex(const POINT* pt);
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    int GetCellsPerRow() const { return m_nCellsPerRow; }
    int GetSel() const { return m_nSel; }
    void SetMenusAllowed(BOOL allowed) { m_bMenusAllowed = allowed; }
    // Removes every entry and refreshes.
    void RemoveAll();

protected:
    // Makes the hit index the selection and sends UM_LISTBOXSELCHANGE.
    void SelectAt(const POINT* pt);

    std::vector<std::unique_ptr<tagKtListBoxEntry>> m_entries;
    int m_nCellHeight = 100;
    int m_nCellWidth = 100;
    int m_nCellsPerRow = 1;
    std::unique_ptr<CKtMenuEx> m_pMenu;  // the empty-area menu, built on first use
    BOOL m_bMenusAllowed = TRUE;
    int m_nSel = HitNoEntry;
};
