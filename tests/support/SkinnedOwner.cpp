/*
 * Feeds synthetic input into the in-memory desktop and lets Pump() carry it to the window: keys
 * are offered to the chosen route first, and everything not taken is dispatched to Handle(), which
 * passes it to the manager or records it as a note. The key route, the list of live hosts and the
 * held-button flags are shared by all instances, since there is one desktop and one queue. Tests
 * give input and then collect the notes, which also empties the list.
 */
#include "SkinnedOwner.h"

#include "KtMenuEx.h"

#include "cairo/CairoPtr.h"
#include "mfc/CWnd.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport {

const char* const kFontsSkin =
    "<skin>"
    "<font id=\"1\" size=\"12\"><name>Arial</name></font>"
    "<font id=\"2\" size=\"13\" bold=\"1\"><name>Arial</name></font>"
    "<font id=\"3\" size=\"12\"><name>Arial</name></font>"
    "<font id=\"6\" size=\"13\"><name>Arial</name></font>"
    "</skin>";

namespace {
const wchar_t* const kClassName = L"KtSkinnedOwnerTestHost";

// The hosts alive, oldest first; their managers see keys on the Manager route.
std::vector<SkinnedOwner*> s_live;
// Each constructor sets this, so the newest host decides the route for every live one.
SkinnedOwner::KeyRoute s_route = SkinnedOwner::KeyRoute::Manager;
// Buttons pressed through this class and not released yet, so that a host
// going away mid-drag leaves the desktop with no button held.
bool s_leftDown = false;
bool s_rightDown = false;

// The notifications controls send their owner.
bool Recorded(UINT msg) {
    switch (msg) {
    case WM_COMMAND:
    case UM_SLIDERCHANGED:
    case UM_COMBOSELCHANGE:
    case UM_MENUBUTTONOPEN:
    case UM_MENUCOMMAND:
    case UM_COLORCHANGED:
    case UM_LISTBOXDBLCLK:
    case UM_LISTBOXSELCHANGE:
    case UM_LISTBOXMENUOPEN:
    case UM_LISTCTRLCELLCHANGED:
    case UM_LISTCTRLMENUCMD:
    case UM_LISTCTRLSELCHANGE: return true;
    default: return false;
    }
}

// Both cases of a letter give the same key code, 'a' and 'A' alike 0x41; the character itself
// travels beside the code as text.
UINT VkFor(wchar_t c) {
    if (c >= L'a' && c <= L'z') return static_cast<UINT>(c - L'a' + 'A');
    if (c >= L'A' && c <= L'Z') return static_cast<UINT>(c);
    if (c >= L'0' && c <= L'9') return static_cast<UINT>(c);
    switch (c) {
    case L'.': return 0xBE;  // VK_OEM_PERIOD
    case L'/': return 0xBF;  // VK_OEM_2
    case L'-': return 0xBD;  // VK_OEM_MINUS
    case L'_': return 0xBD;
    case L' ': return VK_SPACE;
    default: return 0xDE;
    }
}
}  // namespace

// The static reference makes the switch to the memory backend happen once, on the first call. The
// constructor calls this before it registers or creates anything, so no window exists ahead of the
// backend.
ktwin::MemoryBackend& SkinnedOwner::Backend() {
    static ktwin::MemoryBackend& b = ktwin::UseMemoryBackend();
    return b;
}

SkinnedOwner::SkinnedOwner(const Options& o) {
    if (o.idleAdvance) Backend().SetIdleAdvance(true);
    // Start with the pointer away from every test window, so that the first
    // move into one is a real move.
    Backend().MovePointer(0, 0);
    // Registered once per process, because registering the same class name again would fail.
    static const bool registered = [] {
        WNDCLASSW wc{};
        // Without this style the second press of a double click would arrive as another
        // WM_LBUTTONDOWN.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &SkinnedOwner::WindowProc;
        wc.lpszClassName = kClassName;
        return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    s_route = o.keys;
    s_live.push_back(this);
    m_manager = std::make_unique<CKtUIManager>();
    m_hwnd = CreateWindowExW(0, kClassName, L"host", WS_POPUP, o.left, o.top, o.width, o.height, nullptr, nullptr,
                             nullptr, nullptr);
    // Messages sent while CreateWindowExW runs find no pointer and get default handling; from here
    // on Handle() receives them, and the manager made above is ready for them.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(m_hwnd, SW_SHOW);
    SetActiveWindow(m_hwnd);
    if (o.fonts)
        m_manager->LoadSkinText(m_hwnd, kFontsSkin);
    else
        m_manager->SetOwner(m_hwnd);
    Pump();
    // Drops whatever showing and activating produced, so the first Take() of a test holds only
    // what the test caused.
    m_received.clear();
}

SkinnedOwner::~SkinnedOwner() {
    // Buttons go up while the window and manager still exist, so that a control in mid-drag still
    // gets its release.
    if (s_leftDown) Release();
    if (s_rightDown) RightRelease();
    if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    m_manager.reset();
    // Has to come before the last Pump(), which would otherwise go through a list holding a host
    // that is being destroyed.
    s_live.erase(std::remove(s_live.begin(), s_live.end(), this), s_live.end());
    Pump();
}

LRESULT SkinnedOwner::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<SkinnedOwner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The manager is null once the destructor has reset it, so late messages fall through to
    // default handling.
    if (!host || !host->m_manager) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return host->Handle(msg, wParam, lParam);
}

