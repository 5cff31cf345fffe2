// The UI manager: skin layout file, font table, registry, focus and
// keyboard routing, full repaint.

#include "SkinTestHost.h"

#include "ColorScheme.h"
#include "KtCheck.h"
#include "KtProgress.h"
#include "KtRadio.h"
#include "KtSlider.h"
#include "KtStatic.h"
#include "KtTextButton.h"

#include <gtest/gtest.h>

#include <cwchar>

using skintest::SkinHost;

namespace {

// Adds the root element without a line break, so the body starts on row 1. The tests that expect
// row numbers count from there.
std::string Skin(const std::string& body) { return "<skin>" + body + "</skin>"; }

// Puts another class in place of a kind's registered one for a test.
class ClassOverride {
public:
    // Copies the registered class before replacing it, because after the registration the old one
    // can no longer be looked up. If the kind had no class, m_saved stays as constructed and the
    // destructor registers that empty class, which makes the kind unknown again. Declare an
    // override before the host that uses it, so that the host is destroyed first.
    ClassOverride(UINT kind, const CKtUIManager::ControlClass& cls) : m_kind(kind) {
        if (const CKtUIManager::ControlClass* c = CKtUIManager::FindControlClass(kind)) m_saved = *c;
        CKtUIManager::RegisterControlClass(kind, cls);
    }
    ~ClassOverride() { CKtUIManager::RegisterControlClass(m_kind, m_saved); }
    // A copy would put the saved class back a second time, at the end of its own life and possibly
    // in the middle of a test.
    ClassOverride(const ClassOverride&) = delete;
    ClassOverride& operator=(const ClassOverride&) = delete;

private:
    UINT m_kind;
    CKtUIManager::ControlClass m_saved;
};

// A control that records the manager's calls into it.
class Probe : public CKtButton {
public:
    // Counts the calls since construction; nothing resets them, so the tests compare running
    // totals. The focus overrides pass the call on to CKtButton, which keeps IsFocused() true to
    // life, while the other overrides only count.
    int setFocus = 0, killFocus = 0, activate = 0, resized = 0, wheel = 0;
    // What OnMouseWheel returns. A test sets it to FALSE to see whether the manager hands the
    // control's answer on unchanged.
    BOOL wheelResult = TRUE;
    void SetFocus() override {
        ++setFocus;
        CKtButton::SetFocus();
    }
    void KillFocus() override {
        ++killFocus;
        CKtButton::KillFocus();
    }
    void OnActivate(UINT) override { ++activate; }
    void OnOwnerResized() override { ++resized; }
    BOOL OnMouseWheel(UINT, short, int, int) override {
        ++wheel;
        return wheelResult;
    }
};

}  // namespace

TEST(SkinuiManagerSkin, FontTableFromFile) {
    SkinHost host(200, 100, 100, 100, false);
    // Both sides of the length limit: 31 characters and their terminator fill 32 places, while 32
    // characters leave no room for the terminator.
    const std::string name31(31, 'a');
    const std::string name32(32, 'b');
    // Font 4 carries three names: a short one, the 31-character one and the 32-character one. The
    // second must replace the first and the third must change nothing. Each colour attribute has a
    // value of its own, so two attributes read into each other's fields would show.
    ASSERT_TRUE(host.manager().LoadSkinText(host.hwnd(), Skin(
        "<font size=\"9\"><name>NoId</name></font>"
        "<font id=\"4\" size=\"17\" bold=\"1\" italic=\"1\" vertical=\"1\" underline=\"1\" colornormal=\"255\""
        " colorhover=\"65280\" colordown=\"16711680\" colordisable=\"7\"><name>Serif</name><name>" + name31 +
        "</name><name>" + name32 + "</name></font>"
        "<font id=\"4\" size=\"30\"><name>Second</name></font>"
        "<font id=\"5\" size=\"x12\"><name>" + name32 + "</name></font>").c_str()));

    const tagKtFontData* none = CKtUIManager::FindFont(0);
    ASSERT_NE(none, nullptr) << "a font without id is font 0";
    EXPECT_STREQ(none->name, L"NoId");

    // Id 4 is defined twice, with sizes 17 and 30. The lookup has to stop at the first.
    const tagKtFontData* f4 = CKtUIManager::FindFont(4);
    ASSERT_NE(f4, nullptr);
    EXPECT_EQ(f4->size, 17) << "the first definition of an id wins";
    EXPECT_EQ(f4->bold, 1);
    EXPECT_EQ(f4->italic, 1);
    EXPECT_EQ(f4->vertical, 1);
    EXPECT_EQ(f4->underline, 1);
    EXPECT_EQ(f4->colornormal, 255);
    EXPECT_EQ(f4->colorhover, 65280);
    EXPECT_EQ(f4->colordown, 16711680);
    EXPECT_EQ(f4->colordisable, 7);
    EXPECT_EQ(std::wstring(f4->name), std::wstring(name31.begin(), name31.end()))
        << "the last name under 32 bytes counts; a 32-byte one is ignored";

    const tagKtFontData* f5 = CKtUIManager::FindFont(5);
    ASSERT_NE(f5, nullptr);
    EXPECT_EQ(f5->size, 0) << "a size that is not a number leaves the default";
    EXPECT_STREQ(f5->name, L"") << "only a 32-byte name: empty face";
    EXPECT_EQ(CKtUIManager::FindFont(99), nullptr);
}

