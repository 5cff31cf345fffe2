/*
 * Paints a fixed palette as a grid of swatches and tracks three cells in it: the chosen one, the
 * one under the mouse and the one where the button went down. CellRect maps an index to pixels and
 * CellAt maps a point back, so a change of geometry must keep the two in step. Mouse messages
 * update the pressed and hovered cells; OnClick then turns a matching press into the choice and
 * notifies the owner.
 */
#include "KtColorGrid.h"

#include "ColorScheme.h"

using namespace Gdiplus;

namespace {

// Six rows of hues and greys, light to dark, eight to a row.
const COLORREF kColors[CKtColorGrid::Columns * CKtColorGrid::Rows] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 64, 64),    RGB(255, 255, 255),
};

}  // namespace

CKtColorGrid::CKtColorGrid() = default;

COLORREF CKtColorGrid::CellColor(int index) {
    if (index < 0 || index >= Columns * Rows) return 0;
    return kColors[index];
}

// No gap follows the last column or row, hence the subtraction: 8 * 24 - 2 = 190 wide and 6 * 20 -
// 2 = 118 high.
SIZE CKtColorGrid::GridSize() {
    return SIZE{Columns * (CellWidth + Gap) - Gap, Rows * (CellHeight + Gap) - Gap};
}

RECT CKtColorGrid::CellRect(int index) const {
    const int col = index % Columns;
    const int row = index / Columns;
    const int left = m_nX + col * (CellWidth + Gap);
    const int top = m_nY + row * (CellHeight + Gap);
    return RECT{left, top, left + CellWidth, top + CellHeight};
}

int CKtColorGrid::CellAt(const POINT* pt) const {
    if (!pt || !HitTest(pt)) return -1;
    // The hit test has to come first, because a small negative offset would truncate to column or
    // row 0 here.
    const int col = (pt->x - m_nX) / (CellWidth + Gap);
    const int row = (pt->y - m_nY) / (CellHeight + Gap);
    if (col >= Columns || row >= Rows) return -1;
    const int index = row * Columns + col;
    const RECT r = CellRect(index);
    // An x offset of 23 divides to column 0, but that cell ends at 22, so the point belongs to no
    // cell.
    if (pt->x >= r.right || pt->y >= r.bottom) return -1;  // in a gap
    return index;
}

void CKtColorGrid::SelectColor(COLORREF color, BOOL redraw) {
    int found = -1;
    // The top byte of the given colour is ignored. A colour that is not in the table leaves -1,
    // which clears the mark.
    for (int i = 0; i < Columns * Rows && found < 0; ++i)
        if (kColors[i] == (color & 0xFFFFFF)) found = i;
    if (found == m_nSelected) return;
    m_nSelected = found;
    if (redraw) Draw(nullptr, nullptr);
}

BOOL CKtColorGrid::OnMouseMessage(HWND owner, UINT message, POINT* pt) {
    // Recorded before the base class handles the message, so that OnClick compares with the
    // current press.
    if (message == WM_LBUTTONDOWN) m_nPressedCell = CellAt(pt);
    BOOL redraw = CKtButton::OnMouseMessage(owner, message, pt);
    const int hot = m_bEnabled && m_bVisible ? CellAt(pt) : -1;
    if (hot != m_nHot) {
        m_nHot = hot;
        redraw = TRUE;
    }
    return redraw;
}

void CKtColorGrid::OnClick(POINT* pt) {
    const int cell = CellAt(pt);
    if (cell < 0 || cell != m_nPressedCell) return;
    // Set before the message is posted, so the owner finds the new cell when it handles
    // GridPicked.
    m_nSelected = cell;
    if (m_hOwner)
        ::PostMessageW(m_hOwner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_nID), GridPicked), 0);
}

void CKtColorGrid::Draw(Graphics* graphics, Bitmap* canvas) { DrawPlain(graphics, canvas, TRUE); }

void CKtColorGrid::DrawContent(Graphics* graphics, RectF* rect) {
    if (!graphics || !rect) return;
    // CellRect answers in client coordinates; this shift moves the cells to wherever the target
    // rectangle lies.
    const int dx = static_cast<int>(rect->X) - m_nX;
    const int dy = static_cast<int>(rect->Y) - m_nY;
    graphics->SetSmoothingMode(SmoothingModeNone);
    for (int i = 0; i < Columns * Rows; ++i) {
        const RECT r = CellRect(i);
        const int x = r.left + dx, y = r.top + dy;
        SolidBrush fill(KtColor(kColors[i], m_bEnabled ? 255 : 100));
        graphics->FillRectangle(&fill, x, y, CellWidth, CellHeight);
        if (i == m_nSelected || i == m_nHot) {
            Pen frame(KtColor(i == m_nSelected ? clrText : clrDlgEdge), 1.0f);
            // A one-pixel pen also covers the far edge, so one less each way keeps the frame
            // inside the cell.
            graphics->DrawRectangle(&frame, x, y, CellWidth - 1, CellHeight - 1);
        }
    }
}
