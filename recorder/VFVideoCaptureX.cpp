#include "VFVideoCaptureX.h"

#include "PortalDisplayReader.h"
#include "Screen.h"
#include "ScreenSourceFactory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Private messages of the window, posted by the engine's workers.
constexpr UINT UM_PREVIEWREADY = WM_USER + 1;
constexpr UINT UM_SNAPSHOTREADY = WM_USER + 2;

// A top-down 32-bit DIB section holding `img` (its pixels are already in the
// DIB's B, G, R, A byte order). Null for an empty image. The caller owns it.
HBITMAP MakeBitmap(const KtImage& img) {
    if (img.width <= 0 || img.height <= 0) return nullptr;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = img.width;
    bmi.bmiHeader.biHeight = -img.height;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp || !bits) return bmp;
    std::memcpy(bits, img.pixels.data(), static_cast<size_t>(img.width) * img.height * sizeof(uint32_t));
    return bmp;
}

// How often the UI thread looks for paint and timer work while a call runs
// on a helper thread, in ms: short against a repaint, long against the
// cost of waking.
constexpr DWORD kBusyPollMs = 15;

// Runs `call` on a helper thread while this (the UI) thread keeps painting
// its windows, running their timers and answering the window manager, until
// the call returns. Input stays queued meanwhile, as on a busy UI thread, so
// no command can start while it runs. For calls that wait for the desktop
// (a portal may show a dialog and wait for the user): `call` must not touch
// windows, and nothing painted or timed meanwhile may touch what it uses.
void RunKeepingWindowsPainted(const std::function<void()>& call) {
    std::atomic<bool> done{false};
    std::thread helper([&] {
        call();
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire)) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
        while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
        if (!done.load(std::memory_order_acquire)) Sleep(kBusyPollMs);
    }
    helper.join();
}

}  // namespace

// What the engine's handlers (worker threads) share with the window.
struct CVFVideoCaptureX::Mailbox {
    std::mutex mutex;
    HWND window = nullptr;  // null until created and again once destroyed
    HWND owner = nullptr;   // the parent, told when a recording stops by itself
    UINT id = 0;
    bool previewPosted = false;   // a UM_PREVIEWREADY is on its way
    bool snapshotPosted = false;  // a UM_SNAPSHOTREADY is on its way
    bool hasSnapshot = false;
    KtImage snapshot;  // the newest undelivered snapshot
};

BEGIN_MESSAGE_MAP(CVFVideoCaptureX, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SHOWWINDOW()
    ON_WM_DESTROY()
    ON_MESSAGE(UM_PREVIEWREADY, OnPreviewReady)
    ON_MESSAGE(UM_SNAPSHOTREADY, OnSnapshotReady)
END_MESSAGE_MAP()

CVFVideoCaptureX::CVFVideoCaptureX() : m_mailbox(std::make_shared<Mailbox>()) {}

CVFVideoCaptureX::~CVFVideoCaptureX() {
    if (m_hWnd) DestroyWindow();  // while this class's handlers still run
    m_engine.reset();             // joins the workers before the rest goes
    if (m_picture) DeleteObject(m_picture);
}

KtCaptureEngine& CVFVideoCaptureX::Engine() {
    if (m_engine) return *m_engine;
    m_engine = std::make_unique<KtCaptureEngine>();
    // On a Wayland desktop the display DCs (region selection's frozen copy,
    // the magnifier) read the screen through the engine's portal cast.
    if (kte::ScreenSourceFactory::Choose() == kte::ScreenSourceFactory::Kind::Portal)
        SetScreenReadProvider([](const RECT& r, uint8_t* argb, int stride) {
            return kte::PortalDisplayReader::Read(r.left, r.top, r.right - r.left, r.bottom - r.top, argb, stride);
        });
    // The handlers hold the mailbox, never the window object: they may run
    // until the engine's workers are joined.
    std::shared_ptr<Mailbox> box = m_mailbox;
    m_engine->SetPreviewHandler([box] {
        std::lock_guard<std::mutex> lock(box->mutex);
        if (box->window && !box->previewPosted)
            box->previewPosted = ::PostMessageW(box->window, UM_PREVIEWREADY, 0, 0) != FALSE;
    });
    m_engine->SetImageReadyHandler([box](const KtImage& img) {
        std::lock_guard<std::mutex> lock(box->mutex);
        if (!box->window) return;
        box->snapshot = img;
        box->hasSnapshot = true;
        if (!box->snapshotPosted)
            box->snapshotPosted = ::PostMessageW(box->window, UM_SNAPSHOTREADY, 0, 0) != FALSE;
    });
    m_engine->SetStoppedHandler([box](const std::string&) {
        std::lock_guard<std::mutex> lock(box->mutex);
        if (box->owner) ::PostMessageW(box->owner, UM_CAPTURESTOPPED, box->id, 0);
    });
    return *m_engine;
}

BOOL CVFVideoCaptureX::CreateControl(LPCWSTR pszClsid, LPCWSTR pszWindowName, DWORD dwStyle, const RECT& rect,
                                     CWnd* pParentWnd, UINT nID) {
    if (!pszClsid || CString(kClsid).CompareNoCase(pszClsid) != 0 || m_hWnd) return FALSE;
    Engine();
    if (!CreateEx(0, nullptr, pszWindowName ? pszWindowName : L"", dwStyle | WS_CHILD, rect, pParentWnd, nID))
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(m_mailbox->mutex);
        m_mailbox->window = m_hWnd;
        m_mailbox->owner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
        m_mailbox->id = nID;
    }
    UpdatePreviewSize((GetStyle() & WS_VISIBLE) != 0);
    return TRUE;
}

