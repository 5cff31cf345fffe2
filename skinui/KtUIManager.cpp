/*
 * Turns an XML layout into live controls, draws them into one off-screen bitmap and feeds them
 * input. LoadSkin, LoadSkinFile and LoadSkinText all end in LoadSkinDocument, which stores the
 * owner and walks the root's children; a control element becomes an object through the class table
 * and then an entry in m_controls. The order of that vector decides drawing order, mouse relay,
 * Tab order and, reversed, destruction. The owner must be set by a load or SetOwner before
 * AddControl, which copies m_hOwner into the control. Fonts, control classes and the program
 * folder are shared by the managers of the process.
 */
#include "KtUIManager.h"

#include "ColorScheme.h"
#include "KtButton.h"
#include "KtCheck.h"
#include "KtProgress.h"
#include "KtRadio.h"
#include "KtSlider.h"
#include "KtStatic.h"

#include "mfc/Utf8.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <map>
#include <string>

namespace {

// ---- process-wide data (UI thread only) ----

std::vector<std::unique_ptr<tagKtFontData>>& FontTable() {
    // Allocated once and never deleted, so a manager destroyed during static destruction still
    // finds a valid table. The last manager empties it but leaves the vector itself.
    static auto* table = new std::vector<std::unique_ptr<tagKtFontData>>();
    return *table;
}

// The step from 0 to 1 recomputes the program folder; the step back to 0 clears the font table.
int g_liveManagers = 0;

// An empty string doubles as "not computed yet", so the users of this copy compute it again when
// they find it empty.
CString& FolderCopy() {
    static auto* folder = new CString();
    return *folder;
}

// Keeps the trailing slash so that relative names can be appended directly: for "/opt/app/prog"
// the last slash is at index 8 and Left(9) gives "/opt/app/". A path without a slash, or a failed
// call, gives an empty folder.
void ComputeProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // On truncation the call returns the buffer size, and path[MAX_PATH] would lie past the end of
    // the array.
    if (n >= MAX_PATH) n = MAX_PATH - 1;
    path[n] = 0;
    CString full(path);
    int slash = full.ReverseFind(L'/');
    FolderCopy() = slash >= 0 ? full.Left(slash + 1) : CString();
}

// A path written with '\' (as the skin files and callers spell it) in our spelling.
CString Slashes(const CString& text) {
    CString s(text);
    s.Replace(L'\\', L'/');
    return s;
}

// TinyXML returns text only when the element's first child is a text node; an element that starts
// with a comment or another element gives an empty string here.
CString ElementText(const TiXmlElement* e) {
    const char* text = e->GetText();
    return text ? CString(afx::Utf8ToWide(text)) : CString();
}

// ---- control classes the skin file can create ----

std::map<UINT, CKtUIManager::ControlClass>& ClassTable() {
    // Built on first use, so RegisterControlClass works from a static initializer in another
    // source file whatever the initialization order.
    static auto* table = [] {
        auto* t = new std::map<UINT, CKtUIManager::ControlClass>();
        CKtUIManager::ControlClass c;
        c.create = [] { return new CKtButton(); };
        (*t)[CTRLKIND_BUTTON] = c;
        // The return type is spelled out because a lambda returning CKtCheck* would not convert to
        // the function pointer type of create.
        c.create = []() -> CKtButton* { return new CKtCheck(); };
        (*t)[CTRLKIND_CHECK] = c;
        c.create = []() -> CKtButton* { return new CKtRadio(); };
        (*t)[CTRLKIND_RADIO] = c;
        c.create = []() -> CKtButton* { return new CKtSlider(); };
        (*t)[CTRLKIND_SLIDER] = c;
        c.create = []() -> CKtButton* { return new CKtStatic(); };
        (*t)[CTRLKIND_STATIC] = c;
        c.create = []() -> CKtButton* { return new CKtProgress(); };
        // The same variable c is copied into the table for each kind, so this hook would carry
        // over to any kind added after it. Reset readSkin before adding one below.
        c.readSkin = [](CKtButton* control, const CKtUIManager::SkinElement& e) {
            static_cast<CKtProgress*>(control)->ReadSkinRange(e);
        };
        (*t)[CTRLKIND_PROGRESS] = c;
        return t;
    }();
    return *table;
}

