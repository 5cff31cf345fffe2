#pragma once
// The list control (kind 14, skin element "listctrl"): a multi-column list
// in report form with a header of column titles and draggable column
// borders (no narrower than 20), rows of text cells, one selected row,
// scroll bars of its own, row navigation with Up and Down, cells edited in
// place (columns of kind 2, with a hosted CKtEditCtrl) and context menus
// for the header (show or hide columns), rows (move, remove) and the empty
// area (remove all).
//
// Storage is column-major: each column owns the cells of all rows; a row
// is the set of cells with the same index in every column.
//
// Notifications to the owner (WPARAM the control):
//   UM_LISTCTRLSELCHANGE   posted when the selected row changes by mouse or
//                          keys; LPARAM the row or -1
//   UM_LISTCTRLCELLCHANGED sent when an edit in place changed a cell's
//                          text; LPARAM MAKELONG(row, column index)
//   UM_LISTCTRLMENUCMD     posted after a row or empty-area menu was used;
//                          LPARAM the command
// The in-place editor is a child window with the control's identifier, so
// its edit notifications reach the owner as WM_COMMAND of that identifier.
//
// Usage: AddColumn for each column once; AddRow then RecalcScroll() and
// Draw(nullptr, nullptr) (AddRow does not redraw); SetCellText for the
// other columns. UI thread only.

#include "KtWindow.h"

#include <memory>
#include <vector>

class CKtEditCtrl;
struct tagKtListCtrlColumnData;

// One cell.
struct tagKtListCtrlItemData {
    BOOL selected = FALSE;  // belongs to the selected row
    int row = 0;            // kept equal to the cell's position in its column
    int height = 0;         // row height in pixels when added
    int data = 0;           // the value given to AddRow; stored only
    tagKtListCtrlColumnData* column = nullptr;  // owning column
    std::unique_ptr<wchar_t[]> text;            // may be null

    const wchar_t* GetText() const { return text.get(); }
};

// One column, in insertion order.
struct tagKtListCtrlColumnData {
    int index = 0;        // position at insertion
    BOOL hidden = FALSE;  // takes no space, not drawn or hit
    int kind = 0;         // 0 text, 2 text edited in place
    int width = 0;        // pixels
    std::unique_ptr<wchar_t[]> title;  // may be null
    std::vector<std::unique_ptr<tagKtListCtrlItemData>> cells;  // one per row
};

class CKtListCtrl : public CKtWindow {
public:
    // Column kinds.
    enum : int { ColumnText = 0, ColumnEdit = 2 };
    // Row and empty-area menu commands.
    enum : UINT { CmdMoveUp = 10, CmdMoveDown = 11, CmdRemoveLine = 12, CmdRemoveAll = 13 };

    CKtListCtrl();
    // Destroys the editor window and the menus, frees cells and columns.
    ~CKtListCtrl() override;

    // ---- columns and rows ----
    // Appends a visible column with a copy of `title` and an item for it in
    // the header menu's "&View" submenu (command = column number + 1).
    void AddColumn(int kind, int width, const wchar_t* title, BOOL redraw);
    // One cell in every column; `text` (when not empty) goes into the first.
    // No redraw.
    void AddRow(const wchar_t* text, int data);
    int GetRowCount() const;
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    // "" when out of range or without text.
    CString GetCellText(int column, int row) const;
    // Null clears the text; out of range does nothing.
    void SetCellText(int column, int row, const wchar_t* text, BOOL redraw);
    int GetSel() const { return m_nSelRow; }
    // Selects a row (flags, focused cell in the first column, redraw,
    // UM_LISTCTRLSELCHANGE); nothing for the selected row or out of range.
    void SetSel(int row);
    // Scrolls the row's cell in the first visible column into view.
    void EnsureRowVisible(int row, BOOL redraw);
    // Swap with the neighbour; the moved row becomes the selected row.
    void MoveRowUp(int row);
    void MoveRowDown(int row);
    // Rows after it move up by one index; a selection on it goes.
    void RemoveRow(int row, BOOL redraw);
    // Columns stay.
    void RemoveAll(BOOL redraw);
    void SetMenusAllowed(BOOL allowed) { m_bMenusAllowed = allowed; }

