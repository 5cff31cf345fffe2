#pragma once
// Reading and writing window properties. Reads tolerate windows that vanish
// meanwhile (they return nothing) and never leave an X error behind.

#include "x11/X11Atoms.h"

#include "x11/X11Includes.h"

#include <optional>
#include <string>
#include <vector>

namespace ktwin {

class X11Properties {
public:
    X11Properties(Display* display, const X11Atoms& atoms) : m_display(display), m_atoms(atoms) {}

    // 32-bit items (CARDINAL, WINDOW, ATOM) of `property`; empty when the
    // property is missing, has another format or the window is gone.
    std::vector<unsigned long> Longs(Window w, Atom property, Atom type) const;
    // The title: _NET_WM_NAME (UTF-8), else WM_NAME (STRING, UTF8_STRING or
    // COMPOUND_TEXT). nullopt when the window has neither (or is gone).
    std::optional<std::wstring> Title(Window w) const;

    // Writes _NET_WM_NAME and WM_NAME (STRING when the title is Latin-1,
    // else UTF8_STRING).
    void SetTitle(Window w, const std::wstring& title) const;
    void SetLongs(Window w, Atom property, Atom type, const std::vector<unsigned long>& values) const;
    void Delete(Window w, Atom property) const;

    // Sends a 32-bit client message (EWMH style) to the root window.
    void SendToRoot(Window root, Window about, Atom type, long l0, long l1 = 0, long l2 = 0, long l3 = 0,
                    long l4 = 0) const;

private:
    std::optional<std::string> Raw(Window w, Atom property, Atom* type, int* format) const;

    Display* m_display;
    const X11Atoms& m_atoms;
};

}  // namespace ktwin
