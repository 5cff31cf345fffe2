#pragma once
// A static child window. Classes derived from it usually paint themselves
// (ON_WM_PAINT / ON_WM_ERASEBKGND).

#include "CWnd.h"

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)

public:
    CStatic() = default;
    // A child of `pParentWnd` (WS_CHILD is added) with control id `nID`.
    BOOL Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
};
