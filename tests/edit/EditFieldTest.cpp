// The skinned edit field and its hosted edit window on the in-memory
// backend, in an owner window of the framework: the placement of the
// window over a 22-pixel field, edit-on-focus versus persistent fields,
// clicks forwarded to the window, the owner's deactivation, the colours,
// Ctrl+A, the context menu and the field's own drawing.

#include "ColorScheme.h"
#include "KtEdit.h"
#include "KtMenuEx.h"
#include "KtUIManager.h"

#include "backend/MemoryBackend.h"
#include "mfc/Mfc.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Font 3 (the edit fields' default) is 12 px, as the shipped skin has it.
const char* const kSkin =
    "<skin><font id=\"3\" size=\"12\"><name>Arial</name></font>"
    "<font id=\"7\" size=\"16\"><name>Arial</name></font></skin>";

uint32_t Rgb(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c); }

// An owner window as a skinned dialog is one: its manager paints it and
// gets its mouse and activation messages; its child windows' colour
// queries are reflected by the framework.
class FieldHost : public CWnd {
public:
    FieldHost() : manager(std::make_unique<CKtUIManager>()) {
        CreateEx(0, nullptr, L"fields", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 400, 200, nullptr, nullptr);
        manager->LoadSkinText(m_hWnd, kSkin);
        ::SetActiveWindow(m_hWnd);
    }
    ~FieldHost() override {
        if (::IsWindow(m_hWnd)) DestroyWindow();
        manager.reset();
    }

    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            ::BeginPaint(m_hWnd, &ps);
            ::EndPaint(m_hWnd, &ps);
            manager->Paint();
            return 0;
        }
        case WM_ERASEBKGND: return TRUE;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: manager->RelayMouseMessage(msg, &pt); return 0;
        case WM_ACTIVATE: manager->RelayActivate(LOWORD(w)); break;
        case WM_COMMAND: commands.push_back({LOWORD(w), HIWORD(w)}); return 0;
        default: break;
        }
        return CWnd::WindowProc(msg, w, l);
    }

    std::unique_ptr<CKtUIManager> manager;
    std::vector<std::pair<int, int>> commands;  // (id, notification)
};

class EditFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        mem = &ktwin::UseMemoryBackend();
        mem->MovePointer(0, 0);
        ResetColorScheme();
        host = std::make_unique<FieldHost>();
        Pump();
    }
    void TearDown() override {
        host.reset();
        mem->Release(ktwin::MouseButton::Left);
        for (UINT vk : {VK_CONTROL, VK_SHIFT}) mem->KeyUp(vk);
        Pump();
        ResetColorScheme();
    }

    // The test's message loop: the framework's pre-translation (the edit
    // window's accelerator and context menu), the manager's keys, dispatch.
    void Pump() {
        MSG m;
        for (int empty = 0; empty < 2;) {
            if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                ++empty;
                continue;
            }
            empty = 0;
            if (AfxWalkPreTranslateTree(&m)) continue;
            if (host && host->manager && host->manager->PreTranslateMessage(&m)) continue;
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }

    CKtEdit* AddField(int id, BOOL editOnFocus, BOOL numberOnly, int x, int y, int w, int h,
                      const wchar_t* text = nullptr) {
        auto* f = new CKtEdit();
        f->SetEditOnFocus(editOnFocus);
        f->SetNumberOnly(numberOnly);
        host->manager->AddControl(id, f, CTRLKIND_EDIT);
        f->Move(x, y, w, h, FALSE);
        if (text) f->SetText(text, FALSE);
        return f;
    }
    // The hosted window's rectangle in the owner's client coordinates.
    RECT EditRect(CKtEdit* f) {
        RECT r{};
        HWND e = f->GetEditWnd();
        if (!e) return r;
        ::GetWindowRect(e, &r);
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ::ScreenToClient(host->m_hWnd, &tl);
        ::ScreenToClient(host->m_hWnd, &br);
        return RECT{tl.x, tl.y, br.x, br.y};
    }
    static CString Text(CKtButton* f) {
        CString s;
        f->GetText(s);
        return s;
    }
    static std::pair<int, int> Sel(HWND e) {
        DWORD a = 0, b = 0;
        ::SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        return {static_cast<int>(a), static_cast<int>(b)};
    }
    // Screen point of the owner's client point.
    POINT At(int x, int y) { return POINT{100 + x, 100 + y}; }
    uint32_t Px(int clientX, int clientY) { return mem->Pixel(100 + clientX, 100 + clientY) & 0xFFFFFF; }
    static int Width(const wchar_t* s) {
        LOGFONTW lf;
        lf.lfHeight = 12;
        wcscpy(lf.lfFaceName, L"Arial");
        HFONT font = CreateFontIndirectW(&lf);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size;
        GetTextExtentPoint32W(dc, s, static_cast<int>(wcslen(s)), &size);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(font);
        return size.cx;
    }

    ktwin::MemoryBackend* mem = nullptr;
    std::unique_ptr<FieldHost> host;
};

}  // namespace

