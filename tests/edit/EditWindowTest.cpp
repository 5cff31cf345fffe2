// The "EDIT" window class on the in-memory backend: keyboard editing,
// digits-only, selection, notifications, the clipboard messages, mouse
// selection (real and posted clicks), scrolling, colours and the caret.

#include "EditTestHost.h"

#include <functional>

using namespace edittest;
using ktwin::MouseButton;

namespace {

// One key press in the form Key() takes. The text is kept apart from the key because the two
// differ: Ctrl+A types "\x01", Delete types nothing, and the wide characters are sent with a key
// of 0.
struct Step {
    UINT vk;
    std::wstring text;
    bool ctrl = false;
    bool shift = false;
};

// These compare with Px(), which has red in the high byte. A COLORREF has red in the low byte, so
// RGB(0xC8, 0, 0) is 0x0000C8 there and must not be swapped with kRed.
constexpr uint32_t kRed = 0xC80000;  // as 0xRRGGBB
constexpr uint32_t kBlue = 0x0000FF;

}  // namespace

// Runs each table row on an edit of its own, so no text, selection or style carries over;
// SCOPED_TRACE names the row in a failure.
TEST_F(EditTest, KeyboardEditing) {
    struct Case {
        const char* name;
        DWORD style;
        const wchar_t* initial;
        int selStart, selEnd;
        std::vector<Step> steps;
        const wchar_t* text;
        std::pair<int, int> sel;
    };
    // Backspace comes with both its key and its "\b" character, yet may delete just once: "abc"
    // becomes "ab", not "a".
    const Step bs{VK_BACK, L"\b"};
    // The wide-character row ends at 3 because U+1F600 takes one wchar_t here; with 16-bit units
    // it would end at 4. In the digits-only row U+0663 is a digit to Unicode, but it has to be
    // refused like the letter and the minus sign.
    const std::vector<Case> cases = {
        {"typing inserts at the caret", 0, L"ad", 1, 1, {{'B', L"b"}, {'C', L"c"}}, L"abcd", {3, 3}},
        {"backspace", 0, L"abc", 3, 3, {bs}, L"ab", {2, 2}},
        {"backspace at the start", 0, L"abc", 0, 0, {bs}, L"abc", {0, 0}},
        {"delete", 0, L"abc", 0, 0, {{VK_DELETE, L""}}, L"bc", {0, 0}},
        {"typing replaces the selection", 0, L"hello", 1, 4, {{'X', L"X"}}, L"hXo", {2, 2}},
        {"shift+home selects back to the start", 0, L"hello", 3, 3, {{VK_HOME, L"", false, true}}, L"hello", {0, 3}},
        {"shift+right extends", 0, L"abc", 0, 0, {{VK_RIGHT, L"", false, true}, {VK_RIGHT, L"", false, true}},
         L"abc", {0, 2}},
        {"left collapses a selection to its start", 0, L"abc", 1, 3, {{VK_LEFT, L""}}, L"abc", {1, 1}},
        {"end", 0, L"abc", 0, 0, {{VK_END, L""}, {'D', L"d"}}, L"abcd", {4, 4}},
        {"ctrl+left goes to the word start", 0, L"one two", 7, 7, {{VK_LEFT, L"", true}}, L"one two", {4, 4}},
        {"ctrl+right goes to the next word", 0, L"one two", 0, 0, {{VK_RIGHT, L"", true}}, L"one two", {4, 4}},
        {"ctrl+backspace deletes a word", 0, L"one two", 7, 7, {{VK_BACK, L"\x7f", true}}, L"one ", {4, 4}},
        {"ctrl+a selects all", 0, L"abc", 1, 1, {{'A', L"\x01", true}}, L"abc", {0, 3}},
        {"enter, tab and escape type nothing", 0, L"ab", 2, 2,
         {{VK_RETURN, L"\r"}, {VK_TAB, L"\t"}, {VK_ESCAPE, L"\x1b"}}, L"ab", {2, 2}},
        {"wide characters", 0, L"", 0, 0, {{0, L"\u00fc"}, {0, L"\u20ac"}, {0, L"\U0001F600"}},
         L"\u00fc\u20ac\U0001F600", {3, 3}},
        {"digits only refuses letters", ES_NUMBER, L"", 0, 0,
         {{'1', L"1"}, {'A', L"a"}, {'2', L"2"}, {0xBD, L"-"}, {0, L"\u0663"}}, L"12", {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scrolling style is added to every row, since without it typing stops at the right
        // edge and the result would depend on the font's width.
        HWND edit = MakeEdit(ES_AUTOHSCROLL | c.style, 10, 10, 200, 16);
        SetWindowTextW(edit, c.initial);
        // Has to come after SetWindowTextW, which puts the caret back at the start.
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
        SetFocus(edit);
        Pump();
        for (const Step& s : c.steps) Key(s.vk, s.text, s.ctrl, s.shift);
        EXPECT_EQ(Text(edit), c.text);
        EXPECT_EQ(Sel(edit), c.sel);
        // The next row makes its edit at the same place with the same id, so this one has to go
        // first.
        DestroyWindow(edit);
    }
}

TEST_F(EditTest, SelectionMessages) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, 10, 10, 200, 16, 25, L"hello");
    struct Case {
        // Pointer-sized, so that -1 stays -1 in the message parameters and remains distinct from
        // 0xFFFF.
        intptr_t start, end;
        std::pair<int, int> sel;
    };
    // The text has 5 characters. An end of -1 or 0xFFFF means the end of the text, (4, 2) is
    // reported in ascending order as {2, 4}, and (7, 9) is cut back to {5, 5}.
    for (const Case& c : {Case{0, -1, {0, 5}}, Case{0, 0xFFFF, {0, 5}}, Case{2, 4, {2, 4}}, Case{4, 2, {2, 4}},
                          Case{7, 9, {5, 5}}}) {
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        EXPECT_EQ(Sel(edit), c.sel) << c.start << "," << c.end;
    }
    // A start of -1 drops the selection and leaves the caret where it was:
    // after (4, 2) the caret is at 2.
    SendMessageW(edit, EM_SETSEL, 4, 2);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(Sel(edit), (std::pair<int, int>{2, 2}));
    SendMessageW(edit, EM_SETSEL, 1, 3);
    // With null pointers the answer is in the return value alone, start in the low word and end in
    // the high word: 1 and 3 give 0x00030001.
    EXPECT_EQ(SendMessageW(edit, EM_GETSEL, 0, 0), MAKELONG(1, 3));
    // WM_SETTEXT puts the caret at the start.
    SetWindowTextW(edit, L"new text");
    EXPECT_EQ(Sel(edit), (std::pair<int, int>{0, 0}));
}

