/*
 * Builds owner-drawn popup menus on Win32 menu handles, with one process-wide registry behind all
 * wrappers. An XML tree mirrors the menus and their items, while item texts live in heap records
 * whose addresses travel as Win32 item data, which is how measuring and drawing find them.
 * Appending updates the Win32 menu first and the tree after it; destroying follows the tree down
 * through the submenus. While a popup is tracked, a thread hook catches the menu windows, replaces
 * their window procedure and gives them a custom shadow. When the last wrapper made by the program
 * goes, the registry is emptied. Nothing here takes a lock.
 */
#include "KtMenuEx.h"

#include "ColorScheme.h"
#include "KtMenuExShadow.h"

#include "gdi/Gdi.h"
#include "gdiplus/GdiPlus.h"
#include "mfc/CWnd.h"

#include <tinyxml.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CKtMenuEx, CObject)

namespace {

// The process-wide state behind every CKtMenuEx. Item records and the
// wrappers made by GetSubMenu are owned here; the document names them by
// address.
struct Registry {
    // Below the root there is one "me" per menu, with its handle in "h" and the address of its
    // GetSubMenu wrapper in "sp". Each "me" holds one "i" per item, with the submenu handle in "s"
    // and the record address in "d". A missing or zero value means there is none.
    std::unique_ptr<TiXmlDocument> doc;  // root "mm"
    HDC measureDC = nullptr;
    int live = 0;  // wrappers made by the program
    // Set only while TrackPopup runs.
    HHOOK hook = nullptr;
    // The menu window prepared last, kept so that its later position changes do not prepare it
    // again.
    HWND lastMenuWnd = nullptr;
    HWND lastSysShadow = nullptr;
    std::map<HWND, std::unique_ptr<CKtMenuExShadow>> shadows;
    WNDPROC prevMenuProc = nullptr;  // shared by all menu windows (one class)
    // Keyed by the record's own address, so an item data value can be looked up before it is used
    // as a pointer.
    std::map<uintptr_t, std::unique_ptr<tagKtMenuItem>> records;
    std::map<uintptr_t, std::unique_ptr<CKtMenuEx>> wrappers;
};

Registry& R() {
    static Registry* r = new Registry();  // lives for the whole process
    return *r;
}

// ---- the document ----

uint64_t Attr64(const TiXmlElement* e, const char* name) {
    // A missing attribute reads as 0, the same as "none", so callers need no separate check.
    const char* v = e->Attribute(name);
    return v ? std::strtoull(v, nullptr, 10) : 0;
}

// Written as decimal text because TinyXML's integer attributes are plain ints, which would cut off
// a 64-bit handle or address.
void SetAttr64(TiXmlElement* e, const char* name, uint64_t v) { e->SetAttribute(name, std::to_string(v).c_str()); }

uint64_t Key(HMENU h) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h)); }

TiXmlElement* Root() { return R().doc ? R().doc->RootElement() : nullptr; }

// Null for a null handle, for a menu not made through this registry and for one already destroyed;
// the wrapper's methods use this as their validity check.
TiXmlElement* FindMe(HMENU h) {
    TiXmlElement* root = Root();
    if (!root || !h) return nullptr;
    for (TiXmlElement* me = root->FirstChildElement("me"); me; me = me->NextSiblingElement("me"))
        if (Attr64(me, "h") == Key(h)) return me;
    return nullptr;
}

bool OpensFromSomeItem(HMENU h) {
    TiXmlElement* root = Root();
    if (!root) return false;
    for (TiXmlElement* me = root->FirstChildElement("me"); me; me = me->NextSiblingElement("me"))
        for (TiXmlElement* i = me->FirstChildElement("i"); i; i = i->NextSiblingElement("i"))
            if (Attr64(i, "s") == Key(h)) return true;
    return false;
}