TEST(SkinuiManagerSkin, FontTableLivesWhileAManagerDoes) {
    // The font table belongs to the class and not to one manager, so the counts below hold only if
    // no manager from an earlier test is still alive.
    ASSERT_EQ(CKtUIManager::GetManagerCount(), 0);
    {
        SkinHost first;
        const int fonts = CKtUIManager::GetFontCount();
        EXPECT_EQ(fonts, 4);
        {
            SkinHost second;  // loads the same fonts again
            // A second load appends its four fonts without merging equal ids, so the count goes
            // from 4 to 8. Lookups still work because the first match is taken.
            EXPECT_EQ(CKtUIManager::GetFontCount(), 8);
            EXPECT_EQ(CKtUIManager::FindFont(6)->size, 13);
        }
        EXPECT_EQ(CKtUIManager::GetFontCount(), 8) << "closing one window keeps the table";
        EXPECT_NE(CKtUIManager::FindFont(2), nullptr);
    }
    // Both hosts are gone here. The table is emptied with the last manager and not with the one
    // that loaded the fonts, so a window must not count on its fonts once no manager is left.
    EXPECT_EQ(CKtUIManager::GetFontCount(), 0) << "the last manager empties it";
    EXPECT_EQ(CKtUIManager::FindFont(1), nullptr);
}

TEST(SkinuiManagerSkin, ControlElementsCreateRegisteredControls) {
    SkinHost host;
    // Nine elements that give eight controls. Id 7 is used by a button and a check box, which is
    // allowed because a lookup takes the kind as well. The last button has an id that is not a
    // number and therefore gets id 0.
    ASSERT_TRUE(host.manager().LoadSkinText(host.hwnd(), Skin(
        "<unknown id=\"1\"/>"
        "<button x=\"5\" y=\"6\" width=\"20\" height=\"21\" id=\"7\" state=\"2\" fontid=\"3\">"
        "<tooltip>one\\r\\ntwo</tooltip><text>Go</text></button>"
        "<check x=\"1\" y=\"2\" width=\"80\" height=\"20\" id=\"7\"><text>Box</text></check>"
        "<radio id=\"8\"/>"
        "<static x=\"3\" y=\"4\" width=\"50\" height=\"16\" id=\"9\" fontid=\"6\" state=\"1\"><text>Label</text>"
        "<tooltip>ignored</tooltip></static>"
        "<progress id=\"10\" minpos=\"10\" maxpos=\"20\" curpos=\"15.5\"/>"
        "<progress id=\"11\" minpos=\"5\" maxpos=\"5\" curpos=\"500\"/>"
        "<slider id=\"12\" fontid=\"6\"/>"
        "<button id=\"x13\" x=\"2.9\"/>").c_str()));

    // Document order; the unknown element made nothing.
    const std::vector<std::pair<int, UINT>> expected = {
        {7, CTRLKIND_BUTTON}, {7, CTRLKIND_CHECK}, {8, CTRLKIND_RADIO},  {9, CTRLKIND_STATIC},
        {10, CTRLKIND_PROGRESS}, {11, CTRLKIND_PROGRESS}, {12, CTRLKIND_SLIDER}, {0, CTRLKIND_BUTTON}};
    // Must hold before the loop, which asks for every index up to the expected count and uses the
    // entry without a null check.
    ASSERT_EQ(host.manager().GetControlCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const tagKtUIControlData* e = host.manager().GetControlAt(static_cast<int>(i));
        EXPECT_EQ(e->id, expected[i].first) << i;
        EXPECT_EQ(e->kind, expected[i].second) << i;
        EXPECT_EQ(e->control->GetKind(), expected[i].second) << i;
        EXPECT_EQ(e->control->GetOwner(), host.hwnd()) << i;
        EXPECT_EQ(e->control->GetManager(), &host.manager()) << i;
    }

    CKtButton* button = host.manager().FindControl(7, CTRLKIND_BUTTON);
    // Left, top, width and height from the file become edges: 5 + 20 = 25 on the right and 6 + 21
    // = 27 at the bottom.
    RECT r;
    button->GetRect(&r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 25);
    EXPECT_EQ(r.bottom, 27);
    EXPECT_EQ(button->GetStateCount(), 2);
    EXPECT_EQ(button->GetFontId(), 3);
    // The doubled backslashes in the C++ literal put the four characters \r\n into the layout
    // text. The reader turns them into a real carriage return and line feed.
    EXPECT_EQ(button->GetTooltip(), CString(L"one\r\ntwo"));
    CString text;
    button->GetText(text);
    EXPECT_EQ(text, CString(L"Go"));

    CKtButton* check = host.manager().FindControl(7, CTRLKIND_CHECK);
    EXPECT_EQ(check->GetFontId(), 0) << "no default font id for controls from the file";
    EXPECT_EQ(check->GetStateCount(), 4);

    CKtButton* label = host.manager().FindControl(9, CTRLKIND_STATIC);
    EXPECT_EQ(label->GetFontId(), 6);
    EXPECT_EQ(label->GetStateCount(), 4) << "a static reads no \"state\"";
    EXPECT_TRUE(label->GetTooltip().IsEmpty()) << "a static reads no tooltip";

    // FindControl gives the common base pointer. The cast rests on the kind asked for, since the
    // class registered for that kind decides what was created.
    auto* progress = static_cast<CKtProgress*>(host.manager().FindControl(10, CTRLKIND_PROGRESS));
    EXPECT_DOUBLE_EQ(progress->GetMin(), 10);
    EXPECT_DOUBLE_EQ(progress->GetMax(), 20);
    EXPECT_DOUBLE_EQ(progress->GetPos(), 15.5);
    // The file asks for the range 5 to 5, which is refused, so the range stays 0 to 100. The
    // position 500 is then cut to the upper end, 100.
    auto* flat = static_cast<CKtProgress*>(host.manager().FindControl(11, CTRLKIND_PROGRESS));
    EXPECT_DOUBLE_EQ(flat->GetMin(), 0) << "an empty range is not taken";
    EXPECT_DOUBLE_EQ(flat->GetMax(), 100);
    EXPECT_DOUBLE_EQ(flat->GetPos(), 100) << "the position stays inside the range";

    EXPECT_EQ(host.manager().FindControl(12, CTRLKIND_SLIDER)->GetFontId(), 0) << "a slider reads no \"fontid\"";
    // Fetched by index, the eighth and last entry, since its id "x13" was not read as a number.
    // Its x of "2.9" loses the fraction and gives 2.
    CKtButton* odd = host.manager().GetControlAt(7)->control;
    odd->GetRect(&r);
    EXPECT_EQ(r.left, 2) << "decimal integers: the integer part";
}