TEST_F(EditTest, NotificationsReachTheParent) {
    HWND a = MakeEdit(ES_AUTOHSCROLL, 10, 10, 200, 16, 25);
    HWND b = MakeEdit(ES_AUTOHSCROLL | ES_NUMBER, 10, 40, 200, 16, 26);
    Pump();

    SetWindowTextW(a, L"x");  // set by code: notified too
    // An ASSERT, because back() on an empty list is undefined. The reference taken next is read
    // before another note can arrive and move the vector's contents.
    ASSERT_EQ(Count(EN_CHANGE, a), 1);
    const Note& first = state().notes.back();
    EXPECT_EQ(first.id, 25);
    EXPECT_EQ(first.from, a);

    SetFocus(a);
    Pump();
    EXPECT_EQ(Count(EN_SETFOCUS, a), 1);
    // Puts the caret behind the "x", so the typing gives "xyz" and the backspace leaves "xy",
    // which the paste at the end relies on.
    SendMessageW(a, EM_SETSEL, 1, 1);
    TypeText(L"yz");
    Key(VK_BACK, L"\b");
    // One from SetWindowTextW, two for "y" and "z", one for the backspace.
    EXPECT_EQ(Count(EN_CHANGE, a), 4);
    SendMessageW(a, EM_SETSEL, 0, -1);
    SendMessageW(a, WM_COPY, 0, 0);  // copying changes nothing
    EXPECT_EQ(Count(EN_CHANGE, a), 4);

    SetFocus(b);
    Pump();
    EXPECT_EQ(Count(EN_KILLFOCUS, a), 1);
    EXPECT_EQ(Count(EN_SETFOCUS, b), 1);
    TypeText(L"a");  // refused: no change, no notice
    Key(VK_BACK, L"\b");  // nothing to delete
    EXPECT_EQ(Count(EN_CHANGE, b), 0);
    // ES_NUMBER holds back typed characters only. The paste replaces nothing, as b is still empty
    // after the refused "a".
    SendMessageW(b, WM_PASTE, 0, 0);  // "xy" from a, not filtered
    EXPECT_EQ(Text(b), L"xy");
    // One notice for the whole paste, not one for each character.
    EXPECT_EQ(Count(EN_CHANGE, b), 1);
}