// Null for 0 and for the address of an erased record, so item data is not dereferenced unless the
// registry still owns it.
tagKtMenuItem* FindRecord(ULONG_PTR data) {
    auto it = R().records.find(static_cast<uintptr_t>(data));
    return it == R().records.end() ? nullptr : it->second.get();
}

HMENU RegisterNewMenu() {
    TiXmlElement* root = Root();
    if (!root) return nullptr;
    HMENU h = ::CreatePopupMenu();
    if (!h) return nullptr;
    TiXmlElement me("me");
    SetAttr64(&me, "h", Key(h));
    // TinyXML stores a copy of the element, so the local one may go out of scope.
    root->InsertEndChild(me);
    return h;
}

// A null text leaves the record without a string, which differs from an empty one. The registry
// owns the record at once, so a caller whose append fails has to erase it.
tagKtMenuItem* NewRecord(LPCWSTR text) {
    auto rec = std::make_unique<tagKtMenuItem>();
    if (text) rec->text = std::make_unique<std::wstring>(text);
    tagKtMenuItem* p = rec.get();
    R().records[reinterpret_cast<uintptr_t>(p)] = std::move(rec);
    return p;
}

void SetMenuString(HMENU h, int pos, LPCWSTR text) {
    if (!text) return;
    MENUITEMINFOW mii;
    mii.fMask = MIIM_STRING;
    // Setting only the string leaves the owner-draw type and the item data as they are, so the
    // item still leads to its record.
    mii.dwTypeData = const_cast<LPWSTR>(text);
    ::SetMenuItemInfoW(h, static_cast<UINT>(pos), TRUE, &mii);
}

void AppendItemTo(HMENU h, int id, LPCWSTR text) {
    TiXmlElement* me = FindMe(h);
    if (!me) return;
    TiXmlElement item("i");
    // An id of 0 or less adds a disabled item without a record and ignores the text;
    // AppendSeparator relies on this with id 0.
    if (id <= 0) {
        if (!::AppendMenuW(h, MF_OWNERDRAW | MF_DISABLED, static_cast<UINT_PTR>(static_cast<UINT>(id)), nullptr))
            return;
        SetAttr64(&item, "d", 0);
    } else {
        // The record has to exist before the append, because its address is the item data. The
        // tree gets its element only once Win32 has accepted the item, so the two stay in step.
        tagKtMenuItem* rec = NewRecord(text);
        if (!::AppendMenuW(h, MF_OWNERDRAW, static_cast<UINT_PTR>(id), reinterpret_cast<LPCWSTR>(rec))) {
            R().records.erase(reinterpret_cast<uintptr_t>(rec));
            return;
        }
        SetAttr64(&item, "d", reinterpret_cast<uintptr_t>(rec));
        SetMenuString(h, ::GetMenuItemCount(h) - 1, text);
    }
    me->InsertEndChild(item);
}

void AppendSubmenuItemTo(HMENU h, HMENU sub, LPCWSTR text) {
    TiXmlElement* me = FindMe(h);
    if (!me) return;
    tagKtMenuItem* rec = NewRecord(text);
    if (!::AppendMenuW(h, MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), reinterpret_cast<LPCWSTR>(rec))) {
        R().records.erase(reinterpret_cast<uintptr_t>(rec));
        return;
    }
    TiXmlElement item("i");
    // This link lets DestroyMenuTree reach the submenu and OpensFromSomeItem see that the handle
    // is taken.
    SetAttr64(&item, "s", Key(sub));
    SetAttr64(&item, "d", reinterpret_cast<uintptr_t>(rec));
    me->InsertEndChild(item);
    SetMenuString(h, ::GetMenuItemCount(h) - 1, text);
}

