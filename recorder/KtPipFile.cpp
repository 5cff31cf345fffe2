/*
 * Turns picture-in-picture inserts into XML and back, and turns list cells into inserts. Read and
 * ItemFromCells share the same number parsers, and both of them and Write pass each item through
 * Clamp, so no item leaves here with a number out of range. Parsing does not fail: text that is no
 * number becomes 0. Write treats an empty list as a request for no file.
 */
#include "KtPipFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include <tinyxml.h>

#include "mfc/ProgramFolder.h"

namespace {

// Beyond these an insert could not lie on any X screen; a damaged file must
// not hand the engine absurd sizes.
constexpr int kMaxCoord = 32767;
constexpr double kMaxFrameRate = 1000.0;

// Positions may be negative, down to -32768, but sizes may not. A width of 40000 becomes 32767 and
// a width of -5 becomes 0.
void Clamp(tagKtPipItem& item) {
    item.x = std::clamp(item.x, -kMaxCoord - 1, kMaxCoord);
    item.y = std::clamp(item.y, -kMaxCoord - 1, kMaxCoord);
    item.width = std::clamp(item.width, 0, kMaxCoord);
    item.height = std::clamp(item.height, 0, kMaxCoord);
    // Has to come before the clamp: NaN compares false with both limits and would pass through it
    // unchanged.
    if (!std::isfinite(item.frameRate)) item.frameRate = 0.0;
    item.frameRate = std::clamp(item.frameRate, 0.0, kMaxFrameRate);
}

// A space or one of the characters from tab to carriage return, whatever the locale.
bool IsSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// The text of an element's first child, or "" when it has none.
CString ChildText(const TiXmlElement* e) {
    const TiXmlNode* child = e->FirstChild();
    const TiXmlText* text = child ? child->ToText() : nullptr;
    return text ? CString::FromAnsi(text->Value()) : CString();
}

// InsertEndChild stores a copy, so the locals may end here. For the same reason a node must be
// complete before it is inserted: later changes to it would not reach the parent.
void AppendTextElement(TiXmlElement& parent, const char* name, const CString& text) {
    TiXmlElement e(name);
    TiXmlText t(text.ToAnsi().c_str());
    e.InsertEndChild(t);
    parent.InsertEndChild(e);
}

}  // namespace

CString CKtPipFile::Path() { return GetProgramPath(L"pipCap.dat"); }

// " -12px" gives -12 and "+-5" gives 0, because only one sign is taken and parsing then stops at
// the second.
int CKtPipFile::ParseInt(const CString& text) {
    const std::wstring& s = text.str();
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    long long v = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        v = v * 10 + (s[i] - L'0');
        // Held at INT_MAX + 1 after each digit, so a long row of digits cannot overflow v. The
        // extra 1 lets "-2147483648" come out exactly, while the same digits without the sign are
        // clamped to INT_MAX below.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

double CKtPipFile::ParseReal(const CString& text) {
    const std::string s = text.ToAnsi();
    // from_chars accepts neither leading white space nor a plus sign, so both are consumed by hand
    // first.
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Only digits and a point may start the number: no second sign, no
    // "inf" or "nan".
    if (i >= s.size() || !((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) return 0.0;
    double v = 0.0;
    // The general format also takes an exponent: "1e3" gives 1000. A comma ends the number, so
    // "29,97" gives 29.
    const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) return 0.0;
    if (ec != std::errc() || !std::isfinite(v)) return 0.0;
    return negative ? -v : v;
}

// The defaults stand in for empty cells only; a width cell holding "abc" is parsed and gives 0,
// not 120.
tagKtPipItem CKtPipFile::ItemFromCells(const std::array<CString, 8>& cells) {
    auto orDefault = [](const CString& cell, const wchar_t* empty) { return cell.IsEmpty() ? CString(empty) : cell; };
    tagKtPipItem item;
    item.device = cells[1];
    item.x = ParseInt(orDefault(cells[2], L"0"));
    item.y = ParseInt(orDefault(cells[3], L"0"));
    item.width = ParseInt(orDefault(cells[4], L"120"));
    item.height = ParseInt(orDefault(cells[5], L"80"));
    item.frameRate = ParseReal(orDefault(cells[6], L"1"));
    item.format = cells[7];
    Clamp(item);
    return item;
}

bool CKtPipFile::Read(const CString& path, std::vector<tagKtPipItem>& items) {
    // Cleared before anything can fail, so a false return leaves no items of an earlier call.
    items.clear();
    TiXmlDocument doc;
    if (!doc.LoadFile(path.ToAnsi().c_str(), TIXML_ENCODING_UTF8)) return false;
    const TiXmlElement* root = doc.RootElement();
    if (!root) return false;
    // Values of the item before; a missing attribute repeats them.
    int x = 0, y = 0, width = 0, height = 0;
    double frameRate = 0.0;
    // An attribute that is present but has no digits sets the value to 0; only an absent one keeps
    // the value of the item before. If the first item has X="10" and the second has no X, both get
    // 10.
    auto readInt = [](const TiXmlElement* e, const char* name, int& v) {
        if (const char* a = e->Attribute(name)) v = ParseInt(CString::FromAnsi(a));
    };
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // Created anew for each element, so device and format are not carried over as the numbers
        // are.
        tagKtPipItem item;
        for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const std::string name = c->ValueStr();
            if (name == "device") item.device = ChildText(c);
            else if (name == "format") item.format = ChildText(c);
        }
        readInt(e, "X", x);
        readInt(e, "Y", y);
        readInt(e, "Width", width);
        readInt(e, "Height", height);
        if (const char* a = e->Attribute("Framerate")) frameRate = ParseReal(CString::FromAnsi(a));
        item.x = x;
        item.y = y;
        item.width = width;
        item.height = height;
        item.frameRate = frameRate;
        // Limits the item's copy; the carried values stay as read.
        Clamp(item);
        items.push_back(std::move(item));
    }
    return true;
}

bool CKtPipFile::Write(const CString& path, const std::vector<tagKtPipItem>& items) {
    const std::string file = path.ToAnsi();
    // A file that is already gone counts as deleted, so saving an empty list twice succeeds both
    // times.
    if (items.empty()) return std::remove(file.c_str()) == 0 || errno == ENOENT;
    TiXmlDocument doc;
    TiXmlElement root("PIP");
    for (const tagKtPipItem& in : items) {
        // Clamped in a copy, because the caller's items are const and need not have come from
        // ItemFromCells.
        tagKtPipItem item = in;
        Clamp(item);
        TiXmlElement e("item");
        AppendTextElement(e, "device", item.device);
        e.SetAttribute("X", item.x);
        e.SetAttribute("Y", item.y);
        e.SetAttribute("Width", item.width);
        e.SetAttribute("Height", item.height);
        CString rate;
        rate.Format(L"%f", item.frameRate);  // C numeric locale: always a '.'
        e.SetAttribute("Framerate", rate.ToAnsi().c_str());
        AppendTextElement(e, "format", item.format);
        root.InsertEndChild(e);
    }
    doc.InsertEndChild(root);
    return doc.SaveFile(file.c_str());
}