TEST_F(EditTest, ParentMayDestroyTheEditInsideANotification) {
    HWND a = MakeEdit(ES_AUTOHSCROLL, 10, 10, 200, 16, 25);
    HWND b = MakeEdit(ES_AUTOHSCROLL, 10, 40, 200, 16, 26);
    // Edit-on-focus fields drop their window when it loses the focus, and
    // some owners react to a change by rebuilding their editor.
    state().onMessage = [&](HWND, UINT msg, WPARAM w, LPARAM l) {
        // For a control's notification the high word of w is the code and l is the control's
        // window, so the edit is destroyed while it is still inside its own SendMessage to the
        // parent.
        if (msg == WM_COMMAND && (HIWORD(w) == EN_KILLFOCUS || HIWORD(w) == EN_CHANGE))
            DestroyWindow(reinterpret_cast<HWND>(l));
        return false;
    };
    SetFocus(a);
    SetFocus(b);
    Pump();
    EXPECT_FALSE(IsWindow(a));
    // The "q" reaches b only if the focus change outlived the loss of a. Its EN_CHANGE then
    // destroys b in the middle of handling the character.
    TypeText(L"q");
    EXPECT_FALSE(IsWindow(b));
}

TEST_F(EditTest, ClipboardRoundTripBetweenEdits) {
    HWND a = MakeEdit(ES_AUTOHSCROLL, 10, 10, 200, 16, 25, L"Gr\u00fc\u00dfe, world");
    HWND b = MakeEdit(ES_AUTOHSCROLL, 10, 40, 200, 16, 26, L"<>");
    SetFocus(a);
    SendMessageW(a, EM_SETSEL, 0, 5);
    Key('C', L"\x03", true);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_TEXT));

    // Both text formats; CF_TEXT is UTF-8.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Both handles stay the clipboard's property: they are locked and unlocked here, not freed,
    // and are read before CloseClipboard.
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    HANDLE narrow = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(wide && narrow);
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(wide))), L"Gr\u00fc\u00dfe");
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(narrow))), "Gr\xc3\xbc\xc3\x9f" "e");
    GlobalUnlock(wide);
    GlobalUnlock(narrow);
    CloseClipboard();

    SetFocus(b);
    SendMessageW(b, EM_SETSEL, 1, 1);
    // Ctrl+V also carries the character \x16, which must not end up in the text beside the pasted
    // word.
    Key('V', L"\x16", true);
    EXPECT_EQ(Text(b), L"<Gr\u00fc\u00dfe>");

    // Cut takes the selection away; Shift+Insert pastes it back elsewhere.
    SetFocus(a);
    // The first word fills positions 0 to 5 and ", world" is 7 characters long, so 5 to 12 takes
    // everything after the word.
    SendMessageW(a, EM_SETSEL, 5, 12);
    Key('X', L"\x18", true);
    EXPECT_EQ(Text(a), L"Gr\u00fc\u00dfe");
    SendMessageW(a, EM_SETSEL, 0, 0);
    Key(VK_INSERT, L"", false, true);
    EXPECT_EQ(Text(a), L", worldGr\u00fc\u00dfe");
}

TEST_F(EditTest, PasteTakesTheFirstLineWithinTheLimit) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL | ES_NUMBER, 10, 10, 200, 16, 25, L"0");
    std::wstring other = L"x9\r\nsecond line";  // put there by another program
    mem->SetClipboardText(&other);
    // Selects the "0" so that the paste replaces it. The result "x9" shows that the line break
    // ends the paste and that the "x" passes in spite of ES_NUMBER.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), L"x9");

    SendMessageW(edit, EM_LIMITTEXT, 4, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
    other = L"abcdef";
    mem->SetClipboardText(&other);
    // The caret stands behind "x9". The limit of 4 leaves room for two more characters, so "ab"
    // goes in and the rest of "abcdef" is dropped.
    SendMessageW(edit, EM_SETSEL, 2, 2);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), L"x9ab");
    // Counted before the "7" below runs into the same limit.
    EXPECT_EQ(Count(EN_MAXTEXT, edit), 1);
    SetFocus(edit);
    TypeText(L"7");  // full
    EXPECT_EQ(Text(edit), L"x9ab");

    mem->SetClipboardText(nullptr);  // nothing to paste
    // With everything selected, a paste that treated the missing text as an empty string would
    // wipe out "x9ab".
    SendMessageW(edit, EM_SETSEL, 0, -1);
    int changes = Count(EN_CHANGE, edit);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), L"x9ab");
    EXPECT_EQ(Count(EN_CHANGE, edit), changes);
}