// What a control element reads, by element name.
enum : unsigned {
    kAttrState = 1,      // "state"
    kAttrFontId = 2,     // "fontid"
    kChildBackground = 4,
    kChildTooltip = 8,
    kChildText = 16,
};
// One row per element name. The reads bits cover only the optional parts; x, y, width, height and
// id are read for every kind, even where reads is 0.
struct ElementKind {
    const char* name;
    UINT kind;
    unsigned reads;
};
constexpr unsigned kButtonLike = kAttrState | kAttrFontId | kChildBackground | kChildTooltip | kChildText;
constexpr ElementKind kElements[] = {
    {"button", CTRLKIND_BUTTON, kButtonLike},
    {"check", CTRLKIND_CHECK, kButtonLike},
    {"radio", CTRLKIND_RADIO, kButtonLike},
    {"sedit", CTRLKIND_EDIT, kButtonLike},
    {"progress", CTRLKIND_PROGRESS, kAttrFontId | kChildText},
    {"vlistbox", CTRLKIND_VLISTBOX, kAttrFontId},
    {"hlistbox", CTRLKIND_HLISTBOX, kAttrFontId},
    {"combobox", CTRLKIND_COMBOBOX, kButtonLike},
    {"menubutton", CTRLKIND_MENUBUTTON, kButtonLike},
    {"colorbutton", CTRLKIND_COLORBUTTON, 0},
    {"slider", CTRLKIND_SLIDER, 0},
    {"linkbutton", CTRLKIND_LINKBUTTON, kAttrFontId | kChildTooltip | kChildText},
    {"static", CTRLKIND_STATIC, kAttrFontId | kChildText},
    {"listctrl", CTRLKIND_LISTCTRL, kAttrFontId},
};

// The comparison is exact and case-sensitive, so "Button" is not found and the caller reports it
// as unknown.
const ElementKind* FindElementKind(const char* name) {
    for (const ElementKind& e : kElements)
        if (std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

// The attributes of `e` not in `known`, in file order.
std::vector<std::string> UnreadAttributes(const TiXmlElement* e, const std::set<std::string>& known) {
    std::vector<std::string> unread;
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
        if (!known.count(a->Name())) unread.push_back(a->Name());
    return unread;
}

// Must list the same names that ReadFont queries: an attribute read there but missing here would
// be used and still reported as unknown.
const std::set<std::string> kFontAttributes = {"id", "size", "bold", "italic", "vertical", "underline",
                                               "colornormal", "colorhover", "colordown", "colordisable"};

// A missing or non-numeric attribute leaves the record's default of 0. Ids are not checked for
// duplicates: a repeated id is appended, and FindFont keeps returning the earlier record.
void ReadFont(const TiXmlElement* e) {
    auto font = std::make_unique<tagKtFontData>();
    e->QueryIntAttribute("id", &font->id);
    e->QueryIntAttribute("size", &font->size);
    e->QueryIntAttribute("bold", &font->bold);
    e->QueryIntAttribute("italic", &font->italic);
    e->QueryIntAttribute("vertical", &font->vertical);
    e->QueryIntAttribute("underline", &font->underline);
    e->QueryIntAttribute("colornormal", &font->colornormal);
    e->QueryIntAttribute("colorhover", &font->colorhover);
    e->QueryIntAttribute("colordown", &font->colordown);
    e->QueryIntAttribute("colordisable", &font->colordisable);
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (std::strcmp(c->Value(), "name") != 0) continue;
        const char* text = c->GetText();
        // The array holds 32 characters, so a name of 32 bytes or more is skipped and whatever
        // name the record had stays.
        if (!text || std::strlen(text) >= sizeof(font->name) / sizeof(font->name[0])) continue;
        // Fewer than 32 bytes of UTF-8 never give more than 31 characters.
        std::wstring face = afx::Utf8ToWide(text);
        // Clears the whole array first, so a shorter second name leaves no tail of a longer first
        // one and the copy below ends in a NUL. The last usable name wins.
        std::memset(font->name, 0, sizeof(font->name));
        std::wmemcpy(font->name, face.c_str(), face.size());
    }
    // The table holds pointers to the records, so one returned by FindFont stays valid while the
    // vector grows, until the last manager clears it.
    FontTable().push_back(std::move(font));
}

}  // namespace

// ---- SkinElement ----

const char* CKtUIManager::SkinElement::Name() const { return static_cast<const TiXmlElement*>(m_element)->Value(); }