LRESULT SkinnedOwner::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (Recorded(msg)) {
        m_received.push_back(OwnerNote{msg, wParam, lParam});
        return 0;
    }
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The BeginPaint and EndPaint pair validates the update region; without it WM_PAINT would
        // keep coming back and Pump() would never see an empty queue. The manager then paints
        // without using this DC.
        BeginPaint(m_hwnd, &ps);
        EndPaint(m_hwnd, &ps);
        m_manager->Paint();
        return 0;
    }
    case WM_ERASEBKGND: return TRUE;
    case WM_MOUSEMOVE:
        if (!m_tracking) {
            TRACKMOUSEEVENT tme;
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = m_hwnd;
            tme.dwHoverTime = 1;
            m_tracking = TrackMouseEvent(&tme) != FALSE;
        }
        m_manager->RelayMouseMessage(msg, &pt);
        return 0;
    case WM_MOUSELEAVE: {
        // A leave request is used up by the one message it yields, so the next move has to ask
        // again.
        m_tracking = false;
        // WM_MOUSELEAVE carries no position, so a point outside the client area is passed instead.
        POINT away{-99, -99};
        m_manager->RelayMouseMessage(WM_MOUSELEAVE, &away);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: m_manager->RelayMouseMessage(msg, &pt); return 0;
    case WM_MOUSEWHEEL:
        // Unlike the other mouse messages, the wheel carries screen coordinates, and they are
        // handed on unconverted.
        if (m_manager->RelayMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt.x, pt.y))
            return 0;
        break;
    // Activation and size are only reported to the manager; both still go on to DefWindowProcW.
    case WM_ACTIVATE: m_manager->RelayActivate(LOWORD(wParam)); break;
    case WM_SIZE: m_manager->OnOwnerResized(); break;
    case UM_PAINTBACKGROUND: ++paintBackgroundCalls; return 0;
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mis && mis->CtlType == ODT_MENU) {
            KtMenuMeasureItem(mis);
            return TRUE;
        }
        break;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (dis && dis->CtlType == ODT_MENU) {
            KtMenuDrawItem(dis);
            return TRUE;
        }
        break;
    }
    default: break;
    }
    return DefWindowProcW(m_hwnd, msg, wParam, lParam);
}

