#pragma once
// Shared helpers of the X11 backend tests: a sink that records what a
// backend reports, a pump that waits for a condition, pictures to draw, and
// the shared probe (a second X connection that inspects the server and fakes
// input with XTest).
// Include the layer's headers before this one (Xlib macros, see X11Includes.h).

#include "backend/Backend.h"
#include "resources/IconPixels.h"
#include "x11/X11Includes.h"
#include "TestPictures.h"
#include "XProbe.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

struct Event {
    enum Kind { kMove, kButton, kWheel, kKey, kExpose, kFocus, kConfigure, kState, kClose, kMessage };
    explicit Event(Kind k) : kind(k) {}
    Kind kind;
    ktwin::NativeId surface = 0;
    int x = 0, y = 0;
    ktwin::MouseButton button = ktwin::MouseButton::Left;
    bool pressed = false;  // also FocusChanged's `in`
    int delta = 0;
    ktwin::Modifiers mods = 0;
    UINT vk = 0;
    std::wstring text;
    RECT rect{};
    ktwin::WindowState state = ktwin::WindowState::Normal;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class RecordingSink : public ktwin::BackendSink {
public:
    std::vector<Event> events;

    void PointerMoved(ktwin::NativeId s, int x, int y, ktwin::Modifiers m) override {
        Event e(Event::kMove);
        e.surface = s, e.x = x, e.y = y, e.mods = m;
        events.push_back(e);
    }
    void PointerButton(ktwin::NativeId s, int x, int y, ktwin::MouseButton b, bool p, ktwin::Modifiers m) override {
        Event e(Event::kButton);
        e.surface = s, e.x = x, e.y = y, e.button = b, e.pressed = p, e.mods = m;
        events.push_back(e);
    }
    void PointerWheel(ktwin::NativeId s, int x, int y, int d, ktwin::Modifiers m) override {
        Event e(Event::kWheel);
        e.surface = s, e.x = x, e.y = y, e.delta = d, e.mods = m;
        events.push_back(e);
    }
    void Key(ktwin::NativeId s, UINT vk, bool p, const std::wstring& t, ktwin::Modifiers m) override {
        Event e(Event::kKey);
        e.surface = s, e.vk = vk, e.pressed = p, e.text = t, e.mods = m;
        events.push_back(e);
    }
    void Exposed(ktwin::NativeId s, const RECT& r) override {
        Event e(Event::kExpose);
        e.surface = s, e.rect = r;
        events.push_back(e);
        if (onExpose) onExpose(s, r);
    }
    void FocusChanged(ktwin::NativeId s, bool in) override {
        Event e(Event::kFocus);
        e.surface = s, e.pressed = in;
        events.push_back(e);
    }
    void Configured(ktwin::NativeId s, const RECT& r) override {
        Event e(Event::kConfigure);
        e.surface = s, e.rect = r;
        events.push_back(e);
    }
    void StateChanged(ktwin::NativeId s, ktwin::WindowState st) override {
        Event e(Event::kState);
        e.surface = s, e.state = st;
        events.push_back(e);
    }
    void CloseRequested(ktwin::NativeId s) override {
        Event e(Event::kClose);
        e.surface = s;
        events.push_back(e);
    }
    void MessageReceived(ktwin::NativeId s, UINT msg, WPARAM w, LPARAM l) override {
        Event e(Event::kMessage);
        e.surface = s, e.message = msg, e.wParam = w, e.lParam = l;
        events.push_back(e);
    }

    // Events of one kind, in order.
    std::vector<Event> Of(Event::Kind k) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind == k) out.push_back(e);
        return out;
    }

    std::function<void(ktwin::NativeId, const RECT&)> onExpose;
};

// Pumps `backend` until `done()` or `ms` pass; returns done().
inline bool PumpUntil(ktwin::Backend& backend, const std::function<bool()>& done, int ms = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        backend.Wait(20);
    }
    return true;
}

// Pumps for a while regardless (to see that something does NOT arrive).
inline void PumpFor(ktwin::Backend& backend, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) backend.Wait(10);
}

// A second connection to the test's X server.
using Probe = testsupport::XProbe;

// The icons of a window's _NET_WM_ICON, in order; empty when it has none or
// the value is malformed.
inline std::vector<ktwin::IconPixels> NetWmIcons(Probe& probe, Window w) {
    const std::vector<unsigned long> v = probe.Longs(w, "_NET_WM_ICON");
    std::vector<ktwin::IconPixels> out;
    size_t i = 0;
    while (i + 2 <= v.size()) {
        ktwin::IconPixels p;
        p.width = static_cast<int>(v[i]);
        p.height = static_cast<int>(v[i + 1]);
        const size_t n = static_cast<size_t>(p.width) * p.height;
        if (p.width <= 0 || p.height <= 0 || i + 2 + n > v.size()) return {};
        for (size_t k = 0; k < n; ++k) p.pixels.push_back(static_cast<uint32_t>(v[i + 2 + k]));
        out.push_back(std::move(p));
        i += 2 + n;
    }
    return out;
}

// Pictures to draw and read back.
using testsupport::FillRect;
using testsupport::PixelOf;
using testsupport::SolidPicture;

}  // namespace x11test
