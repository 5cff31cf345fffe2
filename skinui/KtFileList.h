#pragma once
// The folder list of the file dialog: a scrolling list of 20-pixel rows,
// folders first (drawn with a trailing "/"), then files, each group sorted
// without regard to case. A click selects a row; a double click or Enter
// opens it. The owner hears of both through WM_COMMAND with the list's id
// and the codes LBN_SELCHANGE and LBN_DBLCLK (LPARAM 0). Keys: Up, Down,
// Home, End, Page Up, Page Down move the selection; Enter opens; Backspace
// asks for the parent folder (code FileListUp).
//
// A windowless control (registered with kind CTRLKIND_BUTTON); owned by
// its manager. UI thread only.

#include "KtWindow.h"

#include <string>
#include <vector>

class CKtFileList : public CKtWindow {
public:
    enum : WORD { LBN_SELCHANGE = 1, LBN_DBLCLK = 2, FileListUp = 0x100 };
    enum : int { RowHeight = 20 };

    struct Entry {
        CString name;
        BOOL folder = FALSE;
    };

    CKtFileList();

    BOOL OnKeyMessage(MSG* msg) override;
    // Selects the row under the point (and takes the focus).
    void OnLButtonDown(POINT* pt) override;
    // A double click on a row opens it.
    void OnBodyDblClk(POINT* pt) override;
    void DrawBody(Gdiplus::Graphics* graphics, const RECT* rc) override;
    void RecalcScroll() override;

    // Replaces the rows (sorted here) and selects none.
    void SetEntries(std::vector<Entry> entries);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const Entry* GetEntry(int index) const;
    int GetSel() const { return m_nSel; }
    // -1 selects none. Scrolls the row into view.
    void SetSel(int index, BOOL redraw);
    // The row at a client point, -1 when none.
    int RowAt(const POINT* pt);

protected:
    void Notify(WORD code);
    void EnsureVisible(int index);

    std::vector<Entry> m_entries;
    int m_nSel = -1;
};
