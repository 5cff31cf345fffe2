/*
 * Gives the window layer its shared vocabulary: integer aliases, opaque handles, plain records and
 * numeric constants. A message travels as a number with two pointer-sized arguments, and the
 * inline helpers pack coordinates, ids and notification codes into those arguments and take them
 * out again. Handles are pointers to types that are only declared here, so code that includes just
 * this header can pass and compare them but not look inside. Records initialise their own members,
 * so a freshly declared one holds known values.
 */
#pragma once
// Basic scalar types, records, message numbers and macros of the window layer.
// Values match the ones the system's code uses, so algorithms read as they
// are described. Everything here is plain data; no function-like macros that
// could clash with member names (LoadImage, SetRect, ...), only inline
// functions.

#include <cstdint>
#include <cwchar>

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using ULONG = uint32_t;
using UINT_PTR = uintptr_t;
using ULONG_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using COLORREF = uint32_t;  // 0x00BBGGRR
using HRESULT = int32_t;
using WCHAR = wchar_t;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;

// BOOL is a plain int, so any non-zero value counts as true. Test against FALSE instead of
// comparing with TRUE.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Opaque handles. An HWND is a slot and generation of the window core; the rest point at layer objects.
struct WindowObject;
using HWND = WindowObject*;
struct MenuObject;
using HMENU = MenuObject*;
struct CursorObject;
using HCURSOR = CursorObject*;
struct IconObject;
using HICON = IconObject*;
struct DeviceContext;  // gdi/DeviceContext.h
using HDC = DeviceContext*;
// The GDI handles below are all the same pointer type, so the compiler accepts a brush where a
// region is expected. Code that needs a certain kind must check at run time, as RegionFromHandle
// does.
struct GdiObject;
using HGDIOBJ = GdiObject*;
using HBITMAP = GdiObject*;
using HBRUSH = GdiObject*;
using HPEN = GdiObject*;
using HFONT = GdiObject*;
using HRGN = GdiObject*;
using HANDLE = void*;
using HINSTANCE = void*;
using HHOOK = void*;
using HACCEL = void*;
using HMODULE = void*;
// Procedure address from GetProcAddress; callers cast it to the real type
// (a void() pointer, so that the cast draws no function-type warning).
using FARPROC = void (*)();

// The zero defaults matter: MapWindowPoints leaves a POINT untouched to mean the screen origin.
struct POINT {
    LONG x = 0;
    LONG y = 0;
};
struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};
// The right and bottom edges are exclusive: left 10 and right 30 cover the 20 columns 10 to 29.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};
// Compares edges, not areas, so two empty rectangles at different places are unequal.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

// One queued message. On Windows hwnd is null for a message posted to a thread, and pt is the
// cursor position in screen coordinates.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

// Red sits in the lowest byte: RGB(255, 128, 0) is 0x000080FF. Each component is masked to eight
// bits, so 256 wraps to 0 and does not spill into the next colour.
inline constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
inline constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
inline constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// LOWORD and HIWORD see only the lower 32 bits; whatever a 64-bit argument holds above them is
// dropped.
inline constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Both halves are masked as unsigned values, so a negative low half cannot overwrite the high one:
// MAKELONG(-1, 2) is 0x0002FFFF.
inline constexpr LONG MAKELONG(int lo, int hi) {
    return static_cast<LONG>((static_cast<uint32_t>(lo) & 0xFFFF) | ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}
// The step through uint32_t keeps the upper half of a 64-bit WPARAM zero. MAKELPARAM sign-extends
// instead: MAKELPARAM(0, -1) is -65536.
inline constexpr WPARAM MAKEWPARAM(int lo, int hi) { return static_cast<WPARAM>(static_cast<uint32_t>(MAKELONG(lo, hi))); }
inline constexpr LPARAM MAKELPARAM(int lo, int hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
// Signed coordinates packed in an LPARAM (mouse messages).
inline constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<short>(LOWORD(static_cast<uintptr_t>(l))); }
// The cast to short restores the sign. A y of -5 is packed as 0xFFFB and would otherwise come back
// as 65531, which matters for points left of or above the window.
inline constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<short>(HIWORD(static_cast<uintptr_t>(l))); }
// Signed, because the wheel turns both ways; see WHEEL_DELTA for the unit.
inline constexpr short GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<short>(HIWORD(w)); }
inline constexpr WORD GET_KEYSTATE_WPARAM(WPARAM w) { return LOWORD(w); }