// A new registered menu with the items of `src`, submenus copied too.
HMENU CopyMenuTree(HMENU src, int depth = 0) {
    HMENU dst = RegisterNewMenu();
    if (!dst) return nullptr;
    int n = ::GetMenuItemCount(src);
    for (int pos = 0; pos < n; ++pos) {
        MENUITEMINFOW mii;
        // Only type, id, submenu and data are read, so check marks and greyed states do not carry
        // over to the copy.
        mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
        if (!::GetMenuItemInfoW(src, static_cast<UINT>(pos), TRUE, &mii)) continue;
        std::wstring text;
        bool hasText = false;
        if (mii.fType & MFT_OWNERDRAW) {
            // An owner-drawn item takes its text from its record; a record without text stays
            // without text in the copy.
            if (tagKtMenuItem* rec = FindRecord(mii.dwItemData))
                if (rec->text) {
                    text = *rec->text;
                    hasText = true;
                }
        } else {
            wchar_t buf[513] = {};
            ::GetMenuStringW(src, static_cast<UINT>(pos), buf, 513, MF_BYPOSITION);
            text = buf;
            hasText = true;
        }
        LPCWSTR t = hasText ? text.c_str() : nullptr;
        // The depth limit ends the recursion for a menu that contains itself. If copying a submenu
        // fails, its item is left out.
        if (mii.hSubMenu && depth < 32) {
            if (HMENU copy = CopyMenuTree(mii.hSubMenu, depth + 1)) AppendSubmenuItemTo(dst, copy, t);
        } else {
            AppendItemTo(dst, static_cast<int>(mii.wID), t);
        }
    }
    return dst;
}

// Unregisters `h` (its wrapper, records and submenus, recursively) and
// destroys the menu.
void DestroyMenuTree(HMENU h) {
    if (TiXmlElement* me = FindMe(h)) {
        uint64_t sp = Attr64(me, "sp");
        // Collected before the element is removed, since RemoveChild deletes it together with its
        // items.
        std::vector<uint64_t> records, subs;
        for (TiXmlElement* i = me->FirstChildElement("i"); i; i = i->NextSiblingElement("i")) {
            records.push_back(Attr64(i, "d"));
            SetAttr64(i, "d", 0);
            if (uint64_t s = Attr64(i, "s")) subs.push_back(s);
        }
        // Removed before the submenus go, so a menu that opens itself ends here.
        me->Parent()->RemoveChild(me);
        if (sp) R().wrappers.erase(static_cast<uintptr_t>(sp));
        for (uint64_t d : records)
            if (d) R().records.erase(static_cast<uintptr_t>(d));
        for (uint64_t s : subs) DestroyMenuTree(reinterpret_cast<HMENU>(static_cast<uintptr_t>(s)));
    }
    // A null handle, or one Win32 has already destroyed, is skipped here, so destroying the same
    // menu twice does nothing the second time.
    if (::IsMenu(h)) ::DestroyMenu(h);
}

// ---- the menu windows ----

Gdiplus::Color Clr(COLORREF c, BYTE alpha) { return Gdiplus::Color(alpha, GetRValue(c), GetGValue(c), GetBValue(c)); }

// The 3-pixel frame over the system border; the region leaves its inner pixel.
void DrawMenuFrame(HWND h, HDC dc) {
    RECT wr;
    ::GetWindowRect(h, &wr);
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::Pen pen(Clr(clrDlgEdge, 255), 3.0f);
    // The pen is 3 wide and centred on the rectangle. For a window 100 wide the left line covers
    // columns 0 to 2 and the right one 97 to 99; the region keeps columns 2 to 97, so one pixel
    // shows on each side.
    g.DrawRectangle(&pen, 1, 1, static_cast<int>(wr.right - wr.left) - 3, static_cast<int>(wr.bottom - wr.top) - 3);
}

LRESULT CallPrevious(HWND h, UINT msg, WPARAM w, LPARAM l) {
    WNDPROC prev = R().prevMenuProc;
    return prev ? ::CallWindowProcW(prev, h, msg, w, l) : ::DefWindowProcW(h, msg, w, l);
}