// The name is noted before the query, so an attribute that is present but not a number counts as
// known and is not reported as unknown.
BOOL CKtUIManager::SkinElement::GetInt(const char* attribute, int* value) const {
    if (m_read) m_read->insert(attribute);
    return static_cast<const TiXmlElement*>(m_element)->QueryIntAttribute(attribute, value) == TIXML_SUCCESS;
}

BOOL CKtUIManager::SkinElement::GetDouble(const char* attribute, double* value) const {
    if (m_read) m_read->insert(attribute);
    return static_cast<const TiXmlElement*>(m_element)->QueryDoubleAttribute(attribute, value) == TIXML_SUCCESS;
}

// The returned text belongs to the TinyXML document, which is a local of the load call. A hook
// that needs it later must copy it.
const char* CKtUIManager::SkinElement::GetString(const char* attribute) const {
    if (m_read) m_read->insert(attribute);
    return static_cast<const TiXmlElement*>(m_element)->Attribute(attribute);
}

// Replaces the whole entry, hooks included, so the last registration for a kind wins. The constant
// result lets a static variable be initialized with the call.
bool CKtUIManager::RegisterControlClass(UINT kind, const ControlClass& cls) {
    ClassTable()[kind] = cls;
    return true;
}

// Map nodes do not move, so the pointer stays valid when other kinds are registered; registering
// this kind again changes what it points to.
const CKtUIManager::ControlClass* CKtUIManager::FindControlClass(UINT kind) {
    auto& table = ClassTable();
    auto it = table.find(kind);
    return it == table.end() ? nullptr : &it->second;
}

// ---- lifetime ----

CKtUIManager::CKtUIManager() {
    if (g_liveManagers++ == 0 || FolderCopy().IsEmpty()) ComputeProgramFolder();
    // These header fields are the same for every paint. Paint fills in biWidth, biHeight and
    // biSizeImage before each copy.
    m_bmih.biSize = 40;
    m_bmih.biPlanes = 1;
    m_bmih.biBitCount = 32;
    m_bmih.biCompression = BI_RGB;
    m_bmih.biXPelsPerMeter = 3780;
    m_bmih.biYPelsPerMeter = 3780;
}

CKtUIManager::~CKtUIManager() {
    // Cleared first so that GetFocusControl cannot return a control that the loop below has
    // already deleted.
    m_pFocus = nullptr;
    while (!m_controls.empty()) {
        // The entry leaves the registry before its control is deleted, so a lookup made from the
        // control's destructor no longer finds it. The record holds a raw pointer, hence the
        // explicit delete.
        std::unique_ptr<tagKtUIControlData> entry = std::move(m_controls.back());
        m_controls.pop_back();
        delete entry->control;
    }
    m_pBackground.reset();
    // Done after the controls are gone, so the font records outlive every control of this manager.
    if (--g_liveManagers == 0) FontTable().clear();
}

int CKtUIManager::GetManagerCount() { return g_liveManagers; }

const CString& CKtUIManager::ProgramFolder() {
    // Lets the folder be asked for before any manager exists.
    if (FolderCopy().IsEmpty()) ComputeProgramFolder();
    return FolderCopy();
}

tagKtFontData* CKtUIManager::FindFont(int id) {
    for (auto& f : FontTable())
        if (f->id == id) return f.get();
    return nullptr;
}

int CKtUIManager::GetFontCount() { return static_cast<int>(FontTable().size()); }

const tagKtUIControlData* CKtUIManager::GetControlAt(int index) const {
    if (index < 0 || index >= GetControlCount()) return nullptr;
    return m_controls[static_cast<size_t>(index)].get();
}

// ---- the skin layout file ----

BOOL CKtUIManager::LoadSkin(HWND owner, const wchar_t* fileName) {
    CString path = ProgramFolder() + Slashes(CString(fileName));
    // The converted path is a temporary that lives until LoadSkinFile returns; LoadSkinDocument
    // keeps its own copy in m_skinSource.
    return LoadSkinFile(owner, path.ToAnsi().c_str());
}

BOOL CKtUIManager::LoadSkinFile(HWND owner, const char* path) {
    TiXmlDocument doc;
    // A null path leaves loaded false without a parser error, so the defaults stay and nothing is
    // reported.
    bool loaded = path && doc.LoadFile(path);
    return LoadSkinDocument(owner, &doc, loaded, path ? path : "");
}

BOOL CKtUIManager::LoadSkinText(HWND owner, const char* xml) {
    TiXmlDocument doc;
    bool loaded = false;
    if (xml) {
        doc.Parse(xml);
        loaded = !doc.Error();
    }
    return LoadSkinDocument(owner, &doc, loaded, "skin text");
}