void SkinnedOwner::Pump() {
    // Input routed by one empty peek may have posted messages (the leave
    // notification), so stop only after two empty peeks in a row.
    MSG m;
    for (int empty = 0; empty < 2;) {
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ++empty;
            continue;
        }
        empty = 0;
        if (m.message == WM_QUIT) break;
        bool taken = false;
        if (s_route == KeyRoute::ClassLibrary) {
            taken = AfxPreTranslateMessage(&m) != FALSE;
        } else {
            // A manager takes keys only while its owner is the active window.
            for (SkinnedOwner* h : s_live)
                if (h->m_manager && h->m_manager->PreTranslateMessage(&m)) {
                    taken = true;
                    break;
                }
        }
        // A taken key skips TranslateMessage too, so it produces no WM_CHAR.
        if (taken) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void SkinnedOwner::Wait(uint32_t ms) {
    Backend().AdvanceClock(ms);
    Pump();
}

POINT SkinnedOwner::Screen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

void SkinnedOwner::MoveTo(int x, int y) {
    const POINT p = Screen(m_hwnd, x, y);
    Backend().MovePointer(p.x, p.y);
    Pump();
}

void SkinnedOwner::Press() {
    // Set before Pump(), because dispatching the press can enter a modal loop in which a script
    // calls Release(); setting it afterwards would leave it true with the button up.
    s_leftDown = true;
    Backend().Press();
    Pump();
}

void SkinnedOwner::Release() {
    s_leftDown = false;
    Backend().Release();
    Pump();
}

void SkinnedOwner::Click(int x, int y) {
    MoveTo(x, y);
    Press();
    Release();
}

void SkinnedOwner::ClickScreen(int x, int y) {
    Backend().MovePointer(x, y);
    Pump();
    Press();
    Release();
}

void SkinnedOwner::DoubleClick(int x, int y) {
    Click(x, y);
    Click(x, y);
}

void SkinnedOwner::RightPress(int x, int y) {
    MoveTo(x, y);
    s_rightDown = true;
    Backend().Press(ktwin::MouseButton::Right);
    Pump();
}

void SkinnedOwner::RightRelease() {
    s_rightDown = false;
    Backend().Release(ktwin::MouseButton::Right);
    Pump();
}

// RightRelease() followed by Key() would not do here: the first pump would already be inside the
// menu's loop before any key was queued.
void SkinnedOwner::RightClickMenu(int x, int y, const std::vector<UINT>& keys) {
    RightPress(x, y);
    // The release and the keys are queued together: the menu opened by the
    // release reads the keys in its own loop.
    s_rightDown = false;
    Backend().Release(ktwin::MouseButton::Right);
    for (UINT vk : keys) Backend().Type(vk);
    Pump();
}

// The press is handled completely, including any modal loop it opens, before the release is
// queued.
void SkinnedOwner::Key(UINT vk) {
    Backend().KeyDown(vk);
    Pump();
    Backend().KeyUp(vk);
    Pump();
}

void SkinnedOwner::Type(UINT vk, const std::wstring& text) {
    Backend().Type(vk, text);
    Pump();
}

// No Shift key is simulated: "A_" is sent as code 0x41 with text "A", then 0xBD with text "_".
void SkinnedOwner::TypeText(const std::wstring& text) {
    for (wchar_t c : text) Type(VkFor(c), std::wstring(1, c));
}

void SkinnedOwner::Wheel(int delta) {
    Backend().Wheel(delta);
    Pump();
}

void SkinnedOwner::PaintNow() { m_manager->Paint(); }

// Neither pumps nor paints, so it shows the desktop as last drawn.
uint32_t SkinnedOwner::ScreenPixel(int x, int y) {
    const POINT p = Screen(m_hwnd, x, y);
    return Backend().Pixel(p.x, p.y);
}

std::vector<OwnerNote> SkinnedOwner::Take() {
    // Notifications may still be posted and waiting, so they are brought in before the list is
    // swapped out.
    Pump();
    std::vector<OwnerNote> out;
    out.swap(m_received);
    return out;
}

std::vector<OwnerNote> SkinnedOwner::Only(const std::vector<OwnerNote>& all, UINT message) {
    std::vector<OwnerNote> out;
    for (const OwnerNote& n : all)
        if (n.message == message) out.push_back(n);
    return out;
}

// Take(WM_COMMAND) empties the whole list, so notes of other kinds are lost here; a test that
// needs both calls Take() once and filters with Only(). A wParam of 0x00010005 fails the first
// check, yet 5 is still returned.
std::vector<int> SkinnedOwner::Commands() {
    std::vector<int> ids;
    for (const OwnerNote& n : Take(WM_COMMAND)) {
        EXPECT_EQ(HIWORD(n.wParam), 0) << "notification code";
        EXPECT_EQ(n.lParam, 0);
        ids.push_back(LOWORD(n.wParam));
    }
    return ids;
}

void WriteSolidPng(const std::string& path, int w, int h, uint32_t argb) {
    CairoSurfacePtr s = MakeImageSurface(CAIRO_FORMAT_ARGB32, w, h);
    CairoPtr cr = MakeCairo(s.get());
    // The colour is given with straight alpha, and cairo premultiplies it when storing: 0x80FF0000
    // becomes red 1.0 with alpha 128/255, about 0.5.
    cairo_set_source_rgba(cr.get(), ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
    cairo_paint(cr.get());
    cr.reset();
    cairo_surface_write_to_png(s.get(), path.c_str());
}

}  // namespace testsupport