// Window messages.
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_ACTIVATEAPP = 0x001C,
    WM_CANCELMODE = 0x001F,
    WM_SETCURSOR = 0x0020,
    WM_MOUSEACTIVATE = 0x0021,
    WM_DRAWITEM = 0x002B,
    WM_MEASUREITEM = 0x002C,
    WM_SETFONT = 0x0030,
    WM_GETFONT = 0x0031,
    WM_QUERYDRAGICON = 0x0037,
    WM_WINDOWPOSCHANGING = 0x0046,
    WM_WINDOWPOSCHANGED = 0x0047,
    WM_GETDLGCODE = 0x0087,
    WM_GETICON = 0x007F,
    WM_SETICON = 0x0080,
    WM_NCCREATE = 0x0081,
    WM_NCDESTROY = 0x0082,
    WM_NCCALCSIZE = 0x0083,
    WM_NCHITTEST = 0x0084,
    WM_NCPAINT = 0x0085,
    WM_NCACTIVATE = 0x0086,
    WM_NCLBUTTONDOWN = 0x00A1,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_INITMENUPOPUP = 0x0117,
    WM_MENUSELECT = 0x011F,
    WM_ENTERIDLE = 0x0121,
    WM_CTLCOLOREDIT = 0x0133,
    WM_CTLCOLORSTATIC = 0x0138,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MOUSEWHEEL = 0x020A,
    WM_ENTERMENULOOP = 0x0211,
    WM_EXITMENULOOP = 0x0212,
    WM_CAPTURECHANGED = 0x0215,
    WM_ENTERSIZEMOVE = 0x0231,
    WM_EXITSIZEMOVE = 0x0232,
    WM_MOUSEHOVER = 0x02A1,
    WM_MOUSELEAVE = 0x02A3,
    WM_CUT = 0x0300,
    WM_COPY = 0x0301,
    WM_PASTE = 0x0302,
    WM_CLEAR = 0x0303,
    WM_PRINT = 0x0317,
    // By Windows convention, numbers from WM_USER up to below WM_APP are private to a window
    // class, and those from WM_APP to 0xBFFF belong to the application.
    WM_USER = 0x0400,
    WM_APP = 0x8000,
};

// Edit control messages and notifications.
enum : UINT {
    EM_GETSEL = 0x00B0,
    EM_SETSEL = 0x00B1,
    EM_SCROLLCARET = 0x00B7,
    EM_LIMITTEXT = 0x00C5,
};
// Edit notifications arrive in the high word of the WM_COMMAND wParam, with the control id in the
// low word, hence the WORD type.
enum : WORD {
    EN_SETFOCUS = 0x0100,
    EN_KILLFOCUS = 0x0200,
    EN_CHANGE = 0x0300,
    EN_UPDATE = 0x0400,
};

// Window styles.
enum : DWORD {
    // Zero, so it cannot be tested with a mask; a window is overlapped when neither WS_POPUP nor
    // WS_CHILD is set.
    WS_OVERLAPPED = 0x00000000,
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_MINIMIZE = 0x20000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_CLIPCHILDREN = 0x02000000,
    // Two bits, one of which is WS_BORDER. Test with (style & WS_CAPTION) == WS_CAPTION, since a
    // bordered window without a caption also gives a non-zero result.
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_GROUP = 0x00020000,
    WS_TABSTOP = 0x00010000,
    // This bit and the next repeat WS_GROUP and WS_TABSTOP. They mean boxes on a captioned
    // top-level window and keyboard navigation on a dialog's control.
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    // The low 16 bits of a style belong to the window class, so the DS_ and ES_ values mean
    // something only for dialogs and edit controls.
    DS_SETFONT = 0x40,
    ES_LEFT = 0x0000,
    ES_AUTOHSCROLL = 0x0080,
    ES_NUMBER = 0x2000,
};
enum : DWORD {
    WS_EX_TOPMOST = 0x00000008,
    WS_EX_TRANSPARENT = 0x00000020,
    WS_EX_TOOLWINDOW = 0x00000080,
    WS_EX_APPWINDOW = 0x00040000,
    WS_EX_LAYERED = 0x00080000,
    WS_EX_NOACTIVATE = 0x08000000,
};