// The key is the full line, for example "skin/main.xml, row 12: unknown element <foo>", so the
// same problem on two rows is printed twice, and on the same row once.
void CKtUIManager::Complain(int row, const std::string& text) const {
    // A layout is loaded by every skinned window: each complaint is made
    // once per process, not once per window.
    static std::mutex lock;
    static std::set<std::string> said;
    std::string line = m_skinSource + ", row " + std::to_string(row) + ": " + text;
    std::lock_guard<std::mutex> guard(lock);
    if (said.insert(line).second) std::fprintf(stderr, "skin layout %s\n", line.c_str());
}

BOOL CKtUIManager::LoadSkinDocument(HWND owner, void* document, bool loaded, const std::string& source) {
    // Tested before anything is stored, so a bad handle leaves the earlier owner and source name
    // in place.
    if (!::IsWindow(owner)) return FALSE;
    // Stored before the loaded test, so a window whose layout is missing can still add controls
    // and paint.
    m_hOwner = owner;
    m_skinSource = source;
    auto* doc = static_cast<TiXmlDocument*>(document);
    // A missing layout leaves the defaults quietly; one that does not parse
    // is named with the parser's words.
    if (!loaded && doc->Error() && doc->ErrorId() != TiXmlBase::TIXML_ERROR_OPENING_FILE)
        Complain(doc->ErrorRow(), doc->ErrorDesc());
    // TRUE says only that the owner is valid; the caller cannot learn from it whether a layout was
    // read.
    if (!loaded) return TRUE;
    const TiXmlElement* root = doc->RootElement();
    if (root) ReadSkinChildren(root);
    return TRUE;
}

void CKtUIManager::ReadSkinChildren(const void* rootElement) {
    const auto* root = static_cast<const TiXmlElement*>(rootElement);
    // A second load on the same manager keeps the first background, while its fonts and controls
    // are added to those already there.
    bool backgroundSeen = m_pBackground != nullptr;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Value();
        if (std::strcmp(name, "background") == 0) {
            // The first one that names an image counts, loadable or not: an
            // unreadable image then draws nothing and the window gets no fill.
            CString file = ElementText(e);
            if (backgroundSeen || file.IsEmpty()) continue;
            backgroundSeen = true;
            m_pBackground = std::make_unique<Gdiplus::Bitmap>((ProgramFolder() + Slashes(file)).GetString());
        } else if (std::strcmp(name, "tooltipbackground") == 0) {
            // The tooltip window draws with the colour scheme.
        } else if (std::strcmp(name, "font") == 0) {
            // Unknown parts are only reported; the font is still registered with whatever could be
            // read.
            for (const std::string& a : UnreadAttributes(e, kFontAttributes))
                Complain(e->Row(), "unknown attribute \"" + a + "\" of <font>");
            for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
                if (std::strcmp(c->Value(), "name") != 0)
                    Complain(c->Row(), "unknown element <" + std::string(c->Value()) + "> in <font>");
            ReadFont(e);
        } else if (const ElementKind* k = FindElementKind(name)) {
            ReadControlElement(e, k->kind);
        } else {
            Complain(e->Row(), "unknown element <" + std::string(name) + ">");
        }
    }
}

