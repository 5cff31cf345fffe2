// Message maps: a derived class's entries win over its base's, unhandled
// messages fall through to the base map and then to the window's default
// processing, commands are matched by id, range and notification code, and
// the object is bound from the window's first message to its last.

#include "MfcTestSupport.h"

using namespace mfctest;
using V = std::vector<std::string>;

namespace {

constexpr UINT WM_BASEONLY = WM_APP + 1;
constexpr UINT WM_DERIVEDONLY = WM_APP + 2;
constexpr UINT WM_CLASSPROC = WM_APP + 5;

class CBaseWnd : public CWnd {
public:
    afx_msg int OnCreate(CREATESTRUCTW* cs) {
        Note("base:create");
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnSize(UINT, int cx, int cy) { Note("base:size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    afx_msg LRESULT OnBaseOnly(WPARAM w, LPARAM) {
        Note("base:app1");
        return static_cast<LRESULT>(w + 1);
    }
    afx_msg void OnTen() { Note("base:cmd10"); }
    afx_msg void OnRange(UINT id) { Note("base:range" + std::to_string(id)); }
    afx_msg void OnTimer(UINT_PTR id) { Note("base:timer" + std::to_string(id)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_BASEONLY, OnBaseOnly)
    ON_COMMAND(10, OnTen)
    ON_COMMAND_RANGE(20, 29, OnRange)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
public:
    afx_msg void OnSize(UINT type, int cx, int cy) {
        Note("derived:size");
        CBaseWnd::OnSize(type, cx, cy);
    }
    afx_msg LRESULT OnDerivedOnly(WPARAM, LPARAM) { return 99; }
    afx_msg LRESULT OnSetText(WPARAM, LPARAM l) {
        Note("derived:settext " + CW2A(reinterpret_cast<LPCWSTR>(l)).str());
        return Default();  // the title really changes
    }
    afx_msg void OnTen() { Note("derived:cmd10"); }
    afx_msg void OnTwentyOne() { Note("derived:cmd21"); }
    afx_msg void OnEditChange() { Note("derived:change69"); }
    afx_msg void OnClick69() { Note("derived:click69"); }
    afx_msg void OnMouseMove(UINT flags, CPoint p) {
        Note("derived:move " + std::to_string(p.x) + "," + std::to_string(p.y) + " flags " + std::to_string(flags));
    }
    afx_msg BOOL OnMouseWheel(UINT, short delta, CPoint) {
        Note("derived:wheel " + std::to_string(delta));
        return TRUE;
    }
    afx_msg void OnDestroy() {
        Note("derived:destroy");
        CWnd::OnDestroy();
    }
    void PostNcDestroy() override { Note(m_hWnd ? "postncdestroy bound" : "postncdestroy unbound"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_DERIVEDONLY, OnDerivedOnly)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_COMMAND(10, OnTen)
    ON_COMMAND(21, OnTwentyOne)
    ON_EN_CHANGE(69, OnEditChange)
    ON_BN_CLICKED(69, OnClick69)
END_MESSAGE_MAP()

TEST_F(MfcTest, DerivedEntriesWinThenBaseThenDefault) {
    CDerivedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"t", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr));
    // Bound from the first message on: WM_CREATE and the creation WM_SIZE
    // reached the maps (the derived OnSize explicitly calls the base one).
    EXPECT_EQ(Take(), (V{"base:create", "derived:size", "base:size 50x40"}));
    EXPECT_EQ(&w, CWnd::FromHandlePermanent(w.m_hWnd));
    EXPECT_EQ(&w, CWnd::FromHandle(w.m_hWnd));

    struct Case {
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT result;
        V log;
    };
    const Case cases[] = {
        {WM_BASEONLY, 4, 0, 5, {"base:app1"}},                          // only in the base map
        {WM_DERIVEDONLY, 0, 0, 99, {}},
        {WM_COMMAND, 10, 0, 0, {"derived:cmd10"}},                        // derived hides base
        {WM_COMMAND, 21, 0, 0, {"derived:cmd21"}},                        // derived single id beats base range
        {WM_COMMAND, 25, 0, 0, {"base:range25"}},
        {WM_COMMAND, 99, 0, 0, {}},                                       // nobody: default processing
        {WM_COMMAND, MAKEWPARAM(69, EN_CHANGE), 0, 0, {"derived:change69"}},
        {WM_COMMAND, MAKEWPARAM(69, BN_CLICKED), 0, 0, {"derived:click69"}},
        {WM_COMMAND, MAKEWPARAM(10, 1), 0, 0, {"derived:cmd10"}},         // accelerator = command
        {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-3, 7), 0, {"derived:move -3,7 flags 1"}},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(5, 5), 1, {"derived:wheel -120"}},
        {WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Orvalo"), TRUE, {"derived:settext Orvalo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.msg) + " " + std::to_string(c.w));
        EXPECT_EQ(c.result, w.SendMessage(c.msg, c.w, c.l));
        EXPECT_EQ(Take(), c.log);
    }
    CString title;
    w.GetWindowText(title);
    EXPECT_STREQ(L"Orvalo", title.GetString());

