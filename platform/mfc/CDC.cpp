/*
 * Wraps device context handles and gives them back according to how they were obtained. In CDC,
 * m_owned decides whether the handle is deleted or just forgotten. The window classes leave
 * m_owned false and release the handle in their own destructors, with the call that pairs with
 * their constructor.
 */
#include "CDC.h"

#include "CWnd.h"

CDC::~CDC() {
    if (m_owned && m_hDC) ::DeleteDC(m_hDC);
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    DeleteDC();
    m_hDC = ::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr);
    m_owned = m_hDC != nullptr;
    return m_hDC ? TRUE : FALSE;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    // A borrowed handle is dropped but not deleted, and the result is then FALSE.
    const BOOL ok = m_owned ? ::DeleteDC(m_hDC) : FALSE;
    m_hDC = nullptr;
    m_owned = false;
    return ok;
}

BOOL CDC::Attach(HDC hdc) {
    // Refused while a handle is held, which would otherwise be lost.
    if (m_hDC || !hdc) return FALSE;
    m_hDC = hdc;
    m_owned = true;
    return TRUE;
}

HDC CDC::Detach() {
    // Ownership passes to the caller, who must now delete the DC if it was owned.
    HDC h = m_hDC;
    m_hDC = nullptr;
    m_owned = false;
    return h;
}

CPoint CDC::MoveTo(int x, int y) {
    POINT old;
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

void CDC::FillSolidRect(const RECT* r, COLORREF color) {
    if (!r) return;
    HBRUSH brush = ::CreateSolidBrush(color);
    ::FillRect(m_hDC, r, brush);
    ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    const CRect r(x, y, x + cx, y + cy);
    FillSolidRect(&r, color);
}

CSize CDC::GetTextExtent(const CString& text) const {
    SIZE s;
    ::GetTextExtentPoint32W(m_hDC, text, text.GetLength(), &s);
    return CSize(s);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
    m_hDC = ::BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // The base destructor runs next and must not see a handle already given back.
    m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) { m_hDC = ::GetDC(m_hWnd); }

CClientDC::~CClientDC() {
    ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) { m_hDC = ::GetWindowDC(m_hWnd); }

CWindowDC::~CWindowDC() {
    ::ReleaseDC(m_hWnd, m_hDC);
    m_hDC = nullptr;
}
