#include "SkinTestHost.h"

#include "ColorScheme.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace skintest {

const char* const kFontsSkin =
    "<skin>"
    "<font id=\"1\" size=\"12\"><name>Arial</name></font>"
    "<font id=\"2\" size=\"13\" bold=\"1\"><name>Arial</name></font>"
    "<font id=\"3\" size=\"12\"><name>Arial</name></font>"
    "<font id=\"6\" size=\"13\"><name>Arial</name></font>"
    "</skin>";

namespace {
const wchar_t* const kClassName = L"KtSkinTestHost";

void RegisterHostClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSW wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &SkinHost::WindowProc;
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
    done = true;
}
}  // namespace

ktwin::MemoryBackend& SkinHost::backend() {
    static ktwin::MemoryBackend& b = ktwin::UseMemoryBackend();
    return b;
}

SkinHost::SkinHost(int w, int h, int left, int top, bool fonts) {
    // Start with the pointer away from every test window, so that the first
    // move into one is a real move.
    backend().MovePointer(0, 0);
    RegisterHostClass();
    m_manager = std::make_unique<CKtUIManager>();
    m_hwnd = CreateWindowExW(0, kClassName, L"host", WS_POPUP, left, top, w, h, nullptr, nullptr, nullptr, this);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(m_hwnd, SW_SHOW);
    SetActiveWindow(m_hwnd);
    if (fonts) m_manager->LoadSkinText(m_hwnd, kFontsSkin);
    else m_manager->SetOwner(m_hwnd);
    Pump();
    m_received.clear();
}

SkinHost::~SkinHost() {
    if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    m_manager.reset();
    ktwin::PumpPendingMessages();
}

LRESULT SkinHost::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<SkinHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!host || !host->m_manager) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return host->Handle(msg, wParam, lParam);
}

LRESULT SkinHost::Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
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
    case UM_PAINTBACKGROUND:
        ++paintBackgroundCalls;
        return 0;
    case WM_COMMAND:
    case UM_SLIDERCHANGED:
        m_received.push_back(Posted{msg, wParam, lParam});
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_hwnd, msg, wParam, lParam);
}

void SkinHost::Pump() {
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
        if (m_manager && m_manager->PreTranslateMessage(&m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void SkinHost::MoveTo(int x, int y) {
    POINT p{x, y};
    ClientToScreen(m_hwnd, &p);
    backend().MovePointer(p.x, p.y);
    Pump();
}

void SkinHost::Press() {
    backend().Press();
    Pump();
}

void SkinHost::Release() {
    backend().Release();
    Pump();
}

void SkinHost::Click(int x, int y) {
    MoveTo(x, y);
    Press();
    Release();
}

void SkinHost::Key(UINT vk) {
    backend().KeyDown(vk);
    Pump();
    backend().KeyUp(vk);
    Pump();
}

void SkinHost::Wheel(int delta) {
    backend().Wheel(delta);
    Pump();
}

void SkinHost::Wait(uint32_t ms) {
    backend().AdvanceClock(ms);
    Pump();
}

void SkinHost::PaintNow() { m_manager->Paint(); }

uint32_t SkinHost::ScreenPixel(int x, int y) {
    POINT p{x, y};
    ClientToScreen(m_hwnd, &p);
    return backend().Pixel(p.x, p.y);
}

std::vector<Posted> SkinHost::Take() {
    Pump();
    std::vector<Posted> out;
    out.swap(m_received);
    return out;
}

std::vector<int> SkinHost::Commands() {
    std::vector<int> ids;
    for (const Posted& p : Take())
        if (p.message == WM_COMMAND) {
            EXPECT_EQ(HIWORD(p.wParam), 0) << "notification code";
            EXPECT_EQ(p.lParam, 0);
            ids.push_back(LOWORD(p.wParam));
        }
    return ids;
}

std::unique_ptr<Gdiplus::Bitmap> SolidBitmap(int w, int h, Gdiplus::ARGB color) {
    auto b = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(b.get());
    g.Clear(Gdiplus::Color(color));
    return b;
}

std::unique_ptr<Gdiplus::Bitmap> StripBitmap(int frameW, int h, const std::vector<Gdiplus::ARGB>& colors) {
    auto b = std::make_unique<Gdiplus::Bitmap>(frameW * static_cast<int>(colors.size()), h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(b.get());
    for (size_t i = 0; i < colors.size(); ++i) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(colors[i])};
        g.FillRectangle(&brush, static_cast<int>(i) * frameW, 0, frameW, h);
    }
    return b;
}

uint32_t Px(Gdiplus::Bitmap& b, int x, int y) {
    Gdiplus::Color c;
    EXPECT_EQ(b.GetPixel(x, y, &c), Gdiplus::Ok) << x << "," << y;
    return c.GetValue();
}

std::unique_ptr<Gdiplus::Bitmap> Compose(CKtButton& control, int w, int h, Gdiplus::ARGB back) {
    auto canvas = SolidBitmap(w, h, back);
    {
        Gdiplus::Graphics g(canvas.get());
        control.Draw(&g, canvas.get());
    }
    return canvas;
}

ProgramSubfolder::ProgramSubfolder() {
    m_relative = "skinui-test-" + std::to_string(getpid());
    m_full = CKtUIManager::ProgramFolder().ToAnsi() + m_relative;
    std::filesystem::create_directories(m_full);
}

ProgramSubfolder::~ProgramSubfolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_full, ec);
}

void ProgramSubfolder::WriteFile(const std::string& file, const std::string& content) const {
    std::ofstream(Path(file), std::ios::binary) << content;
}

void ProgramSubfolder::WritePng(const std::string& file, int w, int h, uint32_t argb) const {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                          ((argb >> 24) & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, Path(file).c_str());
    cairo_surface_destroy(s);
}

}  // namespace skintest
