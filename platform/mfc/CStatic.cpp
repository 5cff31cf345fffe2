#include "CStatic.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The window layer's own static class when it has one; else the
    // framework's plain class (painting is the derived class's business).
    WNDCLASSEXW info;
    LPCWSTR cls = ::GetClassInfoExW(nullptr, L"Static", &info) ? L"Static" : AfxRegisterWndClass(0);
    return CWnd::Create(cls, lpszText, dwStyle, rect, pParentWnd, nID);
}
