#pragma once
// The scrolling list of a combo box's popup (kind 8): entries of 22
// pixels, the highlighted one framed, a vertical scroll bar when they do
// not fit. The highlight follows the mouse and the Up and Down keys;
// a left click or Enter chooses the highlighted entry (the popup fades out
// and the combo box takes the entry). Lives in the popup's own manager,
// which owns it.

#include "KtWindow.h"

#include <memory>
#include <vector>

class CKtComboBoxWnd;

// One entry of the list.
struct tagKtComboBoxListData {
    BOOL selected = FALSE;             // the highlighted entry (at most one)
    std::unique_ptr<wchar_t[]> text;  // owned copy; may be null
    const wchar_t* GetText() const { return text.get(); }
};

class CKtComboBoxList : public CKtWindow {
public:
    enum : int { ItemHeight = 22 };

    CKtComboBoxList();
    ~CKtComboBoxList() override;

    // ---- scrolling container operations ----
    // With the focus: Enter chooses, Up and Down move the highlight.
    BOOL OnKeyMessage(MSG* msg) override;
    // A click on an entry chooses the highlighted one.
    void OnBodyLButtonUp(POINT* pt) override;
    void DrawBody(Gdiplus::Graphics* graphics, const RECT* rc) override;
    // The entry under the mouse becomes the highlighted one.
    void OnBodyMouseMove(POINT* pt) override;
    // A vertical bar when count x 22 exceeds the height - 2.
    void RecalcScroll() override;

    // ---- entries ----
    void AddItem(const wchar_t* text);
    void RemoveAll();
    // Null out of range.
    tagKtComboBoxListData* GetItem(int index);
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // The first highlighted index, or -1.
    int GetSelIndex() const;
    // Ignored outside 0..count-1.
    void SetSel(int index, BOOL redraw);
    // Scrolls so that the entry comes into view, moving one entry at a
    // time when it is only cut at the edge the highlight moves toward.
    void EnsureVisible(int index, BOOL upward, BOOL redraw);
    // The widest entry's width ("Arial" 14 px) + 17; 0 when empty.
    int GetMaxItemWidth() const { return m_nMaxWidth; }
    int GetItemHeight() const { return m_nItemHeight; }

    void SetDropWnd(CKtComboBoxWnd* wnd) { m_pDropWnd = wnd; }

protected:
    // The entry area: (x+1 .. x+w-18, or x+w-1 without the bar) across,
    // from the scrolled top of the entries to the bottom of the list.
    BOOL InEntryArea(const POINT* pt);
    int MeasureWidth(const wchar_t* text);
    void Choose();

    int m_nItemHeight = ItemHeight;
    int m_nMaxWidth = 0;
    std::vector<std::unique_ptr<tagKtComboBoxListData>> m_items;
    CKtComboBoxWnd* m_pDropWnd = nullptr;  // not owned
};
