#pragma once
// Message maps: tables that route window messages and commands to member
// handlers. A class declares DECLARE_MESSAGE_MAP() and defines
//
//     BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//         ON_WM_PAINT()
//         ON_WM_SIZE()
//         ON_MESSAGE(UM_SLIDERCHANGED, OnSliderChanged)
//         ON_COMMAND(49, OnStart)
//         ON_COMMAND_RANGE(16, 18, OnModeTab)
//     END_MESSAGE_MAP()
//
// The class's own map is searched first, then its base class's map, and so
// on; the first matching entry wins. A message that no map handles gets the
// window's default processing. Handler signatures are checked at compile
// time (see the ON_* macros below for each signature).

#include "CPoint.h"
#include "WinTypes.h"

#include <type_traits>

class CCmdTarget;
class CWnd;
class CDC;

// Marks message handlers in class declarations; no effect.
#define afx_msg

// One message on its way to a handler; the thunk stores the result.
struct AFX_MSG_CALL {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
};

struct AFX_MSGMAP_ENTRY;
using AFX_MSG_THUNK = void (*)(CCmdTarget* target, AFX_MSG_CALL& call);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_* (or WM_COMMAND for commands and notifications)
    UINT nCode;     // notification code for WM_COMMAND entries (0 = click/command)
    UINT nID;       // first control/command id for WM_COMMAND entries
    UINT nLastID;   // last id (equal to nID unless a range)
    AFX_MSG_THUNK thunk;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// A private message number for reflected control colours (ON_WM_CTLCOLOR_REFLECT).
constexpr UINT AFX_WM_REFLECT_CTLCOLOR = 0xBC00 + 0x0019;

// Control notifications carried in WM_COMMAND's high word.
enum : UINT { BN_CLICKED = 0, BN_DOUBLECLICKED = 5 };

// Reflected colour kinds (nCtlColor).
enum : UINT { CTLCOLOR_EDIT = 1, CTLCOLOR_STATIC = 6 };