    // Posted messages go through the same maps when dispatched.
    w.SetTimer(3, 100);
    mem->AdvanceClock(100);
    w.KillTimer(3);
    EXPECT_EQ(Take(), (V{"base:timer3"}));

    // Unbound after WM_NCDESTROY, before PostNcDestroy runs.
    HWND h = w.m_hWnd;
    EXPECT_TRUE(w.DestroyWindow());
    EXPECT_EQ(Take(), (V{"derived:destroy", "postncdestroy unbound"}));
    EXPECT_EQ(nullptr, w.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
}

// A class the framework did not register: its own procedure stays the
// default processing behind the map.
LRESULT ClassProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_CREATE) Note("classproc:create");
    if (m == WM_CLASSPROC) return 77;
    return DefWindowProcW(h, m, w, l);
}

class CHostedWnd : public CWnd {
public:
    afx_msg int OnCreate(CREATESTRUCTW* cs) {
        Note("map:create");
        return CWnd::OnCreate(cs);  // default processing: the class's procedure
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHostedWnd, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(MfcTest, ForeignClassIsRoutedThroughTheObjectFromItsFirstMessage) {
    WNDCLASSW wc;
    wc.lpfnWndProc = ClassProc;
    wc.lpszClassName = L"MfcTestForeign";
    RegisterClassW(&wc);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CHostedWnd child;
    ASSERT_TRUE(child.Create(L"MfcTestForeign", L"", WS_VISIBLE, CRect(1, 2, 11, 12), &parent, 33));
    EXPECT_EQ(Take(), (V{"map:create", "classproc:create"}));
    EXPECT_EQ(77, child.SendMessage(WM_CLASSPROC));
    EXPECT_EQ(33, child.GetDlgCtrlID());
    EXPECT_EQ(&child, parent.GetDlgItem(33));
    CRect r;
    child.GetWindowRect(&r);
    EXPECT_EQ(CRect(1, 2, 11, 12), r);  // parent at the screen origin
    // Destroying the object destroys its window (and the parent's children with it).
    HWND h = child.m_hWnd;
    {
        CHostedWnd temp;
        ASSERT_TRUE(temp.Create(L"MfcTestForeign", L"", 0, CRect(0, 0, 5, 5), &parent, 34));
        h = temp.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(h));
    parent.DestroyWindow();
    EXPECT_EQ(nullptr, child.m_hWnd);
    Take();
}

class CRefuses : public CWnd {
public:
    afx_msg int OnCreate(CREATESTRUCTW*) { return -1; }
    void PostNcDestroy() override { Note("end"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRefuses, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(MfcTest, CreationThatFailsLeavesTheObjectUnbound) {
    CRefuses w;
    EXPECT_FALSE(w.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(nullptr, w.m_hWnd);
    CWnd unknownClass;
    EXPECT_FALSE(unknownClass.CreateEx(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(nullptr, unknownClass.m_hWnd);
    // The refused window ran its end-of-life call; the unknown class's
    // object got its own at once.
    EXPECT_EQ(Take(), (V{"end"}));
}

}  // namespace

namespace {

// Owner-draw records as the menu layer defines them; the map takes the
// record type from the handler.
struct TestItem {
    int value;
};

class COwnerDraw : public CWnd {
public:
    afx_msg void OnDrawItem(int id, TestItem* item) {
        if (id == 7) {
            Note("draw " + std::to_string(item->value));
            return;
        }
        CWnd::OnDrawItem(id, item);  // others: default processing
    }
    afx_msg void OnMeasureItem(int, TestItem* item) { item->value = 25; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwnerDraw, CWnd)
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

TEST_F(MfcTest, OwnerDrawHandlersGetTheirRecords) {
    COwnerDraw w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    TestItem item{3};
    w.SendMessage(WM_DRAWITEM, 7, reinterpret_cast<LPARAM>(&item));
    w.SendMessage(WM_DRAWITEM, 8, reinterpret_cast<LPARAM>(&item));
    w.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(25, item.value);
    EXPECT_EQ(Take(), (std::vector<std::string>{"draw 3"}));
    w.DestroyWindow();
}

}  // namespace
