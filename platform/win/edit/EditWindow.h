#pragma once
// The object behind each window of the "EDIT" class (see Edit.h): it owns
// the text, caret and selection, handles the class's messages, draws the
// text and talks to the parent and the clipboard. One per window, made at
// WM_NCCREATE and deleted at WM_NCDESTROY; the window keeps it in its first
// extra word. UI thread only.

#include "WinTypes.h"
#include "edit/EditBuffer.h"
#include "edit/EditTextMetrics.h"

#include <string>

namespace ktwin {

class EditWindow {
public:
    static bool RegisterClassOnce();
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // Default text limit, in characters, until EM_LIMITTEXT.
    static constexpr size_t kDefaultLimit = 32767;
    // Blank pixels left and right of the text.
    static constexpr int kMargin = 1;

private:
    explicit EditWindow(HWND hwnd) : m_hwnd(hwnd) {}
    static EditWindow* From(HWND hwnd);

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

    // ---- notifications; false when the window went away meanwhile ----
    bool Notify(WORD code);
    bool Alive(HWND self) const;
    // The text changed: re-measure, scroll, redraw and send EN_CHANGE.
    void TextChanged();

    // ---- editing ----
    // Inserts typed or pasted text in place of the selection, within the
    // limit (and, without ES_AUTOHSCROLL, the width). Returns whether the
    // text changed; EN_CHANGE is the caller's.
    bool Insert(std::wstring s);
    void Copy();
    void Paste();
    void Clear();
    void OnChar(wchar_t c);
    void OnKeyDown(UINT vk);
    void OnButtonDown(LPARAM lParam, bool extend);
    void OnMouseMove(WPARAM wParam, LPARAM lParam);
    void EndDrag();

    // ---- geometry and drawing ----
    void Measure();
    int VisibleWidth() const;
    int TextLeft() const { return kMargin - m_scroll; }
    int IndexAtClientX(int x);
    void ScrollToCaret();
    void Invalidate();
    void Paint();
    HBRUSH QueryColors(HDC dc);

    bool Enabled() const;
    bool Style(DWORD bit) const;

    HWND m_hwnd;
    EditBuffer m_buf;
    EditTextMetrics m_metrics;
    HFONT m_font = nullptr;  // null: the system font
    size_t m_limit = kDefaultLimit;
    int m_scroll = 0;        // pixels of text hidden on the left
    bool m_focused = false;
    bool m_dragging = false; // a left press is extending the selection
};

}  // namespace ktwin