    // ---- CKtButton / CKtWindow operations ----
    BOOL OnMouseMessage(HWND owner, UINT message, POINT* pt) override;
    // Page Up/Down, Home/End, Left/Right scroll; Up/Down move the selection
    // (or scroll a pixel without a focused cell). While the editor is open
    // only Enter (commit and close) is handled.
    BOOL OnKeyMessage(MSG* msg) override;
    // Takes the focus; starts a column resize on a header border, else
    // selects the cell under the point and opens or closes the editor.
    void OnLButtonDown(POINT* pt) override;
    // Commits and closes the editor.
    void KillFocus() override;
    // KillFocus when the owner is deactivated.
    void OnActivate(UINT state) override;
    // A scroll while editing commits and closes the editor.
    void OnVScroll() override;
    void OnHScroll() override;
    void OnBodyLButtonUp(POINT* pt) override;
    void OnBodyRButtonDown(POINT* pt) override;
    void OnBodyRButtonUp(POINT* pt) override;
    void DrawBody(Gdiplus::Graphics* g, const RECT* rc) override;
    void OnBodyMouseMove(POINT* pt) override;
    void RecalcScroll() override;

    // ---- added after RecalcScroll ----
    virtual void DrawRows(Gdiplus::Graphics* g, const RECT* rc);
    virtual void DrawHeader(Gdiplus::Graphics* g, const RECT* rc);

    // ---- state and geometry (client coordinates) ----
    const tagKtListCtrlColumnData* GetColumn(int column) const;
    tagKtListCtrlItemData* GetFocusCell() const { return m_pFocusCell; }
    int GetHeaderHeight() const { return m_nHeaderHeight; }
    int GetRowHeight() const { return m_nRowHeight; }
    BOOL IsResizing() const { return m_bResizing; }
    int GetResizeLineX() const { return m_nResizeLineX; }
    // The cell's rectangle (right and bottom exclusive); FALSE when out of
    // range or its column is hidden.
    BOOL GetCellRect(int column, int row, RECT* out);
    // The cell under `pt` in the body, or null.
    tagKtListCtrlItemData* CellAt(const POINT* pt);
    // The column whose header border is under `pt`, or -1.
    int BorderAt(const POINT* pt);
    // The in-place editor's window, or null when no edit runs.
    HWND GetEditorWnd() const;
    // The cell being edited, or null.
    tagKtListCtrlItemData* GetEditCell() const;
    CKtMenuEx* GetHeaderMenu() const { return m_pHeaderMenu.get(); }

protected:
    void GetHeaderArea(RECT* out);
    void GetBodyArea(RECT* out);
    // Left edge of a visible column.
    int ColumnLeft(const tagKtListCtrlColumnData* column) const;
    // Top of a row in the body (its cells stack in the first visible column).
    int RowTop(int row) const;
    const tagKtListCtrlColumnData* FirstVisibleColumn() const;
    BOOL CellRect(const tagKtListCtrlItemData* cell, RECT* out);
    // Mouse selection shared by the left and right buttons; the previously
    // focused cell as it was.
    void SelectAt(const POINT* pt, tagKtListCtrlItemData** previousFocus);
    // Row flags of `row` (nothing out of range).
    void FlagRow(int row, BOOL selected);
    void SwapRows(int a, int b);
    void PostSelChange();

    // ---- editing in place ----
    void OpenEditor(tagKtListCtrlItemData* cell);
    // Takes the editor's text into its cell; tells the owner when it changed.
    void CommitEdit();
    // Commits and destroys the editor window, if any.
    void CloseEditor();

    void ShowRowMenu(const POINT* pt);
    void ShowEmptyMenu(const POINT* pt);
    void ShowHeaderMenu(const POINT* pt);
    UINT TrackMenu(CKtMenuEx* menu, const POINT* pt);

    std::vector<std::unique_ptr<tagKtListCtrlColumnData>> m_columns;
    BOOL m_bMenusAllowed = TRUE;
    int m_nRowHeight = 22;
    int m_nHeaderHeight = 25;
    BOOL m_bResizing = FALSE;
    int m_nResizeLineX = 0;
    int m_nResizeStartX = 0;  // pointer x when the drag began
    int m_nResizeOffset = 0;  // pointer x - border x when the drag began
    int m_nResizeWidth = 0;   // the column's width when the drag began
    int m_nResizeColumn = -1;
    int m_nMinColumnWidth = 20;
    std::unique_ptr<CKtMenuEx> m_pHeaderMenu;
    std::unique_ptr<CKtMenuEx> m_pRowMenu;
    std::unique_ptr<CKtMenuEx> m_pEmptyMenu;
    tagKtListCtrlItemData* m_pFocusCell = nullptr;
    int m_nSelRow = -1;
    std::unique_ptr<CKtEditCtrl> m_pEditor;
    HFONT m_hEditorFont = nullptr;
};