// Builds one control from its element: common attributes, child elements, the kind's own hook,
// then registration. Unlike AddControl it sets no default font id, so without "fontid" the control
// keeps the one it was constructed with. Until release() the local pointer owns the control.
void CKtUIManager::ReadControlElement(const void* element, UINT kind) {
    const auto* e = static_cast<const TiXmlElement*>(element);
    const ElementKind* k = FindElementKind(e->Value());
    const ControlClass* cls = FindControlClass(kind);
    if (!k || !cls || !cls->create) return;  // no class for this kind in this program

    std::unique_ptr<CKtButton> control(cls->create());
    if (!control) return;
    control->SetOwner(m_hOwner);
    control->SetManager(this);
    control->SetKind(kind);

    // These attributes are queried directly and not through SkinElement, so their names have to be
    // entered by hand or the check further down would report them.
    std::set<std::string> read = {"x", "y", "width", "height", "id"};
    if (k->reads & kAttrState) read.insert("state");
    if (k->reads & kAttrFontId) read.insert("fontid");
    int x = 0, y = 0, width = 0, height = 0, id = 0;
    e->QueryIntAttribute("x", &x);
    e->QueryIntAttribute("y", &y);
    e->QueryIntAttribute("width", &width);
    e->QueryIntAttribute("height", &height);
    e->QueryIntAttribute("id", &id);
    control->Move(x, y, width, height, FALSE);
    control->SetID(id);
    if (k->reads & kAttrState) {
        // Starts from the control's own count, and the setter is called only when the attribute is
        // a valid number.
        int states = control->GetStateCount();
        if (e->QueryIntAttribute("state", &states) == TIXML_SUCCESS) control->SetStateCount(states);
    }
    if (k->reads & kAttrFontId) {
        int fontId = control->GetFontId();
        if (e->QueryIntAttribute("fontid", &fontId) == TIXML_SUCCESS) control->SetFontId(fontId);
    }

    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        const char* name = c->Value();
        // The bit is tested together with the name, so an element the kind does not read falls
        // through to the complaint. A "static" has bits 2 and 16; a tooltip inside it needs bit 8
        // and is reported as unknown.
        if ((k->reads & kChildBackground) && std::strcmp(name, "background") == 0) {
            CString file = ElementText(c);
            // The joined path is a temporary, so the pointer is valid only during this call. An
            // empty element passes null.
            control->LoadImage(file.IsEmpty() ? nullptr : (ProgramFolder() + Slashes(file)).GetString());
        } else if ((k->reads & kChildTooltip) && std::strcmp(name, "tooltip") == 0) {
            // "\r\n" written out in the file starts a new line.
            CString tip = ElementText(c);
            tip.Replace(L"\\r\\n", L"\r\n");
            control->SetTooltip(tip);
        } else if ((k->reads & kChildText) && std::strcmp(name, "text") == 0) {
            control->SetText(ElementText(c), FALSE);
        } else {
            Complain(c->Row(), "unknown element <" + std::string(name) + "> in <" + e->Value() + ">");
        }
    }

    // Must run between the common part and the check for unread attributes, because the names the
    // hook asks for are added to read. The SkinElement exists only for this call, so the hook must
    // not keep it.
    if (cls->readSkin) cls->readSkin(control.get(), SkinElement(e, &read));
    for (const std::string& a : UnreadAttributes(e, read))
        Complain(e->Row(), "unknown attribute \"" + a + "\" of <" + e->Value() + ">");
    // Only these two kinds get the call; the hook of any other kind is not run here. The control
    // already has its owner, position and font id but is not in the registry yet.
    if ((kind == CTRLKIND_EDIT || kind == CTRLKIND_COMBOBOX) && cls->createHosted) cls->createHosted(control.get());

    auto entry = std::make_unique<tagKtUIControlData>();
    // Taken from the control and not from the local variable, so the entry still matches if a hook
    // changed the identifier.
    entry->id = control->GetID();
    entry->kind = kind;
    entry->control = control.release();
    m_controls.push_back(std::move(entry));
}

// ---- registry ----

void CKtUIManager::AddControl(int id, CKtButton* control, UINT kind) {
    if (!control) return;
    auto entry = std::make_unique<tagKtUIControlData>();
    entry->id = id;
    entry->control = control;
    entry->kind = kind;
    // Entered before it is bound, the reverse of ReadControlElement. The same pointer must not be
    // added twice, since the destructor deletes once per entry.
    m_controls.push_back(std::move(entry));
    if (kind == CTRLKIND_COMBOLIST) return;  // the drop-down window binds its list itself

    control->SetOwner(m_hOwner);
    control->SetManager(this);
    control->SetID(id);
    control->SetKind(kind);
    switch (kind) {
    case CTRLKIND_CHECK:
    case CTRLKIND_RADIO:
    case CTRLKIND_STATIC:
        control->SetFontId(6);
        break;
    case CTRLKIND_EDIT:
    case CTRLKIND_LINKBUTTON:
    case CTRLKIND_LISTCTRL:
        control->SetFontId(3);
        break;
    case CTRLKIND_PROGRESS:
    case CTRLKIND_VLISTBOX:
    case CTRLKIND_HLISTBOX:
    case CTRLKIND_COMBOBOX:
    case CTRLKIND_COLORBUTTON:
    case CTRLKIND_SLIDER:
    case CTRLKIND_TEXTBUTTON:
        control->SetFontId(1);
        break;
    // Image buttons, menu buttons and tabs arrive here and keep the font id they already have.
    default:
        break;
    }
    if (kind == CTRLKIND_EDIT) {
        const ControlClass* cls = FindControlClass(kind);
        if (cls && cls->createHosted) cls->createHosted(control);
    }
}