// ShowWindow commands.
enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
};

// Virtual keys.
enum : UINT {
    // Letters and digits need no names: their key codes equal the ASCII codes of 'A' to 'Z' and
    // '0' to '9'. VK_MENU is the Alt key.
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F5 = 0x74,
    VK_F6 = 0x75,
    VK_F7 = 0x76,
    VK_F8 = 0x77,
    VK_F9 = 0x78,
    VK_F10 = 0x79,
    VK_F11 = 0x7A,
    VK_F12 = 0x7B,
};

// Mouse key-state flags in wParam.
enum : WPARAM {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

// Carried in the low word of the WM_ACTIVATE wParam. The high word holds the minimised state, so
// take LOWORD before comparing.
enum : UINT {
    WA_INACTIVE = 0,
    WA_ACTIVE = 1,
    WA_CLICKACTIVE = 2,
};

// WM_SYSCOMMAND commands. Windows uses the low four bits of wParam itself, so mask with 0xFFF0
// before comparing.
enum : WPARAM {
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
};

enum : int {
    HTCLIENT = 1,
    HTCAPTION = 2,
};

// Ids of the standard dialog buttons. DefDlgProcW turns a close request into a command with
// IDCANCEL.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

enum : DWORD { ERROR_SUCCESS = 0, ERROR_ALREADY_EXISTS = 183 };

enum : int {
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
};

// TME_CANCEL is combined with the kind of tracking to be stopped, as in TME_CANCEL | TME_LEAVE.
enum : DWORD { TME_LEAVE = 0x00000002, TME_CANCEL = 0x80000000 };
struct TRACKMOUSEEVENT {
    DWORD cbSize = sizeof(TRACKMOUSEEVENT);
    DWORD dwFlags = 0;
    HWND hwndTrack = nullptr;
    DWORD dwHoverTime = 0;
};

// One wheel notch. A wParam delta of -240 is two notches back; fine-grained wheels send smaller
// amounts, which a receiver has to add up.
constexpr int WHEEL_DELTA = 120;

// ---- Window classes, creation and window procedures ----

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using HOOKPROC = LRESULT (*)(int, WPARAM, LPARAM);

// Integer resource ids passed where a string is expected (cursor ids).
inline LPCWSTR MAKEINTRESOURCEW(int id) { return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(id & 0xFFFF)); }
// Must be asked before such a pointer is read as text: id 32512 shifted right by 16 gives 0, and
// there is no string at that address. A null pointer also answers true.
inline bool IS_INTRESOURCE(LPCWSTR p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

enum : UINT {
    CS_VREDRAW = 0x0001,
    CS_HREDRAW = 0x0002,
    CS_DBLCLKS = 0x0008,
    CS_OWNDC = 0x0020,
    CS_SAVEBITS = 0x0800,
};

struct WNDCLASSW {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
};
// The wider form of WNDCLASSW. RegisterClassW copies its fields into one of these, so registration
// takes a single path.
struct WNDCLASSEXW {
    UINT cbSize = sizeof(WNDCLASSEXW);
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    LPCWSTR lpszMenuName = nullptr;
    LPCWSTR lpszClassName = nullptr;
    HICON hIconSm = nullptr;
};
using ATOM = WORD;

// On Windows, WM_NCCREATE and WM_CREATE carry a pointer to this in lParam, with the last argument
// of CreateWindowExW in lpCreateParams. Height comes before width and y before x, so fill it by
// name.
struct CREATESTRUCTW {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0;
    int cx = 0;
    int y = 0;
    int x = 0;
    LONG style = 0;
    LPCWSTR lpszName = nullptr;
    LPCWSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// The smallest int, far from any real coordinate, so it can mark a position or size left to the
// system.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Get/SetWindowLongPtr indexes.
enum : int {
    // Named indexes are negative because values from 0 up are byte offsets into the window's extra
    // storage. The GWL_ and GWLP_ twins are equal, so a switch can list only one of each pair.
    GWL_WNDPROC = -4,
    GWLP_WNDPROC = -4,
    GWLP_HINSTANCE = -6,
    GWLP_HWNDPARENT = -8,
    GWL_ID = -12,
    GWLP_ID = -12,
    GWL_STYLE = -16,
    GWL_EXSTYLE = -20,
    GWL_USERDATA = -21,
    GWLP_USERDATA = -21,
};

// GetWindow relations.
enum : UINT {
    GW_HWNDFIRST = 0,
    GW_HWNDLAST = 1,
    GW_HWNDNEXT = 2,
    GW_HWNDPREV = 3,
    GW_OWNER = 4,
    GW_CHILD = 5,
};

// SetWindowPos.
inline const HWND HWND_TOP = nullptr;
// These three are marker values, not windows, and must not be dereferenced. HWND_TOP is null, so
// SWP_NOZORDER is what tells "leave the order alone" from "move to the top".
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<intptr_t>(1));
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-2));
// Most of these switch something off: flags of 0 ask for move, resize, reordering and activation
// together.
enum : UINT {
    SWP_NOSIZE = 0x0001,
    SWP_NOMOVE = 0x0002,
    SWP_NOZORDER = 0x0004,
    SWP_NOREDRAW = 0x0008,
    SWP_NOACTIVATE = 0x0010,
    SWP_FRAMECHANGED = 0x0020,
    SWP_SHOWWINDOW = 0x0040,
    SWP_HIDEWINDOW = 0x0080,
    SWP_NOCOPYBITS = 0x0100,
    SWP_NOOWNERZORDER = 0x0200,
    SWP_NOSENDCHANGING = 0x0400,
};
struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
};

