#pragma once
// The UI manager of a skinned window: owns the window's windowless
// controls, reads the skin layout file (background image, the shared font
// table, controls listed there), composes the window picture off screen and
// relays mouse, wheel, key and activation messages to the controls. It
// keeps track of the control holding the keyboard focus.
//
// Also home of the framework's shared vocabulary: control kind codes, the
// private notification messages and the skin font record.
//
// Threading: UI thread only. The font table and the program folder are
// process-wide and unlocked.

#include "Windows.h"
#include "gdi/Gdi.h"
#include "gdiplus/GdiPlus.h"
#include "mfc/CString.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class CKtButton;

// Control kind codes: every control and every registry entry carries one.
enum : UINT {
    CTRLKIND_BUTTON = 0,        // image button, CKtButton, skin element "button"
    CTRLKIND_CHECK = 1,         // check box, CKtCheck, "check"
    CTRLKIND_RADIO = 2,         // radio button, CKtRadio, "radio"
    CTRLKIND_EDIT = 3,          // edit field, CKtEdit, "sedit"
    CTRLKIND_PROGRESS = 4,      // progress bar, CKtProgress, "progress"
    CTRLKIND_VLISTBOX = 5,      // vertical list box, CKtVListBox, "vlistbox"
    CTRLKIND_HLISTBOX = 6,      // horizontal list box, CKtHListBox, "hlistbox"
    CTRLKIND_COMBOBOX = 7,      // combo box, CKtComboBox, "combobox"
    CTRLKIND_COMBOLIST = 8,     // a combo box's drop-down list (no skin element)
    CTRLKIND_MENUBUTTON = 9,    // menu button, CKtMenuButton, "menubutton"
    CTRLKIND_COLORBUTTON = 10,  // colour button, CKtColorButton, "colorbutton"
    CTRLKIND_SLIDER = 11,       // slider, CKtSlider, "slider"
    CTRLKIND_LINKBUTTON = 12,   // link button, CKtLinkButton, "linkbutton"
    CTRLKIND_STATIC = 13,       // static text, CKtStatic, "static"
    CTRLKIND_LISTCTRL = 14,     // list control, CKtListCtrl, "listctrl"
    CTRLKIND_TABLEBUTTON = 15,  // tab of a tab row, CKtTableButton (no skin element)
    CTRLKIND_TEXTBUTTON = 17,   // text push button, CKtTextButton (no skin element)
};

// Notifications to owner windows. WPARAM is the control unless stated.
// Clicks arrive as WM_COMMAND with the control identifier in the low word.
enum : UINT {
    // Sent during Paint after the background, before the controls; WPARAM =
    // the Gdiplus::Graphics* of the off-screen picture, LPARAM 0.
    UM_PAINTBACKGROUND = WM_USER + 900,  // 1924
    UM_COMBOSELCHANGE = 2024,            // LPARAM: the chosen index
    UM_MENUBUTTONOPEN = 2025,
    UM_MENUCOMMAND = 2026,               // LPARAM: the chosen item identifier
    UM_SLIDERCHANGED = WM_USER + 1003,   // 2027; LPARAM 1 while dragging, else 0
    UM_LISTBOXDBLCLK = 2028,
    UM_COLORCHANGED = 2031,
    UM_LISTBOXSELCHANGE = 2032,
    UM_LISTCTRLCELLCHANGED = 2033,
    UM_LISTCTRLMENUCMD = 2034,
    UM_LISTCTRLSELCHANGE = 2036,
    UM_LISTBOXMENUOPEN = 2038,
};

// A font of the skin layout file. Controls store the id and look the
// record up with CKtUIManager::FindFont when they draw.
struct tagKtFontData {
    int id = 0;
    int size = 0;       // em size in pixels
    int bold = 0;
    int italic = 0;
    int vertical = 0;   // text runs top to bottom
    int underline = 0;
    // Read from the file but unused: text colours come from the colour scheme.
    int colornormal = 0;
    int colorhover = 0;
    int colordown = 0;
    int colordisable = 0;
    wchar_t name[32] = {};  // face name, NUL-terminated
};

// One registered control. The identifier is unique only together with the kind.
struct tagKtUIControlData {
    int id = 0;
    CKtButton* control = nullptr;  // owned by the manager
    UINT kind = 0;
};

class CKtUIManager {
public:
    // Offers a mouse message (client coordinates) to every control in
    // registration order; a control that asks for it redraws itself at once.
    virtual void RelayMouseMessage(UINT message, POINT* pt);
    // The owner's size changed: saved backgrounds are dropped; controls of
    // kind 5 and above recompute their layout.
    virtual void OnOwnerResized();

    CKtUIManager();
    // Deletes the controls (last registered first) and the background; the
    // last manager of the process also empties the font table.
    virtual ~CKtUIManager();
    CKtUIManager(const CKtUIManager&) = delete;
    CKtUIManager& operator=(const CKtUIManager&) = delete;

