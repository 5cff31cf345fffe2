#pragma once
// The windowless scrolling container: the base of every control that shows
// more than fits (the combo box's drop-down list, the list control, the two
// list boxes). It keeps a vertical and a horizontal scroll state in pixels,
// draws its own scroll bars inside its rectangle in the colour scheme's
// colours and does the whole scroll-bar interaction: arrow buttons and page
// areas with auto-repeat (window timers 1000 to 1005 on the owner), thumb
// dragging (the owner captures the mouse), the wheel, the navigation keys
// and a context menu for each bar.
//
// Derived classes report their content size in RecalcScroll (setting max
// and page, clamping pos), draw it in DrawBody (then calling
// DrawScrollBars, or one bar's parts) and take the mouse events that fall
// on the content through the OnBody... operations.
//
// Geometry, for a control at x, y of w x h (right and bottom exclusive; a
// track is 17 pixels longer when the other bar is absent):
//   up arrow     (x+w-18, y+1)  - (x+w-2, y+13)
//   vert. track  (x+w-18, y+13) - (x+w-2, y+h-30)
//   down arrow   (x+w-18, track bottom) - (x+w-2, track bottom + 12)
//   left arrow   (x+1, y+h-18)  - (x+13, y+h-2)
//   horiz. track (x+13, y+h-18) - (x+w-30, y+h-2)
//   right arrow  (track right, y+h-18) - (track right + 12, y+h-2)
//
// Threading: UI thread only. One auto-repeat runs at a time in the whole
// process (the running control is process-wide).

#include "KtButton.h"

#include <memory>

class CKtMenuEx;

// The shape of a scroll-bar state record: seven ints of which only max
// (largest position; 0 = no bar), page (visible extent) and pos are used.
struct tagKtScrollInfo {
    int cbSize = 0;
    int fMask = 0;
    int nMin = 0;
    int nMax = 0;
    int nPage = 0;
    int nPos = 0;
    int nTrackPos = 0;
};

class CKtWindow : public CKtButton {
public:
    // The scroll-bar part the left button went down on.
    enum : int {
        PartNone = 0,
        PartUpArrow = 1,
        PartDownArrow = 2,
        PartVPage = 3,
        PartVThumb = 4,  // dragging the vertical thumb
        PartLeftArrow = 5,
        PartRightArrow = 6,
        PartHPage = 7,
        PartHThumb = 8,  // dragging the horizontal thumb
    };
    // Mouse state while the right button is down on the control.
    enum : int { StateRightPressed = 5 };
    // Auto-repeat timers on the owner window.
    enum : UINT_PTR {
        TimerLineDown = 1000,
        TimerLineUp = 1001,
        TimerVPage = 1002,
        TimerLineLeft = 1003,
        TimerLineRight = 1004,
        TimerHPage = 1005,
    };
    enum : UINT { LineRepeatMs = 10, PageRepeatMs = 50 };
    // Scroll-bar menu commands.
    enum : UINT {
        CmdScrollHere = 200,
        CmdTop = 201,       // "Left" on the horizontal bar
        CmdBottom = 202,    // "Right"
        CmdPageUp = 203,    // "Page Left"
        CmdPageDown = 204,  // "Page Right"
        CmdScrollUp = 205,  // "Scroll Left": 10 pixels
        CmdScrollDown = 206,
    };

    CKtWindow();
    // Stops an auto-repeat this control runs, destroys the scroll menus.
    ~CKtWindow() override;

    // ---- CKtButton operations ----
    // Render() when the size is positive and the control is visible.
    void Draw(Gdiplus::Graphics* graphics, Gdiplus::Bitmap* canvas) override;
    // Scroll-bar presses, thumb drags, body clicks; TRUE when a redraw is due.
    BOOL OnMouseMessage(HWND owner, UINT message, POINT* pt) override;
    // With the focus: Page Up/Down, Home/End (vertical), the four arrows
    // (one pixel). TRUE for these keys only.
    BOOL OnKeyMessage(MSG* msg) override;
    void Show(BOOL show, BOOL redraw) override;
    // Move without redraw, RecalcScroll, then Draw(NULL) when asked.
    void SetRect(const RECT* rect, BOOL redraw) override;
    void Move(int x, int y, int width, int height, BOOL redraw) override;
    void OnOwnerResized() override;
    // With the focus: 10 pixels per message, vertical when that bar exists,
    // else horizontal; handled (TRUE) even without bars.
    BOOL OnMouseWheel(UINT flags, short delta, int x, int y) override;