CKtButton* CKtUIManager::FindControl(int id, UINT kind) const {
    for (const auto& entry : m_controls)
        if (entry->id == id && entry->kind == kind) return entry->control;
    return nullptr;
}

// ---- painting ----

void CKtUIManager::Paint() {
    if (!m_hOwner || !::IsWindow(m_hOwner)) return;
    RECT wr;
    ::GetWindowRect(m_hOwner, &wr);
    int w = wr.right - wr.left;
    int h = wr.bottom - wr.top;
    if (w <= 0 || h <= 0) return;
    // Covers the whole window, frame included, to match the size from GetWindowRect; pixel (0, 0)
    // of the picture is the window's corner, not that of the client area.
    HDC dc = ::GetWindowDC(m_hOwner);
    if (!dc) return;

    // A paint started while another is drawing (a control pumping messages)
    // must not draw over the canvas in use, so it gets a picture of its own.
    std::unique_ptr<Gdiplus::Bitmap> nested;
    // Only an outermost paint at an unchanged size may reuse the canvas: with an 800 x 600 canvas,
    // a window now 800 x 620 gets a new one.
    bool reuse = !m_bPainting && m_pCanvas && m_pCanvas->GetWidth() == static_cast<UINT>(w) &&
                 m_pCanvas->GetHeight() == static_cast<UINT>(h);
    if (m_bPainting) {
        nested = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
    } else if (!reuse) {
        // Frees the old picture before the new one is allocated, so two full-size pictures are not
        // held at once.
        m_pCanvas.reset();
        m_pCanvas = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
    }
    Gdiplus::Bitmap& picture = nested ? *nested : *m_pCanvas;
    {
        // Restores the former value instead of false, so the end of a nested paint does not mark
        // the outer one as finished.
        struct PaintingFlag {
            bool& flag;
            bool was;
            explicit PaintingFlag(bool& f) : flag(f), was(f) { flag = true; }
            ~PaintingFlag() { flag = was; }
        } painting(m_bPainting);
        // Lives only in this block, so drawing has ended and the bitmap is released before
        // LockBits below reads it.
        Gdiplus::Graphics graphics(&picture);
        // A kept canvas starts each paint transparent black, as a new one does.
        if (reuse) graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        if (m_pBackground) {
            // Stretches the whole image over the window without keeping its proportions: a 400 x
            // 300 image in an 800 x 300 window is doubled in width only.
            graphics.DrawImage(m_pBackground.get(), Gdiplus::Rect(0, 0, w, h), 0, 0,
                               static_cast<Gdiplus::INT>(m_pBackground->GetWidth()),
                               static_cast<Gdiplus::INT>(m_pBackground->GetHeight()), Gdiplus::UnitPixel);
        } else {
            Gdiplus::SolidBrush fill(KtColor(clrDlgBK));
            graphics.FillRectangle(&fill, 0, 0, w, h);
        }
        ::SendMessageW(m_hOwner, UM_PAINTBACKGROUND, reinterpret_cast<WPARAM>(&graphics), 0);
        // By index: a control may register others while drawing.
        for (size_t i = 0; i < m_controls.size(); ++i)
            if (CKtButton* c = m_controls[i]->control) c->Draw(&graphics, &picture);
    }

    m_bmih.biWidth = w;
    // A negative height means the first row in memory is the top one, the order LockBits delivers.
    // For 800 x 600 this is -600, with an image size of 1,920,000 bytes.
    m_bmih.biHeight = -h;
    m_bmih.biSizeImage = static_cast<DWORD>(w) * static_cast<DWORD>(h) * 4;
    Gdiplus::BitmapData data;
    Gdiplus::Rect all(0, 0, w, h);
    // Locking as 32-bit RGB ignores the alpha left by drawing, and four-byte pixels give rows of w
    // * 4 bytes without padding, as the header implies. If the lock fails, nothing is copied and
    // the window keeps its old content.
    if (picture.LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppRGB, &data) == Gdiplus::Ok) {
        BITMAPINFO bmi;
        bmi.bmiHeader = m_bmih;
        ::SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
                            data.Scan0, &bmi, DIB_RGB_COLORS);
        picture.UnlockBits(&data);
    }
    ::ReleaseDC(m_hOwner, dc);
}