    // Sets the owner and reads the skin layout file `fileName`, relative to
    // the program folder ("skin\mainwnd.xml"; '\' and '/' both work). FALSE
    // only when `owner` is not a window; a missing or malformed file leaves
    // the defaults.
    BOOL LoadSkin(HWND owner, const wchar_t* fileName);
    // The same with a file path as given (UTF-8), and with the document text.
    BOOL LoadSkinFile(HWND owner, const char* path);
    BOOL LoadSkinText(HWND owner, const char* xml);

    // Registers a control made with `new`; the manager owns it from now on.
    // Binds owner, manager and identifier and gives the default font id of
    // the kind (6 for check, radio, static; 3 for edit, link, list control;
    // 1 for progress, list boxes, combo box, colour button, slider, text
    // button). Kind 8 is registered but not bound.
    void AddControl(int id, CKtButton* control, UINT kind);
    // The first control registered with this identifier and kind, or null.
    CKtButton* FindControl(int id, UINT kind) const;

    // Composes the whole window (background, UM_PAINTBACKGROUND, controls)
    // off screen and copies it to the window in one go.
    void Paint();

    void SetFocusControl(CKtButton* control, UINT kind);
    // Tab: the next registered control after the focused one, wrapping.
    void FocusNextControl();
    // Keyboard routing for the owner's message loop; TRUE = handled.
    BOOL PreTranslateMessage(MSG* msg);
    // Wheel routing (screen point); TRUE = handled by the focused control.
    BOOL RelayMouseWheel(UINT flags, short delta, int x, int y);
    void RelayActivate(UINT state);

    HWND GetOwner() const { return m_hOwner; }
    // For windows that never read a skin file (the combo box drop-down).
    void SetOwner(HWND owner) { m_hOwner = owner; }
    CKtButton* GetFocusControl() const { return m_pFocus; }
    UINT GetFocusKind() const { return m_nFocusKind; }
    int GetControlCount() const { return static_cast<int>(m_controls.size()); }
    const tagKtUIControlData* GetControlAt(int index) const;
    // Whether the skin named a window background (loaded or not).
    bool HasBackground() const { return m_pBackground != nullptr; }

    // ---- process-wide ----
    // The first font record with this id, or null.
    static tagKtFontData* FindFont(int id);
    static int GetFontCount();
    static int GetManagerCount();
    // The program folder the manager resolves skin paths against: the
    // running program's path cut after its last '/'.
    static const CString& ProgramFolder();

    // ---- control classes the skin file can create ----
    // Kind-specific attributes of a skin control element, for the class hooks.
    class SkinElement {
    public:
        // `read`, when given, collects the attribute names asked for, so that
        // the loader can name the ones nobody read.
        explicit SkinElement(const void* element, std::set<std::string>* read = nullptr)
            : m_element(element), m_read(read) {}
        const char* Name() const;
        // FALSE when absent or not a number (the value is left as it is).
        BOOL GetInt(const char* attribute, int* value) const;
        BOOL GetDouble(const char* attribute, double* value) const;
        // The attribute's text (UTF-8), or null when absent.
        const char* GetString(const char* attribute) const;

    private:
        const void* m_element;  // the TinyXML element
        std::set<std::string>* m_read;
    };
    // How the manager makes and finishes controls of one kind. Classes of
    // the framework register themselves (RegisterControlClass from a static
    // initializer); a skin element whose kind has no class is skipped.
    struct ControlClass {
        // A new control of the kind (with `new`).
        CKtButton* (*create)() = nullptr;
        // After the common attributes and child elements of the skin element
        // are read: reads the kind's own attributes. May be null.
        void (*readSkin)(CKtButton* control, const SkinElement& element) = nullptr;
        // Creates the window a control hosts (edit field: after AddControl
        // with kind 3 and after "sedit"; combo box: after "combobox"). May be null.
        void (*createHosted)(CKtButton* control) = nullptr;
        // Called after KillFocus when the manager moves the focus away (the
        // combo box closes its drop-down list). May be null.
        void (*focusLost)(CKtButton* control) = nullptr;
    };
    static bool RegisterControlClass(UINT kind, const ControlClass& cls);
    static const ControlClass* FindControlClass(UINT kind);

private:
    // `source` names the layout in messages (the file's path).
    BOOL LoadSkinDocument(HWND owner, void* document, bool loaded, const std::string& source);
    void ReadSkinChildren(const void* root);
    void ReadControlElement(const void* element, UINT kind);
    // One stderr line about the layout being loaded, once per process.
    void Complain(int row, const std::string& text) const;

    std::string m_skinSource;  // the layout being loaded, for Complain

    HWND m_hOwner = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> m_pBackground;
    // Header of the final copy to the window: w x -h, 32 bits, top-down.
    BITMAPINFOHEADER m_bmih;
    // The off-screen picture Paint composes into, kept while the window's
    // size is unchanged so that a repaint allocates nothing; cleared at the
    // start of every paint.
    std::unique_ptr<Gdiplus::Bitmap> m_pCanvas;
    bool m_bPainting = false;  // a nested Paint draws into its own picture
    std::vector<std::unique_ptr<tagKtUIControlData>> m_controls;  // registration order
    CKtButton* m_pFocus = nullptr;  // not owned
    UINT m_nFocusKind = 0;
};