TEST_F(EditTest, ClickPlacesTheCaretAndDragOrShiftClickSelects) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, 10, 10, 200, 16, 25, L"hello world");
    Pump();
    // The text starts 1 pixel inside the edit, so the boundary after a prefix is at 1 plus its
    // width. Row 8 is the middle of the 16-pixel edit.
    auto at = [&](const wchar_t* prefix) { return Screen(edit, 1 + TextWidth(prefix), 8); };

    POINT p = at(L"he");
    mem->Click(p.x, p.y);
    Pump();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Sel(edit), (std::pair<int, int>{2, 2}));

    // Shift+click extends from the caret.
    p = at(L"hello w");
    mem->MovePointer(p.x, p.y);
    // Shift goes down before the press and up after the release, so that the press itself is seen
    // with Shift held. The anchor stays at 2, and "hello w" puts the other end at 7.
    mem->KeyDown(VK_SHIFT);
    mem->Press();
    mem->Release();
    mem->KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(Sel(edit), (std::pair<int, int>{2, 7}));

    // Press and drag, past the window's right end: to the end of the text.
    p = at(L"h");
    mem->MovePointer(p.x, p.y);
    mem->Press();
    Pump();
    // The edit needs the capture to go on getting moves once the pointer leaves it, as the next
    // move does: 400 pixels on, in an edit 200 wide.
    EXPECT_EQ(GetCapture(), edit);
    mem->MovePointer(p.x + 400, p.y);
    Pump();
    EXPECT_EQ(Sel(edit), (std::pair<int, int>{1, 11}));
    mem->Release();
    Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    // With the button up, a move back to "hel" must not shrink the selection to {1, 3}.
    mem->MovePointer(at(L"hel").x, p.y);
    Pump();
    EXPECT_EQ(Sel(edit), (std::pair<int, int>{1, 11}));

    // Double-click: the word under the pointer.
    mem->AdvanceClock(1000);
    // The clock was moved on first so that the earlier press cannot pair up with the first of
    // these clicks. The point lies inside "world", which spans 6 to 11.
    p = at(L"hello wo");
    mem->Click(p.x, p.y);
    mem->Click(p.x, p.y);
    Pump();
    EXPECT_EQ(Sel(edit), (std::pair<int, int>{6, 11}));
}

TEST_F(EditTest, PostedClicksFocusPlaceTheCaretAndAHeldButtonSelects) {
    // As a windowless field does: the real press lands on the parent, which
    // lays an edit over the spot and posts the press to it.
    HWND edit = nullptr;
    state().onMessage = [&](HWND h, UINT msg, WPARAM, LPARAM l) {
        // Only the first press makes an edit; once it exists, later presses on the host pass
        // through.
        if (msg != WM_LBUTTONDOWN || edit) return false;
        edit = CreateWindowExW(0, L"EDIT", L"hello world", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 16, h,
                               reinterpret_cast<HMENU>(25), nullptr, nullptr);
        // The press is in the host's client coordinates, and taking off the edit's corner (10, 10)
        // turns it into the edit's own.
        LPARAM at = MAKELPARAM(GET_X_LPARAM(l) - 10, GET_Y_LPARAM(l) - 10);
        PostMessageW(edit, WM_LBUTTONDOWN, 0, at);
        PostMessageW(edit, WM_LBUTTONUP, 0, at);
        // A second press at the same spot has to count as a plain press that starts a drag. Taken
        // as a double-click it would select "world", {6, 11}, instead of leaving {6, 6}.
        PostMessageW(edit, WM_LBUTTONDOWN, 0, at);
        return true;
    };
    // The host's client area starts at 100 on the screen, the edit 10 further in and its text 1
    // more. Row 18 of the host is row 8 of the edit.
    POINT start{100 + 10 + 1 + TextWidth(L"hello "), 100 + 18};
    mem->MovePointer(start.x, start.y);
    mem->Press();
    Pump();
    ASSERT_TRUE(edit);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Sel(edit), (std::pair<int, int>{6, 6}));

    mem->MovePointer(start.x + TextWidth(L"wor"), start.y);
    Pump();
    // The real button is still down from Press(), so the move extends from the posted press: 6
    // plus the three characters of "wor".
    EXPECT_EQ(Sel(edit), (std::pair<int, int>{6, 9}));
    mem->Release();
    Pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Sel(edit), (std::pair<int, int>{6, 9}));

    // Press and release posted without a held button leave just a caret.
    PostMessageW(edit, WM_LBUTTONDOWN, 0, MAKELPARAM(0, 0));
    PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    Pump();
    // The real button is up by now, so this move must not drag a selection out of the posted
    // press.
    mem->MovePointer(start.x + 50, start.y);
    Pump();
    EXPECT_EQ(Sel(edit), (std::pair<int, int>{0, 0}));
}