namespace {
// The hooks below are lambdas without captures, so they report to the test through these
// variables.
int g_readSkin = 0, g_hosted = 0, g_focusLost = 0;
int g_listHeight = -1;
class FakeCombo : public CKtButton {};
}  // namespace

TEST(SkinuiManagerSkin, RegisteredClassesReadTheirOwnAttributes) {
    // How the composite controls plug in: the edit field and the combo box
    // are created from the file and finish themselves through their hooks.
    // Stand-ins replace the real classes for this test; a kind without
    // class is made unknown.
    ClassOverride noList(CTRLKIND_VLISTBOX, CKtUIManager::ControlClass());
    // A class is a set of hooks. This one fills create, readSkin, createHosted and focusLost; the
    // edit class further down leaves out readSkin and focusLost, so the manager has to cope with
    // hooks that are not set.
    CKtUIManager::ControlClass combo;
    combo.create = []() -> CKtButton* { return new FakeCombo(); };
    // Runs after the manager has applied the common attributes: the rectangle already has the
    // file's size, and the height set here is the one that stays.
    combo.readSkin = [](CKtButton* c, const CKtUIManager::SkinElement& e) {
        ++g_readSkin;
        int h = 0;
        EXPECT_STREQ(e.Name(), "combobox");
        // The height in the file covers the closed field and its list together. The field keeps 22
        // and the rest goes to the list: 222 - 22 = 200.
        if (e.GetInt("height", &h)) {
            RECT r;
            c->GetRect(&r);
            c->Move(r.left, r.top, r.right - r.left, 22, FALSE);
            g_listHeight = h - 22;
        }
    };
    combo.createHosted = [](CKtButton*) { ++g_hosted; };
    combo.focusLost = [](CKtButton*) { ++g_focusLost; };
    ClassOverride comboOverride(CTRLKIND_COMBOBOX, combo);
    CKtUIManager::ControlClass edit;
    edit.create = []() -> CKtButton* { return new CKtButton(); };
    edit.createHosted = [](CKtButton*) { ++g_hosted; };
    ClassOverride editOverride(CTRLKIND_EDIT, edit);

    SkinHost host;
    host.manager().LoadSkinText(host.hwnd(), Skin("<combobox id=\"3\" width=\"80\" height=\"222\"/>"
                                                  "<sedit id=\"4\" number=\"1\"/><vlistbox id=\"5\"/>").c_str());
    // Only the combo box class has a readSkin hook, so the edit field adds nothing to this count.
    EXPECT_EQ(g_readSkin, 1);
    EXPECT_EQ(g_listHeight, 200);
    EXPECT_EQ(g_hosted, 2) << "both the combo box and the edit field create their edit window";
    EXPECT_EQ(host.manager().GetControlCount(), 2) << "a kind without class is skipped";
    RECT r;
    host.manager().FindControl(3, CTRLKIND_COMBOBOX)->GetRect(&r);
    EXPECT_EQ(r.bottom - r.top, 22);

    // AddControl of an edit field creates its window too.
    auto* added = new CKtButton();
    // Goes through the same createHosted hook as an element from the file, which takes the count
    // from 2 to 3.
    host.manager().AddControl(6, added, CTRLKIND_EDIT);
    EXPECT_EQ(g_hosted, 3);

    // Moving the focus off a combo box closes its drop-down.
    CKtButton* comboControl = host.manager().FindControl(3, CTRLKIND_COMBOBOX);
    host.manager().SetFocusControl(comboControl, CTRLKIND_COMBOBOX);
    // The hook belongs to the control that loses the focus. Giving the combo box the focus does
    // not call it; only this second call does, so the count ends at 1.
    host.manager().SetFocusControl(added, CTRLKIND_EDIT);
    EXPECT_EQ(g_focusLost, 1);

}

