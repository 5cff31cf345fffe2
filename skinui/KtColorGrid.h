#pragma once
// The swatch grid of the colour dialog: 48 basic colours in 6 rows of 8
// cells (cell 22 x 18 pixels with a 2-pixel gap). A click on a cell makes
// its colour the chosen one and posts WM_COMMAND (the grid's id, code
// GridPicked) to the owner. The chosen cell is framed in clrText, the cell
// under the mouse in clrDlgEdge.
//
// A windowless control (registered with kind CTRLKIND_BUTTON); owned by
// its manager. UI thread only.

#include "KtButton.h"

class CKtColorGrid : public CKtButton {
public:
    enum : int { Columns = 8, Rows = 6, CellWidth = 22, CellHeight = 18, Gap = 2 };
    enum : WORD { GridPicked = 1 };

    CKtColorGrid();

    void Draw(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* canvas) override;
    BOOL OnMouseMessage(HWND owner, UINT message, POINT* pt) override;
    void OnClick(POINT* pt) override;
    void DrawContent(Gdiplus::Graphics* graphics, Gdiplus::RectF* rect) override;

    // The colour of a cell (row-major), 0 outside the grid.
    static COLORREF CellColor(int index);
    // The cell at a client point, -1 when none.
    int CellAt(const POINT* pt) const;
    // The cell's rectangle in client coordinates.
    RECT CellRect(int index) const;
    // Marks the cell holding `color`, or none.
    void SelectColor(COLORREF color, BOOL redraw);
    int GetSelectedCell() const { return m_nSelected; }
    // The full size of the grid.
    static SIZE GridSize();

protected:
    int m_nSelected = -1;
    int m_nHot = -1;
    int m_nPressedCell = -1;
};