void CVFVideoCaptureX::StartCapture() {
    ClearPicture();
    KtCaptureEngine& engine = Engine();
    // A screen capture on a Wayland desktop waits for the desktop's portal,
    // which may ask the user first: the windows stay painted meanwhile. The
    // engine is used by one thread at a time still: this one waits.
    constexpr long kModeScreenRecord = 4, kModeScreenPreview = 5;
    if ((m_mode == kModeScreenRecord || m_mode == kModeScreenPreview) &&
        kte::ScreenSourceFactory::Choose() == kte::ScreenSourceFactory::Kind::Portal)
        RunKeepingWindowsPainted([&engine] { engine.StartCapture(); });
    else
        engine.StartCapture();
}

void CVFVideoCaptureX::PrepareScreenReads() {
    if (kte::ScreenSourceFactory::Choose() != kte::ScreenSourceFactory::Kind::Portal) return;
    RunKeepingWindowsPainted([] { kte::PortalDisplayReader::Prepare(); });
}

void CVFVideoCaptureX::StopCapture() {
    Engine().StopCapture();  // the workers are done when this returns
    {
        // A snapshot still on its way would bring back the picture of a
        // capture that is over.
        std::lock_guard<std::mutex> lock(m_mailbox->mutex);
        m_mailbox->hasSnapshot = false;
    }
    ClearPicture();
}

void CVFVideoCaptureX::UpdatePreviewSize(bool visible) {
    CRect r;
    if (m_hWnd) GetClientRect(&r);
    if (visible)
        Engine().SetPreviewSize(r.Width(), r.Height());
    else
        Engine().SetPreviewSize(0, 0);
}

void CVFVideoCaptureX::ClearPicture() {
    if (m_picture) DeleteObject(m_picture);
    m_picture = nullptr;
    m_pictureWidth = m_pictureHeight = 0;
    if (m_hWnd) Invalidate(FALSE);
}

void CVFVideoCaptureX::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    UpdatePreviewSize((GetStyle() & WS_VISIBLE) != 0);
}

void CVFVideoCaptureX::OnShowWindow(BOOL bShow, UINT nStatus) {
    CWnd::OnShowWindow(bShow, nStatus);
    UpdatePreviewSize(bShow != FALSE);
}

void CVFVideoCaptureX::OnDestroy() {
    // The capture lives with its window: nothing would show or receive it.
    if (m_engine) m_engine->StopCapture();
    {
        std::lock_guard<std::mutex> lock(m_mailbox->mutex);
        m_mailbox->window = nullptr;
        m_mailbox->owner = nullptr;
        m_mailbox->hasSnapshot = false;
    }
    if (m_engine) m_engine->SetPreviewSize(0, 0);
    CWnd::OnDestroy();
}

LRESULT CVFVideoCaptureX::OnPreviewReady(WPARAM, LPARAM) {
    {
        std::lock_guard<std::mutex> lock(m_mailbox->mutex);
        m_mailbox->previewPosted = false;
    }
    // A picture posted just before a stop is not shown after it.
    if (!Engine().IsCapturing()) return 0;
    KtImage img;
    if (!Engine().GetPreviewImage(img)) return 0;
    HBITMAP bmp = MakeBitmap(img);
    if (!bmp) return 0;
    if (m_picture) DeleteObject(m_picture);
    m_picture = bmp;
    m_pictureWidth = img.width;
    m_pictureHeight = img.height;
    Invalidate(FALSE);
    return 0;
}

LRESULT CVFVideoCaptureX::OnSnapshotReady(WPARAM, LPARAM) {
    KtImage img;
    {
        std::lock_guard<std::mutex> lock(m_mailbox->mutex);
        m_mailbox->snapshotPosted = false;
        if (!m_mailbox->hasSnapshot) return 0;
        std::swap(img, m_mailbox->snapshot);
        m_mailbox->hasSnapshot = false;
    }
    if (!m_onImageReady) return 0;
    HBITMAP bmp = MakeBitmap(img);
    if (!bmp) return 0;
    // A copy: the handler may replace itself, or run a modal loop in which
    // further snapshots arrive.
    ImageReadyHandler sink = m_onImageReady;
    sink(static_cast<long>(reinterpret_cast<intptr_t>(bmp)));
    DeleteObject(bmp);
    return 0;
}

BOOL CVFVideoCaptureX::OnEraseBkgnd(CDC*) { return TRUE; }  // OnPaint covers every pixel

void CVFVideoCaptureX::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillRect(&client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (!m_picture || client.Width() <= 0 || client.Height() <= 0) return;

    // The picture fitted into the client area, aspect kept, centred. The
    // engine renders at the client size, so this is 1:1 except just after a
    // resize.
    const double scale = std::min(static_cast<double>(client.Width()) / m_pictureWidth,
                                  static_cast<double>(client.Height()) / m_pictureHeight);
    const int w = std::max(1, static_cast<int>(m_pictureWidth * scale + 0.5));
    const int h = std::max(1, static_cast<int>(m_pictureHeight * scale + 0.5));
    const int x = (client.Width() - w) / 2;
    const int y = (client.Height() - h) / 2;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    HGDIOBJ old = mem.SelectObject(m_picture);
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, x, y, w, h, mem, 0, 0, m_pictureWidth, m_pictureHeight, SRCCOPY);
    mem.SelectObject(old);
}