TEST_F(EditTest, ColoursComeFromTheParentAndTheCaretShows) {
    // Red ground and blue text cannot be confused, so single pixels tell background, glyphs and
    // caret apart.
    state().colorBrush = CreateSolidBrush(RGB(0xC8, 0, 0));
    state().colorText = RGB(0, 0, 0xFF);
    HWND edit = MakeEdit(ES_AUTOHSCROLL, 10, 10, 200, 16);
    Pump();
    POINT o = Screen(edit, 0, 0);
    EXPECT_EQ(Px(o.x + 100, o.y + 8), kRed);
    ASSERT_FALSE(state().colorQueries.empty());
    EXPECT_EQ(state().colorQueries.back(), static_cast<UINT>(WM_CTLCOLOREDIT));
    EXPECT_EQ(CaretX(edit, kBlue), -1);  // no focus, no caret

    SetFocus(edit);
    Pump();
    EXPECT_EQ(CaretX(edit, kBlue), 1);
    TypeText(L"ab");
    EXPECT_NEAR(CaretX(edit, kBlue), 1 + TextWidth(L"ab"), 1);
    bool blueText = false;  // the text itself in the parent's colour
    // Stops short of the column where the caret is due, since the caret is blue too and would pass
    // for text.
    for (int x = 1; x < 1 + TextWidth(L"ab"); ++x)
        for (int y = 2; y < 14; ++y) blueText |= Px(o.x + x, o.y + y) == kBlue;
    EXPECT_TRUE(blueText);

    SetFocus(host);
    Pump();
    EXPECT_EQ(CaretX(edit, kBlue), -1);

    // Disabled: the static colour query; without an answer the standard
    // disabled colours.
    EnableWindow(edit, FALSE);
    Pump();
    EXPECT_EQ(state().colorQueries.back(), static_cast<UINT>(WM_CTLCOLORSTATIC));
    // The host hands this brush out on every colour query, so the pointer is cleared before the
    // next paint can ask for it.
    DeleteObject(state().colorBrush);
    state().colorBrush = nullptr;
    InvalidateRect(edit, nullptr, FALSE);
    Pump();
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // GetSysColor gives a COLORREF with blue in the high byte; the parts are put back together in
    // the order Px() uses.
    EXPECT_EQ(Px(o.x + 100, o.y + 8),
              (uint32_t(GetRValue(face)) << 16) | (uint32_t(GetGValue(face)) << 8) | GetBValue(face));
}

TEST_F(EditTest, DisabledEditTakesNoInput) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, 10, 10, 200, 16, 25, L"abc");
    EnableWindow(edit, FALSE);
    Pump();
    POINT p = Screen(edit, 5, 8);
    mem->Click(p.x, p.y);
    // Posted messages go straight to the edit's queue, whatever the window system does with real
    // input to a disabled window, so the edit has to turn them down itself.
    PostMessageW(edit, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 8));
    PostMessageW(edit, WM_CHAR, 'x', 0);
    Pump();
    EXPECT_NE(GetFocus(), edit);
    EXPECT_EQ(Text(edit), L"abc");
    // Code may still change it.
    SetWindowTextW(edit, L"def");
    EXPECT_EQ(Text(edit), L"def");
}

TEST_F(EditTest, AutoScrollKeepsTheCaretVisibleAndWithoutItTypingStopsAtTheEdge) {
    state().colorBrush = CreateSolidBrush(RGB(0xC8, 0, 0));
    state().colorText = RGB(0, 0, 0xFF);
    const std::wstring longText(12, L'm');
    HWND scrolling = MakeEdit(ES_AUTOHSCROLL, 10, 10, 60, 16, 25);
    SetFocus(scrolling);
    TypeText(longText);
    EXPECT_EQ(Text(scrolling), longText);
    int caret = CaretX(scrolling, kBlue);
    // The edit is 60 pixels wide, so the caret has to sit in columns 57 to 59, right at the edge
    // but still inside.
    EXPECT_GE(caret, 60 - 3);
    EXPECT_LE(caret, 60 - 1);
    Key(VK_HOME);
    EXPECT_EQ(CaretX(scrolling, kBlue), 1);
    // Home has scrolled the view back to the start. Setting the caret to the end is followed by
    // EM_SCROLLCARET, the message that asks for it to be brought into view.
    SendMessageW(scrolling, EM_SETSEL, 12, 12);
    SendMessageW(scrolling, EM_SCROLLCARET, 0, 0);
    Pump();
    EXPECT_GE(CaretX(scrolling, kBlue), 60 - 3);

    HWND fixed = MakeEdit(0, 10, 40, 60, 16, 26);
    SetFocus(fixed);
    TypeText(longText);
    std::wstring kept = Text(fixed);
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), longText.size());
    // The text starts at column 1, so a width of 58 puts the caret at 59, the last column of the
    // edit.
    EXPECT_LE(TextWidth(kept), 60 - 2);
}