// WM_SIZE wParam.
enum : WPARAM {
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    SIZE_MAXIMIZED = 2,
};

// PeekMessage.
enum : UINT {
    PM_NOREMOVE = 0x0000,
    PM_REMOVE = 0x0001,
    PM_NOYIELD = 0x0002,
};

// WM_GETDLGCODE answers.
enum : LRESULT {
    DLGC_WANTARROWS = 0x0001,
    DLGC_WANTTAB = 0x0002,
    // The next two names share one value, so an answer cannot tell them apart.
    DLGC_WANTALLKEYS = 0x0004,
    DLGC_WANTMESSAGE = 0x0004,
    DLGC_HASSETSEL = 0x0008,
    DLGC_DEFPUSHBUTTON = 0x0010,
    DLGC_UNDEFPUSHBUTTON = 0x0020,
    DLGC_RADIOBUTTON = 0x0040,
    DLGC_WANTCHARS = 0x0080,
    DLGC_STATIC = 0x0100,
    DLGC_BUTTON = 0x2000,
};

// Hit-test codes beyond HTCLIENT/HTCAPTION.
enum : int {
    // Some codes are negative, so keep a hit-test result signed.
    HTERROR = -2,
    HTTRANSPARENT = -1,
    HTNOWHERE = 0,
};

// Window hooks.
enum : int {
    // A hook type and a hook code: the first chooses which hook to install, the second is the code
    // passed to the hook procedure.
    WH_CALLWNDPROC = 4,
    HC_ACTION = 0,
};
// The fields run in the reverse order of a window procedure's arguments, so set them by name.
struct CWPSTRUCT {
    LPARAM lParam = 0;
    WPARAM wParam = 0;
    UINT message = 0;
    HWND hwnd = nullptr;
};

// Painting.
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
    BYTE rgbReserved[32] = {};
};
enum : UINT {
    RDW_INVALIDATE = 0x0001,
    RDW_INTERNALPAINT = 0x0002,
    RDW_ERASE = 0x0004,
    RDW_VALIDATE = 0x0008,
    RDW_NOINTERNALPAINT = 0x0010,
    RDW_NOERASE = 0x0020,
    RDW_NOCHILDREN = 0x0040,
    RDW_ALLCHILDREN = 0x0080,
    RDW_UPDATENOW = 0x0100,
    RDW_ERASENOW = 0x0200,
    RDW_FRAME = 0x0400,
    RDW_NOFRAME = 0x0800,
};