// ---- relaying ----

void CKtUIManager::RelayMouseMessage(UINT message, POINT* pt) {
    // Every control sees every message, so that the one the mouse left
    // returns to normal.
    for (size_t i = 0; i < m_controls.size(); ++i) {
        CKtButton* c = m_controls[i]->control;
        // A handler that returns nonzero must leave its control alive, because Draw is called on
        // it next.
        if (c && c->OnMouseMessage(m_hOwner, message, pt)) c->Draw(nullptr, nullptr);
    }
}

void CKtUIManager::OnOwnerResized() {
    for (size_t i = 0; i < m_controls.size(); ++i) {
        CKtButton* c = m_controls[i]->control;
        if (!c) continue;
        c->DropSavedBackground();
        // Relies on the numeric order of the kind codes: kinds 0 to 4 only drop their background,
        // and a new code above 5 gets the layout call automatically.
        if (m_controls[i]->kind >= CTRLKIND_VLISTBOX) c->OnOwnerResized();
    }
}

// The old control is told first, while m_pFocus still names it, then the new one is stored and
// told. Setting the same control and kind again does nothing, so neither side sees a repeated
// call.
void CKtUIManager::SetFocusControl(CKtButton* control, UINT kind) {
    if (control == m_pFocus && kind == m_nFocusKind) return;
    if (m_pFocus) {
        m_pFocus->KillFocus();
        if (m_nFocusKind == CTRLKIND_COMBOBOX) {
            const ControlClass* cls = FindControlClass(CTRLKIND_COMBOBOX);
            if (cls && cls->focusLost) cls->focusLost(m_pFocus);
        }
    }
    m_pFocus = control;
    m_nFocusKind = kind;
    // A horizontal list box is recorded, so keys and the wheel reach it, but its SetFocus is not
    // called. A null control just clears the focus.
    if (kind == CTRLKIND_HLISTBOX || !control) return;
    control->SetFocus();
}

void CKtUIManager::FocusNextControl() {
    if (m_controls.empty()) return;
    size_t next = 0;
    if (m_pFocus) {
        if (m_controls.size() == 1) return;
        size_t i = 0;
        for (; i < m_controls.size(); ++i)
            if (m_controls[i]->control == m_pFocus && m_controls[i]->kind == m_nFocusKind) break;
        // The focused control is not registered under this kind, so there is no position to move
        // on from and the focus stays.
        if (i == m_controls.size()) return;
        // With three controls the focus goes from index 0 to 1, 1 to 2 and 2 back to 0.
        next = i + 1 == m_controls.size() ? 0 : i + 1;
    }
    SetFocusControl(m_controls[next]->control, m_controls[next]->kind);
}

BOOL CKtUIManager::PreTranslateMessage(MSG* msg) {
    // The null test matters because GetActiveWindow can return null, which would equal an owner
    // that was never set.
    if (!msg || ::GetActiveWindow() != m_hOwner || !m_hOwner) return FALSE;
    // Only the key press is consumed. The release of Tab takes the branch below and goes to the
    // control that has the focus by then.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
        FocusNextControl();
        return TRUE;
    }
    if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) return m_pFocus ? m_pFocus->OnKeyMessage(msg) : FALSE;
    return FALSE;
}

BOOL CKtUIManager::RelayMouseWheel(UINT flags, short delta, int x, int y) {
    if (!m_pFocus) return FALSE;
    switch (m_nFocusKind) {
    case CTRLKIND_EDIT:
    case CTRLKIND_VLISTBOX:
    case CTRLKIND_HLISTBOX:
    case CTRLKIND_COMBOBOX:
    case CTRLKIND_COMBOLIST:
    case CTRLKIND_MENUBUTTON:
    case CTRLKIND_COLORBUTTON:
    case CTRLKIND_SLIDER:
    case CTRLKIND_LISTCTRL:
        return m_pFocus->OnMouseWheel(flags, delta, x, y);
    // Buttons, check boxes, radio buttons, progress bars, links, static text and tabs do not take
    // the wheel; FALSE leaves the message to the owner.
    default:
        return FALSE;
    }
}

void CKtUIManager::RelayActivate(UINT state) {
    // Horizontal list boxes are left out, just as SetFocusControl does not call their SetFocus.
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i]->kind != CTRLKIND_HLISTBOX && m_controls[i]->control)
            m_controls[i]->control->OnActivate(state);
}