TEST_F(EditFieldTest, HostedWindowGeometry) {
    struct Case {
        const char* name;
        BOOL editOnFocus;
        int fontId;
        RECT afterFocus;  // client coordinates; empty: not checked
        RECT afterMove;   // the field moved to (20, 80, 100, 22)
    };
    // A 22-pixel field with a 12 px font: line height 13, g = 4. Without a
    // font record the line height is 16 (g = 3).
    const Case cases[] = {
        {"edit on focus", TRUE, 3, {21, 35, 119, 48}, {21, 85, 119, 96}},
        {"persistent", FALSE, 3, {}, {21, 85, 119, 95}},
        {"no font record", TRUE, 99, {21, 34, 119, 49}, {21, 84, 119, 98}},
    };
    int id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKtEdit* f = AddField(id++, c.editOnFocus, TRUE, 20, 30, 100, 22, L"320");
        f->SetFontId(c.fontId);
        EXPECT_EQ(f->GetLineHeight(), c.fontId == 3 ? 13 : 16);
        if (c.editOnFocus) {
            EXPECT_EQ(f->GetEditWnd(), nullptr);
            f->SetFocus();
            ASSERT_TRUE(f->GetEditWnd());
            EXPECT_EQ(EditRect(f), c.afterFocus);
        } else {
            ASSERT_TRUE(f->GetEditWnd());  // made at registration
        }
        f->Move(20, 80, 100, 22, FALSE);
        EXPECT_EQ(EditRect(f), c.afterMove);
        HWND e = f->GetEditWnd();
        EXPECT_EQ(GetDlgCtrlID(e), id - 1);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(e, GWL_STYLE)),
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_NUMBER);
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(e, WM_GETFONT, 0, 0));
        EXPECT_EQ(font != nullptr, c.fontId == 3);  // the system font without a record
        f->KillFocus();
        f->Show(FALSE, FALSE);
    }
    CKtEdit* f = AddField(50, TRUE, FALSE, 20, 150, 100, 22);
    SIZE size{};
    EXPECT_EQ(f->MeasureText(&size, L"abc")->cx, Width(L"abc"));
    EXPECT_EQ(f->MeasureText(&size, nullptr)->cx, 0);
}

TEST_F(EditFieldTest, EditOnFocusKeepsTheTextOnlyWhileFocused) {
    CKtEdit* f = AddField(25, TRUE, TRUE, 20, 30, 100, 22, L"320");
    CKtEdit* other = AddField(26, TRUE, TRUE, 20, 80, 100, 22);
    Pump();
    EXPECT_EQ(f->GetEditWnd(), nullptr);

    // A click on the displayed field: window, focus and the caret at the
    // clicked character, in one gesture with a drag.
    POINT p = At(21 + 2 + Width(L"3"), 41);
    mem->MovePointer(p.x, p.y);
    mem->Press();
    Pump();
    HWND e = f->GetEditWnd();
    ASSERT_TRUE(e);
    EXPECT_EQ(GetFocus(), e);
    EXPECT_EQ(Sel(e), (std::pair<int, int>{1, 1}));
    EXPECT_EQ(host->manager->GetFocusControl(), f);
    mem->MovePointer(p.x + 200, p.y);
    Pump();
    mem->Release();
    Pump();
    EXPECT_EQ(Sel(e), (std::pair<int, int>{1, 3}));

    // Typing (letters refused), then a click elsewhere in the owner ends
    // the edit mode and the field keeps the text.
    mem->Type('7', L"7");
    mem->Type('X', L"x");
    Pump();
    EXPECT_EQ(Text(f), L"37");
    mem->Click(At(300, 150).x, At(300, 150).y);
    Pump();
    EXPECT_FALSE(IsWindow(e));
    EXPECT_EQ(f->GetEditWnd(), nullptr);
    EXPECT_EQ(Text(f), L"37");

    // Emptied by the user: no stored text afterwards.
    f->SetFocus();
    Pump();
    SendMessageW(f->GetEditWnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    f->KillFocus();
    EXPECT_EQ(Text(f), L"");

    // The focus leaving the window by other means (Tab, code) destroys it,
    // but what was typed stays with the field.
    f->SetFocus();
    Pump();
    SendMessageW(f->GetEditWnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"55"));
    ::SetFocus(host->m_hWnd);
    EXPECT_EQ(f->GetEditWnd(), nullptr);
    EXPECT_EQ(Text(f), L"55");

    // Deactivating the owner ends the edit mode too.
    other->SetFocus();
    Pump();
    ASSERT_TRUE(other->GetEditWnd());
    SendMessageW(other->GetEditWnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"9"));
    HWND elsewhere = CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE, 600, 600, 50, 20, nullptr, nullptr,
                                     nullptr, nullptr);
    SetActiveWindow(elsewhere);
    Pump();
    EXPECT_EQ(other->GetEditWnd(), nullptr);
    EXPECT_EQ(Text(other), L"9");
    DestroyWindow(elsewhere);
}