LRESULT MenuWindowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    // The previous procedure is not called, as it would paint the system border.
    case WM_NCPAINT: {
        HDC dc = ::GetWindowDC(h);
        DrawMenuFrame(h, dc);
        ::ReleaseDC(h, dc);
        return 0;
    }
    case WM_PRINT: {
        // The previous procedure prints first, otherwise its border would cover the frame.
        LRESULT r = CallPrevious(h, msg, w, l);
        if (w) DrawMenuFrame(h, reinterpret_cast<HDC>(w));
        return r;
    }
    case WM_DESTROY: {
        LRESULT r = CallPrevious(h, msg, w, l);
        if (R().lastMenuWnd == h) R().lastMenuWnd = nullptr;
        auto it = R().shadows.find(h);
        if (it != R().shadows.end()) {
            // Taken out of the map before its window is destroyed, so messages sent during
            // DestroyWindow no longer find it there.
            std::unique_ptr<CKtMenuExShadow> shadow = std::move(it->second);
            R().shadows.erase(it);
            shadow->DestroyWindow();
        }
        return r;
    }
    default: return CallPrevious(h, msg, w, l);
    }
}

void PlaceShadow(CKtMenuExShadow* shadow, HWND menuWnd) {
    RECT r;
    ::GetWindowRect(menuWnd, &r);
    // Two pixels larger on each side: a menu at (100, 50) sized 120 by 80 gets a shadow at (98,
    // 48) sized 124 by 84.
    shadow->MoveWindow(r.left - 2, r.top - 2, r.right - r.left + 4, r.bottom - r.top + 4);
}

void ShowShadow(CKtMenuExShadow* shadow) {
    if (!shadow->IsWindowVisible()) shadow->ShowWindow(SW_SHOWNOACTIVATE);
}

// A menu window's first positioning: cut off the border, give it a shadow,
// replace its procedure.
void PrepareMenuWindow(HWND h) {
    Registry& r = R();
    // Recorded before the region is set, because SetWindowRgn sends another position change, and
    // the hook would otherwise come back in here for the same window.
    r.lastMenuWnd = h;
    // The region cuts 2 pixels off each side. The system owns it after SetWindowRgn, so it is not
    // deleted here.
    RECT wr;
    ::GetWindowRect(h, &wr);
    ::SetWindowRgn(h, ::CreateRectRgn(2, 2, wr.right - wr.left - 2, wr.bottom - wr.top - 2), TRUE);
    // A window that already has a shadow was prepared earlier, for instance a parent menu that
    // moves again after its submenu opened; showing the shadow is enough.
    auto it = r.shadows.find(h);
    if (it != r.shadows.end()) {
        ShowShadow(it->second.get());
        return;
    }
    auto shadow = std::make_unique<CKtMenuExShadow>();
    if (shadow->CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 0, 0,
                         nullptr, nullptr)) {
        // Only the first shadow is placed here; one for a further menu window gets its position
        // from the WM_MOVE branch of the hook.
        if (r.shadows.empty()) PlaceShadow(shadow.get(), h);
        r.shadows[h] = std::move(shadow);
    }
    auto proc = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(h, GWLP_WNDPROC));
    // Without this test a second pass would store MenuWindowProc as its own predecessor, and
    // CallPrevious would recurse without end.
    if (proc != &MenuWindowProc)
        r.prevMenuProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MenuWindowProc)));
}

bool ClassIs(HWND h, const wchar_t* name) {
    // Room for 9 characters and the terminator, which "SysShadow" fills exactly; comparing with a
    // longer name needs a larger buffer.
    wchar_t cls[10] = {};
    ::GetClassNameW(h, cls, 10);
    return std::wstring(cls) == name;
}

