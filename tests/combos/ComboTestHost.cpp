#include "ComboTestHost.h"

#include "KtMenuEx.h"

#include "mfc/CWnd.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace combotest {

const char* const kFontsSkin =
    "<skin>"
    "<font id=\"1\" size=\"12\"><name>Arial</name></font>"
    "<font id=\"2\" size=\"13\" bold=\"1\"><name>Arial</name></font>"
    "<font id=\"3\" size=\"12\"><name>Arial</name></font>"
    "<font id=\"6\" size=\"13\"><name>Arial</name></font>"
    "</skin>";

namespace {
const wchar_t* const kClassName = L"KtComboTestHost";

void RegisterHostClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSW wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Host::WindowProc;
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
    done = true;
}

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

ktwin::MemoryBackend& Backend() {
    static ktwin::MemoryBackend& b = ktwin::UseMemoryBackend();
    return b;
}

Host::Host(int w, int h, int left, int top) {
    Backend().SetIdleAdvance(true);
    Backend().MovePointer(0, 0);
    RegisterHostClass();
    m_manager = std::make_unique<CKtUIManager>();
    m_hwnd = CreateWindowExW(0, kClassName, L"host", WS_POPUP, left, top, w, h, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(m_hwnd, SW_SHOW);
    SetActiveWindow(m_hwnd);
    m_manager->LoadSkinText(m_hwnd, kFontsSkin);
    Pump();
    m_received.clear();
}

Host::~Host() {
    Backend().Release(ktwin::MouseButton::Left);
    if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    m_manager.reset();
    Pump();
}

LRESULT Host::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!host || !host->m_manager) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return host->Handle(msg, wParam, lParam);
}

LRESULT Host::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(m_hwnd, &ps);
        EndPaint(m_hwnd, &ps);
        m_manager->Paint();
        return 0;
    }
    case WM_ERASEBKGND:
        return TRUE;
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
        m_tracking = false;
        POINT away{-99, -99};
        m_manager->RelayMouseMessage(WM_MOUSELEAVE, &away);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        m_manager->RelayMouseMessage(msg, &pt);
        return 0;
    case WM_MOUSEWHEEL:
        if (m_manager->RelayMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt.x, pt.y))
            return 0;
        break;
    case WM_ACTIVATE:
        m_manager->RelayActivate(LOWORD(wParam));
        break;
    case WM_SIZE:
        m_manager->OnOwnerResized();
        break;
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
    case WM_COMMAND:
    case UM_COMBOSELCHANGE:
    case UM_MENUBUTTONOPEN:
    case UM_MENUCOMMAND:
    case UM_COLORCHANGED:
        m_received.push_back(Received{msg, wParam, lParam});
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, msg, wParam, lParam);
}

void Host::Pump() {
    // Input routed by one empty peek may post more (the leave notification),
    // so stop only after two empty peeks in a row.
    MSG m;
    for (int empty = 0; empty < 2;) {
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ++empty;
            continue;
        }
        empty = 0;
        if (m.message == WM_QUIT) break;
        if (AfxPreTranslateMessage(&m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void Host::Wait(uint32_t ms) {
    Backend().AdvanceClock(ms);
    Pump();
}

POINT Host::Screen(HWND hwnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

void Host::MoveTo(int x, int y) {
    const POINT p = Screen(m_hwnd, x, y);
    Backend().MovePointer(p.x, p.y);
    Pump();
}

void Host::Click(int x, int y) {
    const POINT p = Screen(m_hwnd, x, y);
    ClickScreen(p.x, p.y);
}

void Host::ClickScreen(int x, int y) {
    Backend().MovePointer(x, y);
    Pump();
    Backend().Press();
    Pump();
    Backend().Release();
    Pump();
}

void Host::Key(UINT vk) {
    Backend().KeyDown(vk);
    Pump();
    Backend().KeyUp(vk);
    Pump();
}

void Host::TypeText(const std::wstring& text) {
    for (wchar_t c : text) {
        Backend().Type(VkFor(c), std::wstring(1, c));
        Pump();
    }
}

std::vector<Received> Host::Take() {
    Pump();
    std::vector<Received> out;
    out.swap(m_received);
    return out;
}

std::vector<Received> Host::Only(const std::vector<Received>& all, UINT message) {
    std::vector<Received> out;
    for (const Received& r : all)
        if (r.message == message) out.push_back(r);
    return out;
}

Script* Script::s_current = nullptr;

Script::Script(std::vector<Step> steps, UINT periodMs) : m_steps(std::move(steps)) {
    s_current = this;
    m_timer = ::SetTimer(nullptr, 0, periodMs, &Script::Tick);
}

Script::~Script() {
    ::KillTimer(nullptr, m_timer);
    s_current = nullptr;
}

void Script::Tick(HWND, UINT, UINT_PTR, DWORD) {
    Script* s = s_current;
    if (!s || s->done() || s->m_running) return;
    s->m_running = true;  // a step may run a nested loop that ticks again
    if (s->m_steps[s->m_next]()) ++s->m_next;
    s->m_running = false;
}

void WritePng(const std::string& path, int w, int h, uint32_t argb) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

HWND OpenMenu() {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu && IsWindowVisible(menu) ? menu : nullptr;
}

}  // namespace combotest