TEST_F(EditFieldTest, PersistentFieldKeepsItsWindow) {
    CKtEdit* f = AddField(25, FALSE, TRUE, 20, 30, 100, 22);
    HWND e = f->GetEditWnd();
    ASSERT_TRUE(e);
    f->SetText(L"240", FALSE);
    wchar_t buf[16];
    GetWindowTextW(e, buf, 16);
    EXPECT_STREQ(buf, L"240");
    EXPECT_EQ(std::count_if(host->commands.begin(), host->commands.end(),
                            [](auto& c) { return c == std::pair<int, int>{25, EN_CHANGE}; }),
              1);  // the text set by code is announced as a change

    f->Enable(FALSE, FALSE);
    EXPECT_FALSE(IsWindowEnabled(e));
    f->Enable(TRUE, FALSE);
    f->SetFocus();
    f->KillFocus();
    EXPECT_EQ(f->GetEditWnd(), e);  // stays, text in the window
    SendMessageW(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"480"));
    EXPECT_EQ(Text(f), L"480");
    f->Show(FALSE, TRUE);
    EXPECT_FALSE(IsWindowVisible(e));
    f->Show(TRUE, TRUE);
    EXPECT_TRUE(IsWindowVisible(e));

    // A null text empties the window and the field.
    f->SetText(nullptr, FALSE);
    GetWindowTextW(e, buf, 16);
    EXPECT_STREQ(buf, L"");
    EXPECT_EQ(Text(f), L"");
}

TEST_F(EditFieldTest, WindowColoursFollowTheSchemeAndCtrlASelectsAll) {
    CKtEdit* f = AddField(25, FALSE, FALSE, 20, 30, 200, 22, L"some text");
    Pump();
    RECT r = EditRect(f);
    EXPECT_EQ(Px(r.right - 5, r.top + 5), Rgb(clrCtrlBK));

    clrCtrlBK = RGB(10, 120, 30);  // the scheme changed: the next query makes a new brush
    InvalidateRect(f->GetEditWnd(), nullptr, FALSE);
    Pump();
    EXPECT_EQ(Px(r.right - 5, r.top + 5), Rgb(clrCtrlBK));

    f->Enable(FALSE, TRUE);
    Pump();
    EXPECT_EQ(Px(r.right - 5, r.top + 5), Rgb(clrDlgBK));
    f->Enable(TRUE, TRUE);

    f->SetFocus();
    mem->Click(At(r.left + 3, r.top + 3).x, At(r.left + 3, r.top + 3).y);
    Pump();
    ASSERT_EQ(GetFocus(), f->GetEditWnd());
    mem->KeyDown(VK_CONTROL);
    mem->Type('A', L"\x01");
    mem->KeyUp(VK_CONTROL);
    Pump();
    EXPECT_EQ(Sel(f->GetEditWnd()), (std::pair<int, int>{0, 9}));
}