// Runs for messages sent to windows of the hooked thread, before the window itself gets them. A
// menu's first position change prepares it, later moves carry its shadow along, and a system
// shadow is hidden in favour of the custom one.
LRESULT MenuHookProc(int code, WPARAM w, LPARAM l) {
    Registry& r = R();
    HHOOK hook = r.hook;
    if (code == HC_ACTION) {
        const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(l);
        HWND h = cwp->hwnd;
        if (cwp->message == WM_WINDOWPOSCHANGED) {
            if (ClassIs(h, L"SysShadow")) {
                if (h != r.lastSysShadow) {
                    r.lastSysShadow = h;
                    ::ShowWindow(h, SW_HIDE);
                    if (!r.shadows.empty()) ShowShadow(r.shadows.begin()->second.get());
                }
            } else if (ClassIs(h, L"#32768")) {
                if (h != r.lastMenuWnd || !::IsWindow(r.lastMenuWnd)) PrepareMenuWindow(h);
            }
        } else if (cwp->message == WM_MOVE && ClassIs(h, L"#32768")) {
            auto it = r.shadows.find(h);
            if (it != r.shadows.end()) {
                PlaceShadow(it->second.get(), h);
                if (::IsWindowVisible(h)) ShowShadow(it->second.get());
            }
        }
    }
    return ::CallNextHookEx(hook, code, w, l);
}

// ---- drawing ----

const wchar_t* const kFace = L"Arial";
// Measuring and drawing share this face and size; if they differed, items would be sized for other
// text than they show.
constexpr Gdiplus::REAL kEmPx = 12.0f;

void Teardown() {
    Registry& r = R();
    if (r.hook) {
        ::UnhookWindowsHookEx(r.hook);
        r.hook = nullptr;
    }
    if (r.measureDC) {
        ::DeleteDC(r.measureDC);
        r.measureDC = nullptr;
    }
    if (TiXmlElement* root = Root()) {
        // The handles are copied first because DestroyMenuTree removes elements from the list
        // being walked. A submenu that went with its parent is no longer found when its own turn
        // comes.
        std::vector<uint64_t> menus;
        for (TiXmlElement* me = root->FirstChildElement("me"); me; me = me->NextSiblingElement("me"))
            menus.push_back(Attr64(me, "h"));
        for (uint64_t h : menus) DestroyMenuTree(reinterpret_cast<HMENU>(static_cast<uintptr_t>(h)));
    }
    r.wrappers.clear();
    r.records.clear();
    r.doc.reset();
}

}  // namespace

// ---- CKtMenuEx ----

CKtMenuEx::CKtMenuEx() {
    // The first live wrapper creates the measuring DC and the document; after a teardown the next
    // one creates them again.
    Registry& r = R();
    ++r.live;
    if (!r.measureDC) r.measureDC = ::CreateDCW(L"Display", nullptr, nullptr, nullptr);
    if (!r.doc) {
        r.doc = std::make_unique<TiXmlDocument>();
        r.doc->InsertEndChild(TiXmlElement("mm"));
    }
}

// Not counted in `live`: the registry holds these wrappers itself, so counting them would keep the
// count above zero and Teardown would not run.
CKtMenuEx::CKtMenuEx(RegistryOwned) : m_registryOwned(true) {}

// Does not destroy the wrapper's menu, which stays registered until Destroy, the destruction of a
// parent menu, or the teardown.
CKtMenuEx::~CKtMenuEx() {
    if (m_registryOwned) return;
    Registry& r = R();
    if (r.live > 0) --r.live;
    if (r.live == 0) Teardown();
}

const TiXmlDocument* CKtMenuEx::RegistryDocument() { return R().doc.get(); }

BOOL CKtMenuEx::Create() {
    if (!Root()) return FALSE;
    HMENU h = RegisterNewMenu();
    if (!h) return FALSE;
    m_hMenu = h;
    return TRUE;
}

void CKtMenuEx::AppendItem(int id, LPCWSTR text) { AppendItemTo(m_hMenu, id, text); }

void CKtMenuEx::AppendSeparator() { AppendItem(0, nullptr); }