namespace afx {

// Converts the CCmdTarget back to the class that declared the map entry.
template <class T>
inline T* Self(CCmdTarget* t) {
    return static_cast<T*>(t);
}
CWnd* WndFromHandle(HWND h);

template <class T, auto F>
void Thunk_v(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)();
    c.result = 0;
}
// Handlers returning a value that becomes the message result (UINT, BOOL,
// LRESULT, int, handles).
template <class T, auto F>
void Thunk_r(CCmdTarget* t, AFX_MSG_CALL& c) {
    using R = decltype((Self<T>(t)->*F)());
    if constexpr (std::is_pointer_v<R>)
        c.result = reinterpret_cast<LRESULT>((Self<T>(t)->*F)());
    else
        c.result = static_cast<LRESULT>((Self<T>(t)->*F)());
}
template <class T, auto F>
void Thunk_Message(CCmdTarget* t, AFX_MSG_CALL& c) {
    c.result = (Self<T>(t)->*F)(c.wParam, c.lParam);
}
template <class T, auto F>
void Thunk_Range(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(static_cast<UINT>(LOWORD(c.wParam)));
    c.result = 0;
}
// Defined in CDC.h (they need the CDC class).
template <class T, auto F>
void Thunk_EraseBkgnd(CCmdTarget* t, AFX_MSG_CALL& c);
template <class T, auto F>
void Thunk_Size(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(static_cast<UINT>(c.wParam), static_cast<int>(LOWORD(static_cast<uintptr_t>(c.lParam))),
                     static_cast<int>(HIWORD(static_cast<uintptr_t>(c.lParam))));
    c.result = 0;
}
template <class T, auto F>
void Thunk_Move(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam));
    c.result = 0;
}
template <class T, auto F>
void Thunk_Mouse(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(static_cast<UINT>(c.wParam), CPoint(c.lParam));
    c.result = 0;
}
template <class T, auto F>
void Thunk_MouseWheel(CCmdTarget* t, AFX_MSG_CALL& c) {
    c.result = (Self<T>(t)->*F)(static_cast<UINT>(LOWORD(c.wParam)), GET_WHEEL_DELTA_WPARAM(c.wParam), CPoint(c.lParam)) ? 1 : 0;
}
template <class T, auto F>
void Thunk_Activate(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(static_cast<UINT>(LOWORD(c.wParam)), WndFromHandle(reinterpret_cast<HWND>(c.lParam)),
                     static_cast<BOOL>(HIWORD(c.wParam)));
    c.result = 0;
}
template <class T, auto F>
void Thunk_Timer(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(static_cast<UINT_PTR>(c.wParam));
    c.result = 0;
}
// WM_DRAWITEM / WM_MEASUREITEM: (int id, STRUCT* item); the record type is
// taken from the handler, so this header does not need it.
template <class>
struct SecondArg;
template <class C, class R, class A, class B>
struct SecondArg<R (C::*)(A, B)> {
    using type = B;
};
template <class T, auto F>
void Thunk_Item(CCmdTarget* t, AFX_MSG_CALL& c) {
    using P = typename SecondArg<decltype(F)>::type;
    (Self<T>(t)->*F)(static_cast<int>(c.wParam), reinterpret_cast<P>(c.lParam));
    c.result = TRUE;
}
template <class T, auto F>
void Thunk_Create(CCmdTarget* t, AFX_MSG_CALL& c) {
    c.result = (Self<T>(t)->*F)(reinterpret_cast<CREATESTRUCTW*>(c.lParam));
}
template <class T, auto F>
void Thunk_SysCommand(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(static_cast<UINT>(c.wParam), c.lParam);
    c.result = 0;
}
template <class T, auto F>
void Thunk_SetCursor(CCmdTarget* t, AFX_MSG_CALL& c) {
    c.result = (Self<T>(t)->*F)(WndFromHandle(reinterpret_cast<HWND>(c.wParam)),
                                static_cast<UINT>(static_cast<short>(LOWORD(static_cast<uintptr_t>(c.lParam)))),
                                static_cast<UINT>(HIWORD(static_cast<uintptr_t>(c.lParam))))
                   ? 1
                   : 0;
}
template <class T, auto F>
void Thunk_ShowWindow(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(static_cast<BOOL>(c.wParam), static_cast<UINT>(c.lParam));
    c.result = 0;
}
template <class T, auto F>
void Thunk_Focus(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(WndFromHandle(reinterpret_cast<HWND>(c.wParam)));
    c.result = 0;
}
template <class T, auto F>
void Thunk_CaptureChanged(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(WndFromHandle(reinterpret_cast<HWND>(c.lParam)));
    c.result = 0;
}
template <class T, auto F>
void Thunk_Key(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(static_cast<UINT>(c.wParam), static_cast<UINT>(LOWORD(static_cast<uintptr_t>(c.lParam))),
                     static_cast<UINT>(HIWORD(static_cast<uintptr_t>(c.lParam))));
    c.result = 0;
}
template <class T, auto F>
void Thunk_WindowPos(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(reinterpret_cast<WINDOWPOS*>(c.lParam));
    c.result = 0;
}
template <class T, auto F>
void Thunk_NcHitTest(CCmdTarget* t, AFX_MSG_CALL& c) {
    c.result = static_cast<LRESULT>((Self<T>(t)->*F)(CPoint(c.lParam)));
}
template <class T, auto F>
void Thunk_NcMouse(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(static_cast<UINT>(c.wParam), CPoint(c.lParam));
    c.result = 0;
}
template <class T, auto F>
void Thunk_Enable(CCmdTarget* t, AFX_MSG_CALL& c) {
    (Self<T>(t)->*F)(static_cast<BOOL>(c.wParam));
    c.result = 0;
}
template <class T, auto F>
void Thunk_CtlColor(CCmdTarget* t, AFX_MSG_CALL& c);
template <class T, auto F>
void Thunk_CtlColorReflect(CCmdTarget* t, AFX_MSG_CALL& c);

}  // namespace afx

// ---- declaring and defining maps ----