TEST_F(EditFieldTest, ContextMenuStatesAndCommands) {
    CKtEdit* f = AddField(25, FALSE, FALSE, 20, 30, 200, 22, L"copy me");
    Pump();
    mem->SetClipboardText(nullptr);
    RECT r = EditRect(f);
    POINT p = At(r.left + 5, r.top + 4);

    // While the menu tracks, a timer reads the item states and then picks
    // an item by its mnemonic (or dismisses the menu).
    static std::function<void()> s_onTimer;
    auto openMenu = [&](std::function<void()> whileOpen) {
        s_onTimer = std::move(whileOpen);
        SetTimer(host->m_hWnd, 77, 50, [](HWND h, UINT, UINT_PTR id, DWORD) {
            KillTimer(h, id);
            s_onTimer();
        });
        mem->MovePointer(p.x, p.y);
        mem->Press(ktwin::MouseButton::Right);
        mem->Release(ktwin::MouseButton::Right);
        Pump();
    };
    auto states = [&] {
        HMENU m = f->GetEditCtrl()->GetContextMenu()->GetSafeHmenu();
        std::vector<bool> enabled;
        for (UINT i : {0u, 1u, 2u, 4u}) enabled.push_back(!(GetMenuState(m, i, MF_BYPOSITION) & MF_GRAYED));
        return enabled;
    };

    std::vector<bool> seen;
    openMenu([&] {
        seen = states();
        mem->Type(VK_ESCAPE);
    });
    EXPECT_EQ(seen, (std::vector<bool>{false, false, false, true}));  // no selection, empty clipboard

    openMenu([&] {
        mem->Type('A', L"a");  // Select &All
    });
    EXPECT_EQ(Sel(f->GetEditWnd()), (std::pair<int, int>{0, 7}));

    openMenu([&] {
        seen = states();
        mem->Type('C', L"c");  // &Copy
    });
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false, true}));
    std::wstring clip;
    ASSERT_TRUE(mem->GetClipboardText(&clip));
    EXPECT_EQ(clip, L"copy me");

    SendMessageW(f->GetEditWnd(), EM_SETSEL, 0, 0);
    openMenu([&] {
        seen = states();
        mem->Type('P', L"p");  // &Paste
    });
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true}));
    wchar_t buf[32];
    GetWindowTextW(f->GetEditWnd(), buf, 32);
    EXPECT_STREQ(buf, L"copy mecopy me");
}

TEST_F(EditFieldTest, DisplayedFieldDrawsFrameFillAndText) {
    clrText = RGB(255, 255, 0);
    CKtEdit* f = AddField(25, TRUE, FALSE, 20, 30, 120, 22, L"MMMM");
    CKtEdit* off = AddField(26, TRUE, FALSE, 20, 80, 120, 22, L"MMMM");
    off->Enable(FALSE, FALSE);
    RedrawWindow(host->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(Px(20, 30), Rgb(clrDlgEdge));    // frame
    EXPECT_EQ(Px(139, 51), Rgb(clrDlgEdge));
    EXPECT_EQ(Px(130, 40), Rgb(clrCtrlBK));   // fill right of the text
    EXPECT_EQ(Px(130, 90), Rgb(clrDlgBK));    // disabled fill
    bool textSeen = false;  // text from (x + 3, y + g + 1)
    for (int x = 23; x < 23 + Width(L"MMMM"); ++x)
        for (int y = 35; y < 48; ++y) textSeen |= Px(x, y) == Rgb(clrText);
    EXPECT_TRUE(textSeen);
    EXPECT_NE(Px(22, 40), Rgb(clrText));       // nothing left of x + 3
    (void)f;
}

TEST_F(EditFieldTest, SkinElementMakesANumberField) {
    ASSERT_TRUE(host->manager->LoadSkinText(
        host->m_hWnd, "<skin><font id=\"3\" size=\"12\"><name>Arial</name></font>"
                      "<sedit x=\"10\" y=\"20\" width=\"80\" height=\"22\" id=\"57\" number=\"1\"><text>25</text></sedit>"
                      "</skin>"));
    auto* f = dynamic_cast<CKtEdit*>(host->manager->FindControl(57, CTRLKIND_EDIT));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->GetNumberOnly());
    EXPECT_TRUE(f->GetEditCtrl());  // Create ran: the hosted object exists
    EXPECT_EQ(Text(f), L"25");
    f->SetFocus();
    EXPECT_TRUE(GetWindowLongW(f->GetEditWnd(), GWL_STYLE) & ES_NUMBER);
}

TEST_F(EditFieldTest, RightClickOnADisplayedFieldOpensTheMenuOfItsNewWindow) {
    CKtEdit* f = AddField(25, TRUE, FALSE, 20, 30, 200, 22, L"right click");
    Pump();
    ASSERT_EQ(f->GetEditWnd(), nullptr);
    static std::function<void()> s_onTimer;
    s_onTimer = [&] { mem->Type('A', L"a"); };  // Select &All
    SetTimer(host->m_hWnd, 78, 50, [](HWND h, UINT, UINT_PTR id, DWORD) {
        KillTimer(h, id);
        s_onTimer();
    });
    POINT p = At(25, 40);
    mem->MovePointer(p.x, p.y);
    mem->Press(ktwin::MouseButton::Right);
    Pump();
    ASSERT_TRUE(f->GetEditWnd());
    mem->Release(ktwin::MouseButton::Right);  // over the new window: its menu
    Pump();
    ASSERT_TRUE(f->GetEditCtrl()->GetContextMenu());
    ASSERT_TRUE(f->GetEditWnd());
    EXPECT_EQ(Sel(f->GetEditWnd()), (std::pair<int, int>{0, 11}));
}