    // ---- operations added here, in their fixed order ----
    // RecalcScroll() and Draw(NULL).
    virtual void Refresh();
    virtual BOOL HasHScroll();
    virtual BOOL HasVScroll();
    // After the vertical / horizontal position changed.
    virtual void OnVScroll();
    virtual void OnHScroll();
    virtual void OnBodyLButtonUp(POINT* pt);
    virtual void OnBodyDblClk(POINT* pt);
    // Takes the focus.
    virtual void OnBodyRButtonDown(POINT* pt);
    // The scroll-bar context menu of the bar under `pt`, if any.
    virtual void OnBodyRButtonUp(POINT* pt);
    // With a graphics: DrawBody on it over the control's rectangle. Null:
    // DrawBody into a control-sized picture copied to the owner at (x, y).
    virtual void Render(Gdiplus::Graphics* graphics);
    // White fill, the scroll bars and a clrDlgEdge frame; derived classes
    // draw their content and call DrawScrollBars themselves.
    virtual void DrawBody(Gdiplus::Graphics* graphics, const RECT* rc);
    virtual void OnBodyMouseMove(POINT* pt);
    virtual void OnMouseLeave();
    // Sets max and page of each direction from the content and clamps pos.
    virtual void RecalcScroll();

    // ---- state ----
    const tagKtScrollInfo& GetVScrollInfo() const { return m_siV; }
    const tagKtScrollInfo& GetHScrollInfo() const { return m_siH; }
    int GetPressedPart() const { return m_nPressedPart; }
    // The control whose auto-repeat timer runs, or null.
    static CKtWindow* GetRunningControl();

    // ---- geometry, for the control's rectangle `rc` (client coordinates) ----
    // The part's rectangle (right and bottom exclusive). The thumb parts
    // give the hit-test thumb. FALSE when the part's bar is absent or it
    // has no thumb (track shorter than 13).
    BOOL GetPartRect(int part, RECT* out);
    BOOL GetPartRect(int part, const RECT& rc, RECT* out);
    // The thumb along a track starting at `s` of length `L` for a scroll
    // state: its start and length. FALSE when L is below 13.
    static BOOL ThumbSpan(int s, int L, const tagKtScrollInfo& si, int* start, int* length);
    // The scroll-bar part under `pt` (PartNone when none); the page parts
    // are the track outside the thumb.
    int PartAt(const POINT* pt);

protected:
    // Both bars' parts: up arrow, down arrow, vertical track, left arrow,
    // right arrow, horizontal track; each only when its bar exists.
    void DrawScrollBars(Gdiplus::Graphics* g, const RECT* rc);
    void DrawVScrollBar(Gdiplus::Graphics* g, const RECT* rc);
    void DrawHScrollBar(Gdiplus::Graphics* g, const RECT* rc);
    // Whether `pt` lies on a part of a present bar.
    BOOL IsOnScrollBar(const POINT* pt);

    // One pixel toward the start or the end, when the bar exists and pos is
    // not at that end; then Draw(NULL) and the notification.
    void LineStep(BOOL vertical, BOOL towardStart);
    // One page (Page Up / Down, page-area auto-repeat); stops the
    // auto-repeat once the thumb reaches the mouse cursor.
    void PageStep(BOOL vertical, BOOL towardStart);
    // Kills the timer of the pressed part and clears it.
    void StopAutoRepeat();
    // Moves the thumb with the mouse from the drag start.
    void ThumbDrag(BOOL vertical, const POINT* pt);
    // Sets a position (clamped); TRUE when it changed.
    BOOL SetScrollPos(BOOL vertical, int pos);
    // Notification for one direction.
    void NotifyScroll(BOOL vertical);

    int m_nPressedPart = PartNone;
    POINT m_ptDragStart{0, 0};
    RECT m_rcDragThumb{0, 0, 0, 0};  // the thumb as drawn when the drag began
    std::unique_ptr<CKtMenuEx> m_pVMenu;
    std::unique_ptr<CKtMenuEx> m_pHMenu;
    tagKtScrollInfo m_siH;
    tagKtScrollInfo m_siV;

private:
    BOOL PressScrollPart(const POINT* pt);
    void StartRepeat(UINT_PTR timer, UINT ms);
    // The thumb as drawn (s + 1, L - 2 of the track): FALSE without one.
    BOOL DrawnThumb(BOOL vertical, const RECT& rc, RECT* out);
    void ScrollMenu(BOOL vertical, const POINT* pt);
    void DrawArrow(Gdiplus::Graphics* g, int part, const RECT& r);
    void DrawTrack(Gdiplus::Graphics* g, BOOL vertical, const RECT& rc);
    static void RepeatTimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD time);
};
