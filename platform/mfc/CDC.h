#pragma once
// Thin wrappers around an HDC: CDC (borrowed or owned), CPaintDC
// (BeginPaint/EndPaint), CClientDC and CWindowDC (GetDC/ReleaseDC).

#include "CRect.h"
#include "CString.h"
#include "MessageMap.h"
#include "Paint.h"
#include "WinTypes.h"
#include "gdi/Gdi.h"

class CDC {
public:
    HDC m_hDC = nullptr;

    CDC() = default;
    explicit CDC(HDC hdc) : m_hDC(hdc) {}
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }  // NOLINT

    // An owned memory DC compatible with `pDC` (or the screen); deleted with this object.
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();
    BOOL Attach(HDC hdc);
    HDC Detach();

    HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    int SetROP2(int rop) { return ::SetROP2(m_hDC, rop); }
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    void FillRect(const RECT* r, HBRUSH brush) { ::FillRect(m_hDC, r, brush); }
    void FillSolidRect(const RECT* r, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    BOOL TextOut(int x, int y, const CString& text) { return ::TextOutW(m_hDC, x, y, text, text.GetLength()); }
    int DrawText(const CString& text, RECT* r, UINT format) {
        return ::DrawTextW(m_hDC, text, text.GetLength(), r, format);
    }
    CSize GetTextExtent(const CString& text) const;
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }

private:
    bool m_owned = false;
};

// BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

// GetDC / ReleaseDC of a window (null: the screen).
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

// GetWindowDC / ReleaseDC.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};

namespace afx {
template <class T, auto F>
void Thunk_EraseBkgnd(CCmdTarget* t, AFX_MSG_CALL& c) {
    CDC dc(reinterpret_cast<HDC>(c.wParam));
    c.result = (Self<T>(t)->*F)(&dc) ? 1 : 0;
}
template <class T, auto F>
void Thunk_CtlColor(CCmdTarget* t, AFX_MSG_CALL& c) {
    CDC dc(reinterpret_cast<HDC>(c.wParam));
    const UINT kind = c.message == WM_CTLCOLOREDIT ? CTLCOLOR_EDIT : CTLCOLOR_STATIC;
    c.result = reinterpret_cast<LRESULT>((Self<T>(t)->*F)(&dc, WndFromHandle(reinterpret_cast<HWND>(c.lParam)), kind));
}
// Called with wParam = the HDC and lParam = the CTLCOLOR_* kind.
template <class T, auto F>
void Thunk_CtlColorReflect(CCmdTarget* t, AFX_MSG_CALL& c) {
    CDC dc(reinterpret_cast<HDC>(c.wParam));
    c.result = reinterpret_cast<LRESULT>((Self<T>(t)->*F)(&dc, static_cast<UINT>(c.lParam)));
}
}  // namespace afx