BOOL CKtMenuEx::AppendSubMenu(CKtMenuEx* sub, LPCWSTR text) {
    if (!sub || !FindMe(m_hMenu) || !FindMe(sub->m_hMenu)) return FALSE;
    HMENU h = sub->m_hMenu;
    // A handle opened from two items would be destroyed with the first parent and leave the second
    // one dangling, so a submenu already in use is copied. Later changes through `sub` do not
    // reach that copy; GetSubMenu on this menu does.
    if (OpensFromSomeItem(h)) {
        h = CopyMenuTree(h);
        if (!h) return FALSE;
    }
    // The helper returns nothing, so success is read from the growth of the item count.
    int before = ::GetMenuItemCount(m_hMenu);
    AppendSubmenuItemTo(m_hMenu, h, text);
    return ::GetMenuItemCount(m_hMenu) > before ? TRUE : FALSE;
}

BOOL CKtMenuEx::SetItemText(int item, LPCWSTR text, UINT flags) {
    if (!FindMe(m_hMenu)) return FALSE;
    MENUITEMINFOW mii;
    mii.fMask = MIIM_FTYPE | MIIM_DATA;
    if (!::GetMenuItemInfoW(m_hMenu, static_cast<UINT>(item), (flags & MF_BYPOSITION) ? TRUE : FALSE, &mii))
        return FALSE;
    // Only the record changes, and that is what measuring and drawing read. Items without a
    // record, such as separators, give FALSE.
    tagKtMenuItem* rec = (mii.fType & MFT_OWNERDRAW) ? FindRecord(mii.dwItemData) : nullptr;
    if (!rec) return FALSE;
    if (text)
        rec->text = std::make_unique<std::wstring>(text);
    else
        rec->text.reset();
    return TRUE;
}

void CKtMenuEx::EnableItemAt(int pos, BOOL enable) {
    if (!FindMe(m_hMenu)) return;
    MENUITEMINFOW mii;
    mii.fMask = MIIM_STATE;
    mii.fState = enable ? 0u : static_cast<UINT>(MFS_GRAYED | MFS_DISABLED);
    ::SetMenuItemInfoW(m_hMenu, static_cast<UINT>(pos), TRUE, &mii);
}

void CKtMenuEx::CheckItemAt(int pos, BOOL check) {
    if (!FindMe(m_hMenu)) return;
    MENUITEMINFOW mii;
    mii.fMask = MIIM_STATE;
    mii.fState = check ? static_cast<UINT>(MFS_CHECKED) : 0u;
    ::SetMenuItemInfoW(m_hMenu, static_cast<UINT>(pos), TRUE, &mii);
}

int CKtMenuEx::GetItemCount() {
    if (!FindMe(m_hMenu)) return 0;
    // Win32 reports failure as -1, which becomes 0 here.
    return std::max(0, ::GetMenuItemCount(m_hMenu));
}

UINT CKtMenuEx::GetItemID(int pos) {
    if (!FindMe(m_hMenu)) return 0;
    // Win32 gives 0 for a separator and 0xFFFFFFFF for an item that opens a submenu or a position
    // out of range.
    return ::GetMenuItemID(m_hMenu, pos);
}

// Makes the wrapper on first request and notes its address in the tree, so later calls return the
// same pointer. The registry owns it: callers must not delete it, and it dies with the submenu or
// at teardown.
CKtMenuEx* CKtMenuEx::GetSubMenu(int pos) {
    if (!FindMe(m_hMenu)) return nullptr;
    HMENU sub = ::GetSubMenu(m_hMenu, pos);
    TiXmlElement* me = FindMe(sub);
    if (!me) return nullptr;
    Registry& r = R();
    if (uint64_t sp = Attr64(me, "sp")) {
        auto it = r.wrappers.find(static_cast<uintptr_t>(sp));
        if (it != r.wrappers.end()) return it->second.get();
    }
    std::unique_ptr<CKtMenuEx> w(new CKtMenuEx(RegistryOwned{}));
    w->m_hMenu = sub;
    CKtMenuEx* p = w.get();
    SetAttr64(me, "sp", reinterpret_cast<uintptr_t>(p));
    r.wrappers[reinterpret_cast<uintptr_t>(p)] = std::move(w);
    return p;
}