TEST_F(EditTest, FontCursorAndDefaultColours) {
    state().colorBrush = CreateSolidBrush(RGB(0xC8, 0, 0));
    state().colorText = RGB(0, 0, 0xFF);
    HWND edit = MakeEdit(ES_AUTOHSCROLL, 10, 10, 200, 24);
    SetFocus(edit);
    Pump();
    // Counts blue pixels downwards from the top of column 1, where the caret stands while the text
    // is empty. It holds only before text is set, and the bound of 24 is the edit's height.
    auto caretRows = [&] {
        POINT o = Screen(edit, 1, 0);
        int n = 0;
        while (n < 24 && Px(o.x, o.y + n) == kBlue) ++n;
        return n;
    };
    EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), 0);
    EXPECT_EQ(caretRows(), 16);  // the system font's cell
    LOGFONTW lf;
    lf.lfHeight = 12;
    wcscpy(lf.lfFaceName, L"Arial");
    HFONT font = CreateFontIndirectW(&lf);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    Pump();
    EXPECT_EQ(SendMessageW(edit, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    EXPECT_EQ(caretRows(), 12);
    SetWindowTextW(edit, L"wide");
    SendMessageW(edit, EM_SETSEL, 4, 4);
    Pump();
    // Measured with the new font; the system font's widths would put the caret elsewhere.
    EXPECT_NEAR(CaretX(edit, kBlue), 1 + TextWidth(L"wide", font), 1);

    POINT p = Screen(edit, 50, 5);
    mem->MovePointer(p.x, p.y);
    Pump();
    EXPECT_EQ(mem->cursorShape(), ktwin::CursorShape::IBeam);

    // A parent that does not answer the colour query: window colours.
    DeleteObject(state().colorBrush);
    state().colorBrush = nullptr;
    InvalidateRect(edit, nullptr, FALSE);
    Pump();
    // To the right of the short word and below its 12-pixel line, so only background is read.
    POINT o = Screen(edit, 150, 20);
    EXPECT_EQ(Px(o.x, o.y), 0xFFFFFFu);
    // The edit still uses the font, so it goes before the font is deleted.
    DestroyWindow(edit);
    DeleteObject(font);
}

TEST_F(EditTest, AcceleratorTableSendsItsCommand) {
    std::vector<WPARAM> commands;
    state().onMessage = [&](HWND, UINT msg, WPARAM w, LPARAM l) {
        // Commands from an accelerator have no control window, so l is 0; a control's notification
        // carries its handle there.
        if (msg == WM_COMMAND && l == 0) commands.push_back(w);
        return false;
    };
    ACCEL entry;
    entry.fVirt = FVIRTKEY | FCONTROL;
    entry.key = 'A';
    entry.cmd = 103;
    HACCEL table = CreateAcceleratorTableW(&entry, 1);
    ASSERT_TRUE(table);
    MSG m;
    m.hwnd = host;
    m.message = WM_KEYDOWN;
    m.wParam = 'A';
    // The message says nothing of Ctrl: the table is matched against the keyboard state, which
    // KeyDown and Pump change below.
    EXPECT_EQ(TranslateAcceleratorW(host, table, &m), 0);  // no Ctrl
    mem->KeyDown(VK_CONTROL);
    Pump();
    EXPECT_EQ(TranslateAcceleratorW(host, table, &m), 1);
    m.wParam = 'B';
    EXPECT_EQ(TranslateAcceleratorW(host, table, &m), 0);
    mem->KeyUp(VK_CONTROL);
    Pump();
    // Exactly one command from the three tries. The 1 in the high word marks it as coming from an
    // accelerator.
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(103, 1)}));
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    EXPECT_FALSE(DestroyAcceleratorTable(table));
}
