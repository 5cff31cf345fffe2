/*
 * Reads and writes window properties through Xlib. Raw fetches a complete property of whatever
 * type under an error trap, and Longs and Title check the type and format it reports before they
 * interpret the bytes. The writing and sending methods replace, delete or send without a trap of
 * their own, so a caller that must survive a vanished window needs one around them.
 */
#include "x11/X11Properties.h"

#include "x11/X11ErrorTrap.h"
#include "x11/X11Handles.h"
#include "x11/X11KeyMap.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

namespace ktwin {

// The type and format are meaningful only when a value comes back. A property that exists but is
// empty gives an empty string, not nullopt.
std::optional<std::string> X11Properties::Raw(Window w, Atom property, Atom* type, int* format) const {
    X11ErrorTrap trap(m_display);
    std::string data;
    long offset = 0;  // in 32-bit units
    for (;;) {
        Atom actualType = None;
        int actualFormat = 0;
        unsigned long count = 0, after = 0;
        unsigned char* raw = nullptr;
        // The length counts 32-bit units, so one round fetches at most 65536 * 4 = 256 KB.
        int status = XGetWindowProperty(m_display, w, property, offset, 1 << 16, False, AnyPropertyType,
                                        &actualType, &actualFormat, &count, &after, &raw);
        XFreePtr<unsigned char> owned(raw);
        if (status != Success || actualType == None) return std::nullopt;
        *type = actualType;
        *format = actualFormat;
        // Xlib hands 32-bit items over as longs.
        size_t unit = actualFormat == 32 ? sizeof(long) : static_cast<size_t>(actualFormat / 8);
        data.append(reinterpret_cast<const char*>(raw), count * unit);
        if (after == 0) break;
        // Advances by the size on the server, not by the bytes appended: 65536 items of format 32
        // are 65536 units, though they fill 512 KB here where long has 8 bytes.
        offset += static_cast<long>(count * static_cast<unsigned long>(actualFormat) / 32);
    }
    if (trap.Failed()) return std::nullopt;
    return data;
}

std::vector<unsigned long> X11Properties::Longs(Window w, Atom property, Atom type) const {
    Atom actualType = None;
    int format = 0;
    auto data = Raw(w, property, &actualType, &format);
    std::vector<unsigned long> out;
    if (!data || format != 32 || (type != AnyPropertyType && actualType != type)) return out;
    // Divides by sizeof(long), not 4, to match how Raw stored the items.
    out.resize(data->size() / sizeof(long));
    for (size_t i = 0; i < out.size(); ++i) {
        long v;
        std::memcpy(&v, data->data() + i * sizeof(long), sizeof v);
        out[i] = static_cast<unsigned long>(v) & 0xFFFFFFFFul;  // 32-bit items, widened with sign by Xlib
    }
    return out;
}

std::optional<std::wstring> X11Properties::Title(Window w) const {
    Atom type = None;
    int format = 0;
    // A _NET_WM_NAME of another type or format is passed over in favour of WM_NAME.
    if (auto net = Raw(w, m_atoms._NET_WM_NAME, &type, &format); net && format == 8 && type == m_atoms.UTF8_STRING)
        return WideFromUtf8(*net);
    auto name = Raw(w, XA_WM_NAME, &type, &format);
    if (!name || format != 8) return std::nullopt;
    if (type == XA_STRING) return WideFromLatin1(*name);
    if (type == m_atoms.UTF8_STRING) return WideFromUtf8(*name);
    if (type == m_atoms.COMPOUND_TEXT) {
        XTextProperty prop;
        prop.value = reinterpret_cast<unsigned char*>(name->data());
        prop.encoding = type;
        prop.format = 8;
        prop.nitems = name->size();
        char** list = nullptr;
        int count = 0;
        // Errors are negative; a positive result counts characters that could not be converted,
        // and the text is still used.
        if (Xutf8TextPropertyToTextList(m_display, &prop, &list, &count) >= Success && list) {
            std::string joined;
            for (int i = 0; i < count; ++i) joined += list[i];
            XFreeStringList(list);
            return WideFromUtf8(joined);
        }
    }
    // Unknown 8-bit types and failed conversions end here, where every byte has a reading.
    return WideFromLatin1(*name);
}

void X11Properties::SetTitle(Window w, const std::wstring& title) const {
    std::string utf8 = Utf8FromWide(title);
    XChangeProperty(m_display, w, m_atoms._NET_WM_NAME, m_atoms.UTF8_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    // Collects one byte per character until one does not fit: U+00E9 becomes 0xE9, while U+20AC
    // stops the loop and WM_NAME gets the UTF-8 text.
    bool latin1 = true;
    std::string bytes;
    for (wchar_t c : title) {
        if (static_cast<uint32_t>(c) > 0xFF) {
            latin1 = false;
            break;
        }
        bytes.push_back(static_cast<char>(c));
    }
    if (latin1)
        XChangeProperty(m_display, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    else
        XChangeProperty(m_display, w, XA_WM_NAME, m_atoms.UTF8_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
}

void X11Properties::SetLongs(Window w, Atom property, Atom type, const std::vector<unsigned long>& values) const {
    // For format 32 Xlib expects an array of long, even where long has 64 bits.
    std::vector<long> data(values.begin(), values.end());
    XChangeProperty(m_display, w, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void X11Properties::Delete(Window w, Atom property) const { XDeleteProperty(m_display, w, property); }

void X11Properties::SendToRoot(Window root, Window about, Atom type, long l0, long l1, long l2, long l3,
                               long l4) const {
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = about;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    // The event names `about` but goes to the root, where this mask reaches the window manager.
    XSendEvent(m_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

}  // namespace ktwin