UINT CKtMenuEx::TrackPopup(UINT flags, int x, int y, CWnd* owner) {
    if (!::IsMenu(m_hMenu)) return 0;
    Registry& r = R();
    bool installed = false;
    // The hook covers this thread only. A nested call finds it in place and leaves its removal to
    // the outer call.
    if (!r.hook) {
        r.hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &MenuHookProc, nullptr, ::GetCurrentThreadId());
        installed = r.hook != nullptr;
    }
    BOOL result = ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->GetSafeHwnd() : nullptr, nullptr);
    // Only the call that installed the hook removes it.
    if (installed && r.hook) {
        ::UnhookWindowsHookEx(r.hook);
        r.hook = nullptr;
        // The menu windows are gone; a later one may get the same handle.
        r.lastMenuWnd = nullptr;
        r.lastSysShadow = nullptr;
    }
    // With TPM_RETURNCMD this is the chosen command, or 0 when nothing was chosen; without that
    // flag it only tells success from failure.
    return static_cast<UINT>(result);
}

void CKtMenuEx::Destroy() {
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    // May delete this very wrapper when it is one made by GetSubMenu.
    DestroyMenuTree(h);
}

// ---- measuring and drawing ----

void KtMenuMeasureItem(MEASUREITEMSTRUCT* mis) {
    if (!mis || mis->CtlType != ODT_MENU) return;
    const tagKtMenuItem* rec = FindRecord(mis->itemData);
    std::wstring text = rec && rec->text ? *rec->text : std::wstring();
    HDC dc = R().measureDC;
    // With no live wrapper there is no shared DC, so a temporary one is made and deleted below.
    HDC own = dc ? nullptr : ::CreateDCW(L"Display", nullptr, nullptr, nullptr);
    int width = 0;
    {
        Gdiplus::Graphics g(dc ? dc : own);
        Gdiplus::Font font(kFace, kEmPx, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        Gdiplus::StringFormat fmt;
        fmt.SetHotkeyPrefix(Gdiplus::HotkeyPrefixShow);
        fmt.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        fmt.SetFormatFlags(Gdiplus::StringFormatFlagsMeasureTrailingSpaces | Gdiplus::StringFormatFlagsNoFitBlackBox);
        // The layout is 200 wide, so a long text does not widen the menu past that plus the
        // margin.
        Gdiplus::RectF layout(0, 0, 200, 0);
        Gdiplus::RectF bounds;
        if (!text.empty()) g.MeasureString(text.c_str(), -1, &font, layout, &fmt, &bounds);
        width = static_cast<int>(bounds.Width);
    }
    if (own) ::DeleteDC(own);
    // The margin holds the 30 pixels before the text, and more room when a tab sets off a
    // right-hand part. A text 60 wide gives 95 without a tab and 115 with one.
    mis->itemWidth = static_cast<UINT>(width + (text.find(L'\t') != std::wstring::npos ? 55 : 35));
    mis->itemHeight = mis->itemID != 0 ? 25 : 5;
}

void KtMenuDrawItem(DRAWITEMSTRUCT* dis) {
    if (!dis || dis->CtlType != ODT_MENU || !dis->hDC) return;
    const int w = dis->rcItem.right - dis->rcItem.left;
    const int h = dis->rcItem.bottom - dis->rcItem.top;
    if (w <= 0 || h <= 0) return;
    // The item is composed off screen and copied in one step. The translucent fills therefore land
    // on a fresh bitmap and do not build up over repeated redraws.
    HDC mem = ::CreateCompatibleDC(dis->hDC);
    HBITMAP bmp = ::CreateCompatibleBitmap(dis->hDC, w, h);
    HGDIOBJ oldBmp = ::SelectObject(mem, bmp);
    {
        // The enclosing block ends the GDI+ object before the BitBlt and before the DC it draws on
        // is deleted.
        Gdiplus::Graphics g(mem);
        Gdiplus::SolidBrush body(Clr(clrCtrlBK, 200));
        g.FillRectangle(&body, 25, 0, w - 25, h);
        Gdiplus::SolidBrush gutter(Clr(clrDlgBK, 150));
        g.FillRectangle(&gutter, 0, 0, 25, h);

        const bool disabled = (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
        // A disabled item gets no highlight, even when the keyboard selection is on it.
        const bool selected = (dis->itemState & ODS_SELECTED) && !disabled;
        const bool marked = (dis->itemState & ODS_CHECKED) != 0;
        MENUITEMINFOW mii;
        mii.fMask = MIIM_SUBMENU;
        // For menu items hwndItem carries the menu handle, not a window.
        const bool submenu = ::GetMenuItemInfoW(reinterpret_cast<HMENU>(dis->hwndItem), dis->itemID, FALSE, &mii) &&
                             mii.hSubMenu != nullptr;

        if (selected && dis->itemID != 0) {
            // The highlight of a submenu item is inset further. For w = 120 its frame runs from x
            // = 3 to 116, that of an ordinary item from 1 to 118.
            const int x0 = submenu ? 3 : 1;
            const int e = submenu ? w - 3 : w - 1;
            Gdiplus::Pen frame(Clr(clrDlgEdge, 255), 1.0f);
            g.DrawRectangle(&frame, x0, 1, e - x0 - 1, h - 3);
            Gdiplus::SolidBrush fill(Clr(clrDlgEdge, 50));
            g.FillRectangle(&fill, x0 + 1, 2, e - x0 - 2, h - 4);
        }
        if (dis->itemID == 0) {
            Gdiplus::SolidBrush line(Clr(clrDlgEdge, 55));
            g.FillRectangle(&line, 25, 2, w - 27, h - 4);
        }

        const tagKtMenuItem* rec = FindRecord(dis->itemData);
        if (rec && rec->text && !rec->text->empty()) {
            std::wstring text = *rec->text;
            Gdiplus::SolidBrush ink(Clr(clrText, disabled ? 70 : 255));
            Gdiplus::Font font(kFace, kEmPx, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
            Gdiplus::StringFormat fmt;
            fmt.SetHotkeyPrefix(Gdiplus::HotkeyPrefixShow);
            fmt.SetLineAlignment(Gdiplus::StringAlignmentCenter);
            g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
            size_t tab = text.find(L'\t');
            // "Open\tCtrl+O" is drawn in two parts: "Ctrl+O" ends 10 pixels before the right edge,
            // and "Open" with its tab starts at 30.
            if (tab != std::wstring::npos) {
                std::wstring right = text.substr(tab + 1);
                text.resize(tab + 1);
                Gdiplus::StringFormat far(&fmt);
                far.SetAlignment(Gdiplus::StringAlignmentFar);
                g.DrawString(right.c_str(), -1, &font,
                             Gdiplus::PointF(static_cast<Gdiplus::REAL>(w - 10), static_cast<Gdiplus::REAL>(h / 2 + 1)),
                             &far, &ink);
            }
            g.DrawString(text.c_str(), -1, &font,
                         Gdiplus::RectF(30, 1, static_cast<Gdiplus::REAL>(w - 30), static_cast<Gdiplus::REAL>(h)), &fmt,
                         &ink);
        }

        // The tick spans x 5 to 17, inside the 25-pixel gutter.
        if (marked && !submenu) {
            g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            Gdiplus::Pen tick(Clr(clrText, 255), 2.0f);
            g.DrawLine(&tick, 5, 10, 8, 14);
            g.DrawLine(&tick, 7, 14, 17, 7);
        }
    }
    ::BitBlt(dis->hDC, dis->rcItem.left, dis->rcItem.top, w, h, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, oldBmp);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
}