#define DECLARE_MESSAGE_MAP()                              \
protected:                                                 \
    static const AFX_MSGMAP* GetThisMessageMap();          \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }       \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                        \
        using ThisClass [[maybe_unused]] = theClass;                                         \
        using TheBaseClass = baseClass;                                                      \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                    \
    {0, 0, 0, 0, nullptr}                                                                    \
    }                                                                                        \
    ;                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                      \
    }

// ---- entries: window messages (handler names and signatures fixed) ----

#define AFX_MSG_ENTRY(msg, thunk, fn) {msg, 0, 0, 0, &afx::thunk<ThisClass, &ThisClass::fn>},

#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, Thunk_v, OnPaint)                           // void OnPaint()
#define ON_WM_ERASEBKGND() AFX_MSG_ENTRY(WM_ERASEBKGND, Thunk_EraseBkgnd, OnEraseBkgnd)  // BOOL OnEraseBkgnd(CDC*)
#define ON_WM_SIZE() AFX_MSG_ENTRY(WM_SIZE, Thunk_Size, OnSize)                           // void OnSize(UINT, int, int)
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, Thunk_Move, OnMove)                           // void OnMove(int, int)
#define ON_WM_MOUSEMOVE() AFX_MSG_ENTRY(WM_MOUSEMOVE, Thunk_Mouse, OnMouseMove)           // void (UINT, CPoint)
#define ON_WM_MOUSELEAVE() AFX_MSG_ENTRY(WM_MOUSELEAVE, Thunk_v, OnMouseLeave)            // void OnMouseLeave()
#define ON_WM_LBUTTONDOWN() AFX_MSG_ENTRY(WM_LBUTTONDOWN, Thunk_Mouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MSG_ENTRY(WM_LBUTTONUP, Thunk_Mouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MSG_ENTRY(WM_LBUTTONDBLCLK, Thunk_Mouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MSG_ENTRY(WM_RBUTTONDOWN, Thunk_Mouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MSG_ENTRY(WM_RBUTTONUP, Thunk_Mouse, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MSG_ENTRY(WM_RBUTTONDBLCLK, Thunk_Mouse, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MSG_ENTRY(WM_MBUTTONDOWN, Thunk_Mouse, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MSG_ENTRY(WM_MBUTTONUP, Thunk_Mouse, OnMButtonUp)
#define ON_WM_MOUSEWHEEL() AFX_MSG_ENTRY(WM_MOUSEWHEEL, Thunk_MouseWheel, OnMouseWheel)  // BOOL (UINT, short, CPoint)
#define ON_WM_ACTIVATE() AFX_MSG_ENTRY(WM_ACTIVATE, Thunk_Activate, OnActivate)          // void (UINT, CWnd*, BOOL)
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, Thunk_Timer, OnTimer)                      // void OnTimer(UINT_PTR)
#define ON_WM_DRAWITEM() AFX_MSG_ENTRY(WM_DRAWITEM, Thunk_Item, OnDrawItem)              // void (int, DRAWITEMSTRUCT*)
#define ON_WM_MEASUREITEM() AFX_MSG_ENTRY(WM_MEASUREITEM, Thunk_Item, OnMeasureItem)     // void (int, MEASUREITEMSTRUCT*)
#define ON_WM_CREATE() AFX_MSG_ENTRY(WM_CREATE, Thunk_Create, OnCreate)                  // int OnCreate(CREATESTRUCTW*)
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, Thunk_v, OnDestroy)                    // void OnDestroy()
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, Thunk_v, OnClose)                          // void OnClose()
#define ON_WM_SYSCOMMAND() AFX_MSG_ENTRY(WM_SYSCOMMAND, Thunk_SysCommand, OnSysCommand)  // void (UINT, LPARAM)
#define ON_WM_QUERYDRAGICON() AFX_MSG_ENTRY(WM_QUERYDRAGICON, Thunk_r, OnQueryDragIcon)  // HCURSOR OnQueryDragIcon()
#define ON_WM_SETCURSOR() AFX_MSG_ENTRY(WM_SETCURSOR, Thunk_SetCursor, OnSetCursor)      // BOOL (CWnd*, UINT, UINT)
#define ON_WM_SHOWWINDOW() AFX_MSG_ENTRY(WM_SHOWWINDOW, Thunk_ShowWindow, OnShowWindow)  // void (BOOL, UINT)
#define ON_WM_KILLFOCUS() AFX_MSG_ENTRY(WM_KILLFOCUS, Thunk_Focus, OnKillFocus)          // void OnKillFocus(CWnd*)
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, Thunk_Focus, OnSetFocus)             // void OnSetFocus(CWnd*)
#define ON_WM_CAPTURECHANGED() AFX_MSG_ENTRY(WM_CAPTURECHANGED, Thunk_CaptureChanged, OnCaptureChanged)
#define ON_WM_KEYDOWN() AFX_MSG_ENTRY(WM_KEYDOWN, Thunk_Key, OnKeyDown)  // void (UINT nChar, UINT nRepCnt, UINT nFlags)
#define ON_WM_KEYUP() AFX_MSG_ENTRY(WM_KEYUP, Thunk_Key, OnKeyUp)
#define ON_WM_CHAR() AFX_MSG_ENTRY(WM_CHAR, Thunk_Key, OnChar)
#define ON_WM_NCPAINT() AFX_MSG_ENTRY(WM_NCPAINT, Thunk_v, OnNcPaint)  // void OnNcPaint()
#define ON_WM_NCHITTEST() AFX_MSG_ENTRY(WM_NCHITTEST, Thunk_NcHitTest, OnNcHitTest)  // LRESULT OnNcHitTest(CPoint)
#define ON_WM_NCLBUTTONDOWN() AFX_MSG_ENTRY(WM_NCLBUTTONDOWN, Thunk_NcMouse, OnNcLButtonDown)  // void (UINT, CPoint)
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, Thunk_r, OnGetDlgCode)  // UINT OnGetDlgCode()
#define ON_WM_WINDOWPOSCHANGED() AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, Thunk_WindowPos, OnWindowPosChanged)
#define ON_WM_ENABLE() AFX_MSG_ENTRY(WM_ENABLE, Thunk_Enable, OnEnable)  // void OnEnable(BOOL)
// HBRUSH OnCtlColor(CDC*, CWnd* pWnd, UINT nCtlColor), for edit and static colours.
#define ON_WM_CTLCOLOR() \
    AFX_MSG_ENTRY(WM_CTLCOLOREDIT, Thunk_CtlColor, OnCtlColor) AFX_MSG_ENTRY(WM_CTLCOLORSTATIC, Thunk_CtlColor, OnCtlColor)