TEST(SkinuiManagerSkin, BadInputKeepsDefaults) {
    SkinHost host(200, 100, 100, 100, false);
    // From empty text to well-formed elements with empty children. Only the last entry leaves
    // something behind: one font with id 1 and one button.
    const char* const cases[] = {"", "<skin>", "not xml at all", "<a><b></a>", "<?xml version=\"1.0\"?>",
                                 "<skin/>", "<skin><font id=\"1\"><name/></font><button><background/></button></skin>"};
    // A layout that cannot be parsed is no failure for the caller, since loading still returns
    // TRUE. All cases go into the same host, so the counts below are totals over the whole list.
    for (const char* text : cases) EXPECT_TRUE(host.manager().LoadSkinText(host.hwnd(), text)) << text;
    EXPECT_TRUE(host.manager().LoadSkinFile(host.hwnd(), "/nonexistent/skin.xml"));
    EXPECT_TRUE(host.manager().LoadSkin(host.hwnd(), L"no\\such\\file.xml"));
    EXPECT_FALSE(host.manager().HasBackground());
    // The single button of the last case. Broken text must not leave half-made controls behind.
    EXPECT_EQ(host.manager().GetControlCount(), 1);
    EXPECT_EQ(CKtUIManager::GetFontCount(), 1);

    // Not a window (a destroyed one included): FALSE and nothing read.
    CKtUIManager other;
    // Destroyed at once to get a handle that was a window and no longer is, which a plain null
    // check would let through.
    HWND gone = CreateWindowExW(0, L"KtSkinTestHost", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_FALSE(other.LoadSkinText(gone, skintest::kFontsSkin));
    EXPECT_FALSE(other.LoadSkinText(nullptr, skintest::kFontsSkin));
    // The window is checked before anything is stored, so a refused load leaves the manager
    // without an owner. The font count below stays at 1 for the same reason.
    EXPECT_EQ(other.GetOwner(), nullptr);
    EXPECT_EQ(CKtUIManager::GetFontCount(), 1);
}

TEST(SkinuiManagerSkin, ParseErrorsAndUnknownNamesAreNamedOnceOnStderr) {
    SkinHost host(200, 100, 100, 100, false);
    struct Case {
        const char* name;
        std::string text;
        // Compared as a whole, so the wording, the row numbers and the order of the messages are
        // all fixed by it.
        std::string said;  // stderr of the first load
    };
    // Skin() opens the root on row 1, so the leading line breaks put <fnt> on row 2, <font> on row
    // 3 and <button> on row 4. The order within an element is part of the expectation: a font
    // names its unknown attribute before the unknown child, a button names the child first.
    const Case cases[] = {
        {"parse error with its row", "<skin>\n<font id=\"1\">\n</skin>",
         "skin layout skin text, row 3: Error reading end tag.\n"},
        {"unknown element and attributes",
         Skin("\n<fnt id=\"1\"/>\n<font id=\"2\" sise=\"9\"><name>Arial</name><nam/></font>"
              "\n<button id=\"1\" widht=\"5\" state=\"2\"><backgroud/></button>"),
         "skin layout skin text, row 2: unknown element <fnt>\n"
         "skin layout skin text, row 3: unknown attribute \"sise\" of <font>\n"
         "skin layout skin text, row 3: unknown element <nam> in <font>\n"
         "skin layout skin text, row 4: unknown element <backgroud> in <button>\n"
         "skin layout skin text, row 4: unknown attribute \"widht\" of <button>\n"},
        // Attributes that a kind's class reads itself are known.
        {"class attributes", Skin("<progress id=\"1\" minpos=\"0\" maxpos=\"9\" curpos=\"3\" fontid=\"1\"/>"), ""},
        {"a missing file is quiet", "", ""},
    };
    // One host serves all cases, so the text of each case has to differ from the earlier ones: a
    // complaint already made is not repeated.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to start before the load. Reading the captured text also ends the capture, so the
        // second load needs one of its own.
        testing::internal::CaptureStderr();
        if (c.text.empty())
            host.manager().LoadSkinFile(host.hwnd(), "/nonexistent/skin.xml");
        else
            host.manager().LoadSkinText(host.hwnd(), c.text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        // A second window loading the same layout adds nothing.
        testing::internal::CaptureStderr();
        // The same text again, now expected to be silent. The case without text has nothing to
        // repeat and is left out.
        if (!c.text.empty()) host.manager().LoadSkinText(host.hwnd(), c.text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    // The results stay as they were: the misspelt font is skipped, the
    // font with an unknown attribute and the button are read.
    EXPECT_NE(host.manager().FindControl(1, CTRLKIND_BUTTON), nullptr);
    // Font 2 had the attribute "sise" in place of "size". The unknown attribute costs a message
    // but not the font.
    EXPECT_NE(CKtUIManager::FindFont(2), nullptr);
}

TEST(SkinuiManagerSkin, FileAndImagesRelativeToTheProgramFolder) {
    skintest::ProgramSubfolder dir;
    // One colour per picture, so that a pixel on the screen tells which file it came from.
    dir.WritePng("red.png", 8, 8, 0xFFFF0000);
    dir.WritePng("blue.png", 8, 8, 0xFF0000FF);
    dir.WritePng("strip.png", 40, 10, 0xFF00FF00);
    const std::string rel = dir.Relative();
    // The first background is written with a backslash and the second with a slash, and the
    // button's strip also uses a slash, so both separators have to lead to the file. Red on the
    // screen later shows that the second background does not replace the first.
    dir.WriteFile("skin.xml", Skin("<background>" + rel + "\\red.png</background>"
                                   "<background>" + rel + "/blue.png</background>"
                                   "<button x=\"0\" y=\"0\" width=\"10\" height=\"10\" id=\"1\">"
                                   "<background>" + rel + "/strip.png</background></button>"
                                   "<font id=\"1\" size=\"12\"><name>Arial</name></font>"));
    SkinHost host(60, 40, 100, 100, false);
    const std::wstring file(rel.begin(), rel.end());
    ASSERT_TRUE(host.manager().LoadSkin(host.hwnd(), (file + L"\\skin.xml").c_str()));
    EXPECT_NE(CKtUIManager::FindFont(1), nullptr);
    ASSERT_NE(host.manager().FindControl(1, CTRLKIND_BUTTON), nullptr);
    EXPECT_NE(host.manager().FindControl(1, CTRLKIND_BUTTON)->GetImage(), nullptr);
    // Compared as a difference, because paints may already have been counted before this point.
    const int painted = host.paintBackgroundCalls;
    host.PaintNow();
    // The point lies outside the 10 by 10 button and beyond the 8 by 8 picture's own size, so it
    // is red only if the picture was stretched.
    EXPECT_EQ(host.ScreenPixel(40, 30), 0xFFFF0000u) << "the first background, stretched over the window";
    EXPECT_EQ(host.ScreenPixel(5, 5), 0xFF00FF00u) << "the control's image strip";
    EXPECT_EQ(host.paintBackgroundCalls, painted + 1) << "the owner is asked for its layer once";
}

TEST(SkinuiManagerPaint, BackgroundFillAndUnreadableImage) {
    SkinHost host(60, 40);
    host.PaintNow();
    EXPECT_EQ(host.ScreenPixel(30, 20), 0xFF3C3C3Cu) << "no background named: clrDlgBK";

    SkinHost broken(60, 40, 300, 100);
    // Naming a picture is enough to make HasBackground() true, even if the file cannot be read.
    // That switches the colour fill off, so the window shows neither.
    broken.manager().LoadSkinText(broken.hwnd(), "<skin><background>missing.png</background></skin>");
    EXPECT_TRUE(broken.manager().HasBackground());
    broken.PaintNow();
    EXPECT_NE(broken.ScreenPixel(30, 20), 0xFF3C3C3Cu) << "an unreadable background: neither image nor fill";
}

TEST(SkinuiManagerPaint, EveryRepaintStartsFromAnEmptyPicture) {
    // An unreadable background draws nothing, so whatever an earlier paint
    // left in the picture would show through.
    SkinHost host(60, 40, 300, 100);
    host.manager().LoadSkinText(host.hwnd(), "<skin><background>missing.png</background></skin>");
    auto* c = host.Add<CKtButton>(1, CTRLKIND_BUTTON, 5, 5, 10, 10);
    // The picture is a single frame. A button starts with four states, which would make it a strip
    // of four frames.
    c->SetStateCount(1);
    auto img = skintest::SolidBitmap(4, 4, 0xFF0000FF);
    c->SetImage(img.get());
    host.PaintNow();
    // Taken from the screen instead of written as a constant: the test needs only to know that the
    // empty picture looks the same after each later paint.
    const uint32_t empty = host.ScreenPixel(40, 30);
    EXPECT_NE(empty, 0xFF3C3C3Cu) << "the fill of the paint before the skin was read";
    ASSERT_EQ(host.ScreenPixel(8, 8), 0xFF0000FFu);

    // Moved without a repaint of its own, so that the full paint below does all the work. The
    // button covered 5 to 15 and now covers 30 to 40, so (8, 8) has to become empty and (33, 8)
    // blue.
    c->Move(30, 5, 10, 10, FALSE);
    host.PaintNow();
    EXPECT_EQ(host.ScreenPixel(8, 8), empty) << "the control's old place";
    EXPECT_EQ(host.ScreenPixel(33, 8), 0xFF0000FFu);

    // The resize keeps the position and grows the window from 60 by 40 to 80 by 50. The point (70,
    // 45) exists only in the new size, where leftovers of a new picture would show.
    RECT wr;
    ::GetWindowRect(host.hwnd(), &wr);
    ::MoveWindow(host.hwnd(), wr.left, wr.top, 80, 50, FALSE);
    host.PaintNow();
    EXPECT_EQ(host.ScreenPixel(8, 8), empty) << "after a resize";
    EXPECT_EQ(host.ScreenPixel(70, 45), empty) << "the window's new area";
    EXPECT_EQ(host.ScreenPixel(33, 8), 0xFF0000FFu);
}

TEST(SkinuiManagerPaint, ControlsDrawInRegistrationOrderAfterTheOwnerLayer) {
    SkinHost host(100, 60);
    // The text button covers 10 to 50 across and 10 to 30 down. The second control lies inside it,
    // at 20 to 30 and 15 to 25. So (25, 20) belongs to both and shows the order, while (10, 10) is
    // the lower one's corner alone.
    auto* under = host.Add<CKtTextButton>(1, CTRLKIND_TEXTBUTTON, 10, 10, 40, 20);
    auto* over = host.Add<CKtButton>(2, CTRLKIND_BUTTON, 20, 15, 10, 10);
    over->SetStateCount(1);
    auto img = skintest::SolidBitmap(4, 4, 0xFF0000FF);
    over->SetImage(img.get());
    (void)under;
    const int painted = host.paintBackgroundCalls;
    host.PaintNow();
    EXPECT_EQ(host.ScreenPixel(25, 20), 0xFF0000FFu) << "later controls cover earlier ones";
    EXPECT_EQ(host.ScreenPixel(10, 10), 0xFFA0A0A0u) << "the text button's border";
    EXPECT_EQ(host.paintBackgroundCalls, painted + 1);
}

TEST(SkinuiManagerRegistry, AddControlBindsAndGivesDefaultFonts) {
    // Plain controls stand in for every kind; the edit field's window is not
    // made for them.
    ClassOverride noEdit(CTRLKIND_EDIT, CKtUIManager::ControlClass());
    SkinHost host;
    // Pairs each kind with the font id that AddControl gives it; 0 means the control is left
    // without a default. Controls read from a layout file do not get these defaults.
    const std::vector<std::pair<UINT, int>> kinds = {
        {CTRLKIND_BUTTON, 0},    {CTRLKIND_CHECK, 6},      {CTRLKIND_RADIO, 6},       {CTRLKIND_EDIT, 3},
        {CTRLKIND_PROGRESS, 1},  {CTRLKIND_VLISTBOX, 1},   {CTRLKIND_HLISTBOX, 1},    {CTRLKIND_COMBOBOX, 1},
        {CTRLKIND_MENUBUTTON, 0}, {CTRLKIND_COLORBUTTON, 1}, {CTRLKIND_SLIDER, 1},     {CTRLKIND_LINKBUTTON, 3},
        {CTRLKIND_STATIC, 6},    {CTRLKIND_LISTCTRL, 3},   {CTRLKIND_TABLEBUTTON, 0}, {CTRLKIND_TEXTBUTTON, 1}};
    for (const auto& [kind, font] : kinds) {
        auto* c = new CKtButton();
        // Adding the kind to 40 gives every control its own id. The control is handed over as a
        // plain pointer and the test does not delete it.
        host.manager().AddControl(40 + static_cast<int>(kind), c, kind);
        EXPECT_EQ(c->GetFontId(), font) << "kind " << kind;
        EXPECT_EQ(c->GetID(), 40 + static_cast<int>(kind));
        EXPECT_EQ(c->GetKind(), kind);
        EXPECT_EQ(c->GetOwner(), host.hwnd());
        EXPECT_EQ(c->GetManager(), &host.manager());
    }
    auto* list = new CKtButton();
    // Set before the registration, so that a default font given by AddControl would overwrite it
    // and be noticed.
    list->SetFontId(9);
    host.manager().AddControl(70, list, CTRLKIND_COMBOLIST);
    EXPECT_EQ(list->GetOwner(), nullptr) << "a drop-down list is registered, not bound";
    EXPECT_EQ(list->GetFontId(), 9);
    EXPECT_EQ(host.manager().FindControl(70, CTRLKIND_COMBOLIST), list);
}

TEST(SkinuiManagerRegistry, FindControlByIdentifierAndKind) {
    SkinHost host;
    // Four controls share id 5 and two of them also share the kind. Id and kind together choose
    // the control, and the order of registration decides between equals.
    auto* check = host.Add<CKtCheck>(5, CTRLKIND_CHECK, 0, 0, 10, 10);
    auto* radio = host.Add<CKtRadio>(5, CTRLKIND_RADIO, 0, 0, 10, 10);
    auto* firstStatic = host.Add<CKtStatic>(5, CTRLKIND_STATIC, 0, 0, 10, 10);
    host.Add<CKtStatic>(5, CTRLKIND_STATIC, 0, 0, 10, 10);
    EXPECT_EQ(host.manager().FindControl(5, CTRLKIND_CHECK), check);
    EXPECT_EQ(host.manager().FindControl(5, CTRLKIND_RADIO), radio);
    EXPECT_EQ(host.manager().FindControl(5, CTRLKIND_STATIC), firstStatic) << "the one registered first";
    EXPECT_EQ(host.manager().FindControl(5, CTRLKIND_SLIDER), nullptr);
    EXPECT_EQ(host.manager().FindControl(6, CTRLKIND_CHECK), nullptr);
}

TEST(SkinuiManagerFocus, TabWalksRegistrationOrderAndWraps) {
    SkinHost host;
    auto* a = host.Add<Probe>(1, CTRLKIND_BUTTON, 0, 0, 10, 10);
    auto* hidden = host.Add<Probe>(2, CTRLKIND_STATIC, 0, 0, 10, 10);
    auto* c = host.Add<Probe>(3, CTRLKIND_CHECK, 0, 0, 10, 10);
    // Both calls pass FALSE for the repaint. The control now has every reason to be passed over,
    // being hidden, disabled and static, and Tab must still stop on it.
    hidden->Show(FALSE, FALSE);
    hidden->Enable(FALSE, FALSE);

    host.Key(VK_TAB);
    EXPECT_EQ(host.manager().GetFocusControl(), a) << "no focus: the first control";
    host.Key(VK_TAB);
    EXPECT_EQ(host.manager().GetFocusControl(), hidden) << "hidden, disabled and static controls are not skipped";
    EXPECT_EQ(host.manager().GetFocusKind(), CTRLKIND_STATIC);
    host.Key(VK_TAB);
    EXPECT_EQ(host.manager().GetFocusControl(), c);
    host.Key(VK_TAB);
    EXPECT_EQ(host.manager().GetFocusControl(), a) << "after the last: the first";
    EXPECT_TRUE(a->IsFocused());
    EXPECT_FALSE(c->IsFocused());
    // Once for the first Tab and once for the wrap after the last control. The count also shows
    // that a focus change calls SetFocus once and not several times.
    EXPECT_EQ(a->setFocus, 2);
    EXPECT_EQ(c->killFocus, 1);
    EXPECT_TRUE(host.Take().empty()) << "Tab never clicks";
}

TEST(SkinuiManagerFocus, EdgeCasesOfTheFocus) {
    SkinHost host;
    // Comes before any control is added, since the case of an empty registry cannot be had later
    // in this test.
    host.Key(VK_TAB);  // empty registry: nothing happens
    EXPECT_EQ(host.manager().GetFocusControl(), nullptr);

    auto* only = host.Add<Probe>(1, CTRLKIND_BUTTON, 0, 0, 10, 10);
    host.Key(VK_TAB);
    host.Key(VK_TAB);
    EXPECT_EQ(host.manager().GetFocusControl(), only);
    EXPECT_EQ(only->setFocus, 1) << "Tab with the single control focused does nothing";

    // Setting the same focus again changes nothing; an horizontal list box
    // is remembered without SetFocus.
    host.manager().SetFocusControl(only, CTRLKIND_BUTTON);
    EXPECT_EQ(only->setFocus, 1);
    auto* hlist = host.Add<Probe>(2, CTRLKIND_HLISTBOX, 0, 0, 10, 10);
    // The old control still gets its KillFocus and the list becomes the focus control; only the
    // SetFocus call is left out for this kind.
    host.manager().SetFocusControl(hlist, CTRLKIND_HLISTBOX);
    EXPECT_EQ(hlist->setFocus, 0);
    EXPECT_EQ(only->killFocus, 1);
    EXPECT_EQ(host.manager().GetFocusControl(), hlist);

    // A focus not in the registry (same control, other kind) stops Tab.
    host.manager().SetFocusControl(only, CTRLKIND_CHECK);
    // The focus is a pair of control and kind. The registry holds this control as a button, so the
    // pair with the check kind is not found. Tab has no position to go on from and leaves the
    // focus as it is.
    host.Key(VK_TAB);
    EXPECT_EQ(host.manager().GetFocusControl(), only);
    EXPECT_EQ(host.manager().GetFocusKind(), CTRLKIND_CHECK);
}

TEST(SkinuiManagerFocus, KeysOnlyWhileTheOwnerIsActive) {
    SkinHost host;
    auto* button = host.Add<CKtTextButton>(9, CTRLKIND_TEXTBUTTON, 0, 0, 10, 10);
    host.manager().SetFocusControl(button, CTRLKIND_TEXTBUTTON);
    MSG enter;
    enter.hwnd = host.hwnd();
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    EXPECT_TRUE(host.manager().PreTranslateMessage(&enter));
    // Commands() hands over what has arrived since the last call, so this 9 is no longer there
    // when the list is checked for being empty at the end.
    EXPECT_EQ(host.Commands(), std::vector<int>{9});
    enter.message = WM_CHAR;
    EXPECT_FALSE(host.manager().PreTranslateMessage(&enter)) << "only key downs and ups";

    SkinHost other(50, 50, 600, 100);  // takes the activation
    // The refusal below proves something only if the second window really took the activation.
    ASSERT_EQ(GetActiveWindow(), other.hwnd());
    // The message is the one that was accepted before, still addressed to the first window. Only
    // the active window has changed.
    enter.message = WM_KEYDOWN;
    EXPECT_FALSE(host.manager().PreTranslateMessage(&enter));
    EXPECT_TRUE(host.Commands().empty());
}

TEST(SkinuiManagerRouting, WheelActivationAndResize) {
    SkinHost host;
    auto* slider = host.Add<Probe>(1, CTRLKIND_SLIDER, 0, 0, 10, 10);
    auto* button = host.Add<Probe>(2, CTRLKIND_BUTTON, 0, 0, 10, 10);
    auto* hlist = host.Add<Probe>(3, CTRLKIND_HLISTBOX, 0, 0, 10, 10);
    auto* vlist = host.Add<Probe>(4, CTRLKIND_VLISTBOX, 0, 0, 10, 10);

    // The wheel goes to the focus control and only for some kinds. Without a focus, or with a
    // button focused, the manager answers FALSE without calling a control.
    EXPECT_FALSE(host.manager().RelayMouseWheel(0, -120, 0, 0)) << "no focus";
    host.manager().SetFocusControl(button, CTRLKIND_BUTTON);
    EXPECT_FALSE(host.manager().RelayMouseWheel(0, -120, 0, 0)) << "buttons take no wheel";
    EXPECT_EQ(button->wheel, 0);
    host.manager().SetFocusControl(slider, CTRLKIND_SLIDER);
    EXPECT_TRUE(host.manager().RelayMouseWheel(0, -120, 0, 0));
    // The control is still asked, which is why the count reaches 2, but its refusal becomes the
    // manager's answer.
    slider->wheelResult = FALSE;
    EXPECT_FALSE(host.manager().RelayMouseWheel(0, -120, 0, 0)) << "the control's answer";
    EXPECT_EQ(slider->wheel, 2);

    // Unlike the wheel, activation does not depend on the focus: the button hears of it although
    // the slider has the focus.
    host.manager().RelayActivate(WA_INACTIVE);
    EXPECT_EQ(slider->activate, 1);
    EXPECT_EQ(button->activate, 1);
    EXPECT_EQ(hlist->activate, 0) << "horizontal list boxes are not told";

    // The background is saved while painting, so the flag has to be set before PaintNow() for
    // there to be something to drop.
    slider->SetKeepBackground(TRUE);
    host.PaintNow();
    EXPECT_TRUE(slider->HasSavedBackground());
    // Does two separate things: it drops the saved backgrounds, which no longer fit the new size,
    // and it calls OnOwnerResized on the kinds from 5 up. The horizontal list box is included here
    // although activation passes it over.
    host.manager().OnOwnerResized();
    EXPECT_FALSE(slider->HasSavedBackground()) << "saved backgrounds are dropped";
    EXPECT_EQ(button->resized, 0) << "kinds below 5 keep their layout";
    EXPECT_EQ(slider->resized, 1);
    EXPECT_EQ(vlist->resized, 1);
    EXPECT_EQ(hlist->resized, 1);
}
