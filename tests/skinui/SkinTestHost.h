#pragma once
// A plain top-level window on the in-memory backend that hosts a
// CKtUIManager the way a skinned dialog does: painting, mouse, leave,
// wheel, activation and size go to the manager, keys pass its
// PreTranslateMessage in the test's pump. Commands and slider
// notifications that reach the window are recorded.

#include "KtButton.h"
#include "KtUIManager.h"

#include "backend/MemoryBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace skintest {

// Fonts 1, 2, 3 and 6 in "Arial", as the shipped skin defines them.
extern const char* const kFontsSkin;

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class SkinHost {
public:
    // A window of `w` x `h` at screen (left, top), shown and active, with a
    // manager that has read kFontsSkin (unless `fonts` is false).
    explicit SkinHost(int w = 400, int h = 300, int left = 100, int top = 100, bool fonts = true);
    ~SkinHost();
    SkinHost(const SkinHost&) = delete;
    SkinHost& operator=(const SkinHost&) = delete;

    HWND hwnd() const { return m_hwnd; }
    CKtUIManager& manager() { return *m_manager; }
    static ktwin::MemoryBackend& backend();

    // Registers a control and places it.
    template <class T>
    T* Add(int id, UINT kind, int x, int y, int w, int h, const wchar_t* text = nullptr) {
        T* c = new T();
        m_manager->AddControl(id, c, kind);
        c->Move(x, y, w, h, FALSE);
        if (text) c->SetText(text, FALSE);
        return c;
    }

    // Dispatches what is pending, keys through the manager first.
    void Pump();
    // Input at client coordinates of the window, then Pump().
    void MoveTo(int x, int y);
    void Press();
    void Release();
    void Click(int x, int y);
    void Key(UINT vk);
    void Wheel(int delta);
    // Moves the test clock on, firing the timers that fall due.
    void Wait(uint32_t ms);
    // Paints the window now (the manager's full repaint).
    void PaintNow();
    // The screen pixel at client (x, y), 0xAARRGGBB.
    uint32_t ScreenPixel(int x, int y);

    // What reached the window, in order; Take() empties the list.
    std::vector<Posted> Take();
    // The WM_COMMAND identifiers (low words) received, emptying the list.
    std::vector<int> Commands();
    int paintBackgroundCalls = 0;

    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd = nullptr;
    std::unique_ptr<CKtUIManager> m_manager;
    std::vector<Posted> m_received;
    bool m_tracking = false;
};

// A solid ARGB bitmap.
std::unique_ptr<Gdiplus::Bitmap> SolidBitmap(int w, int h, Gdiplus::ARGB color);
// A strip of frames of `frameW` x `h`, frame i filled with colors[i].
std::unique_ptr<Gdiplus::Bitmap> StripBitmap(int frameW, int h, const std::vector<Gdiplus::ARGB>& colors);
// Straight 0xAARRGGBB of a bitmap pixel.
uint32_t Px(Gdiplus::Bitmap& b, int x, int y);
// A picture of w x h filled with `back`, with `control` drawn on it by a full repaint.
std::unique_ptr<Gdiplus::Bitmap> Compose(CKtButton& control, int w, int h, Gdiplus::ARGB back);

// A folder inside the program folder (skin paths are relative to it),
// removed with its files at destruction. `Relative` is its name there.
class ProgramSubfolder {
public:
    ProgramSubfolder();
    ~ProgramSubfolder();
    const std::string& Relative() const { return m_relative; }
    std::string Path(const std::string& file) const { return m_full + "/" + file; }
    void WriteFile(const std::string& file, const std::string& content) const;
    void WritePng(const std::string& file, int w, int h, uint32_t argb) const;

private:
    std::string m_relative;
    std::string m_full;
};

}  // namespace skintest