// HBRUSH CtlColor(CDC*, UINT nCtlColor) in the control itself: the parent's
// WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC for this control is answered here.
#define ON_WM_CTLCOLOR_REFLECT() AFX_MSG_ENTRY(AFX_WM_REFLECT_CTLCOLOR, Thunk_CtlColorReflect, CtlColor)

// ---- entries: any message, commands and notifications ----

// LRESULT fn(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) {static_cast<UINT>(message), 0, 0, 0, &afx::Thunk_Message<ThisClass, &ThisClass::memberFxn>},
// void fn(): WM_COMMAND with this id and notification 0 (clicks, menu items).
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id), &afx::Thunk_v<ThisClass, &ThisClass::memberFxn>},
// void fn(UINT id): any id in [id1, id2].
#define ON_COMMAND_RANGE(id1, id2, memberFxn) \
    {WM_COMMAND, 0, static_cast<UINT>(id1), static_cast<UINT>(id2), &afx::Thunk_Range<ThisClass, &ThisClass::memberFxn>},
// void fn(): WM_COMMAND from control `id` with notification `code`.
#define ON_CONTROL(code, id, memberFxn)                                         \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id), \
     &afx::Thunk_v<ThisClass, &ThisClass::memberFxn>},
// void fn(UINT id)
#define ON_CONTROL_RANGE(code, id1, id2, memberFxn)                              \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id1), static_cast<UINT>(id2), \
     &afx::Thunk_Range<ThisClass, &ThisClass::memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