// Layered windows.
enum : DWORD {
    // LWA_ flags go with SetLayeredWindowAttributes and ULW_ flags with UpdateLayeredWindow. Equal
    // values do not make the two sets interchangeable: 4 exists only in the second.
    LWA_COLORKEY = 0x00000001,
    LWA_ALPHA = 0x00000002,
    ULW_COLORKEY = 0x00000001,
    ULW_ALPHA = 0x00000002,
    ULW_OPAQUE = 0x00000004,
};
enum : BYTE {
    AC_SRC_OVER = 0x00,
    AC_SRC_ALPHA = 0x01,
};
// The defaults describe a plain opaque copy. AC_SRC_ALPHA in AlphaFormat adds per-pixel alpha, for
// which Windows expects premultiplied colours; SourceConstantAlpha then scales the whole picture.
struct BLENDFUNCTION {
    BYTE BlendOp = AC_SRC_OVER;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;
};

// Regions.
enum : int {
    RGN_AND = 1,
    RGN_OR = 2,
    RGN_XOR = 3,
    RGN_DIFF = 4,
    RGN_COPY = 5,
};
// Polygon fill modes (CreatePolygonRgn, SetPolyFillMode).
enum : int {
    // The modes differ where an outline overlaps itself: the centre of a five-pointed star drawn
    // in one stroke is a hole with ALTERNATE and filled with WINDING.
    ALTERNATE = 1,
    WINDING = 2,
};

// Standard cursors (LoadCursorW(NULL, IDC_*)).
inline const LPCWSTR IDC_ARROW = MAKEINTRESOURCEW(32512);
inline const LPCWSTR IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline const LPCWSTR IDC_WAIT = MAKEINTRESOURCEW(32514);
inline const LPCWSTR IDC_CROSS = MAKEINTRESOURCEW(32515);
inline const LPCWSTR IDC_SIZENS = MAKEINTRESOURCEW(32645);
inline const LPCWSTR IDC_SIZEWE = MAKEINTRESOURCEW(32644);
inline const LPCWSTR IDC_NO = MAKEINTRESOURCEW(32648);
inline const LPCWSTR IDC_HAND = MAKEINTRESOURCEW(32649);

// More system metrics.
enum : int {
    SM_CXDOUBLECLK = 36,
    SM_CYDOUBLECLK = 37,
    SM_CXCURSOR = 13,
    SM_CYCURSOR = 14,
};

// Code pages: the "ANSI" ones are UTF-8 here.
enum : UINT {
    CP_ACP = 0,
    CP_OEMCP = 1,
    CP_THREAD_ACP = 3,
    CP_UTF8 = 65001,
};

// Counts the terminating zero, so 259 characters fit.
constexpr int MAX_PATH = 260;

// Process privileges (these calls always succeed).
struct LUID {
    DWORD LowPart = 0;
    LONG HighPart = 0;
};
struct LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes = 0;
};
struct TOKEN_PRIVILEGES {
    DWORD PrivilegeCount = 0;
    LUID_AND_ATTRIBUTES Privileges[1];
};
enum : DWORD {
    TOKEN_ADJUST_PRIVILEGES = 0x0020,
    TOKEN_QUERY = 0x0008,
    SE_PRIVILEGE_ENABLED = 0x00000002,
};
inline const LPCWSTR SE_DEBUG_NAME = L"SeDebugPrivilege";
struct SECURITY_ATTRIBUTES {
    DWORD nLength = sizeof(SECURITY_ATTRIBUTES);
    void* lpSecurityDescriptor = nullptr;
    BOOL bInheritHandle = FALSE;
};

enum : DWORD {
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INVALID_WINDOW_HANDLE = 1400,
    ERROR_CLASS_ALREADY_EXISTS = 1410,
    ERROR_CANNOT_FIND_WND_CLASS = 1407,
};

enum : WPARAM { ICON_SMALL = 0, ICON_BIG = 1 };
enum : UINT { GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3 };
// WM_MOUSEACTIVATE answers.
enum : LRESULT {
    // Each answer settles two questions: whether the click activates the window, and whether the
    // click is then discarded ("EAT").
    MA_ACTIVATE = 1,
    MA_ACTIVATEANDEAT = 2,
    MA_NOACTIVATE = 3,
    MA_NOACTIVATEANDEAT = 4,
};
