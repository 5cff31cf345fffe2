// The effect and picture-in-picture dialogs on the in-memory backend, with
// the engine's test devices: what the controls show, what the dialogs keep
// and write, and the picture-in-picture list's rules. The settings files
// live in this test's own program folder.

#include "KtAudioEffectDlg.h"
#include "KtCheck.h"
#include "KtComboBox.h"
#include "KtEdit.h"
#include "KtListCtrl.h"
#include "KtPIPDlg.h"
#include "KtPipFile.h"
#include "KtSlider.h"
#include "KtTableButton.h"
#include "KtVideoEffectDlg.h"
#include "OrvaloDlg.h"
#include "TestPatternCamera.h"
#include "VFVideoCaptureX.h"
#include "Watchdog.h"
#include "backend/MemoryBackend.h"
#include "gdiplus/GdiPlus.h"
#include "mfc/DialogTemplate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>


// Failures show the text, not the address.
inline void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToAnsi() << '"'; }

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so a comparison
// against expected contents still fails cleanly.
std::string Slurp(const CString& path) {
    std::ifstream in(path.ToAnsi(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Decodes a settings file as little-endian 32-bit values, whatever the byte order of the host. The
// bytes E8 03 00 00 become 1000. One to three bytes left over at the end are dropped by the
// division, so a test that cares about the exact length has to look at the bytes.
std::vector<int32_t> Values(const CString& path) {
    const std::string bytes = Slurp(path);
    std::vector<int32_t> v(bytes.size() / 4);
    for (size_t i = 0; i < v.size(); ++i) {
        uint32_t u = 0;
        // The cast to unsigned char stops a byte of 0x80 or more from being sign-extended and
        // setting the higher bits of the value.
        for (int k = 0; k < 4; ++k) u |= uint32_t(static_cast<unsigned char>(bytes[i * 4 + k])) << (8 * k);
        v[i] = static_cast<int32_t>(u);
    }
    return v;
}

bool Exists(const CString& path) { return std::ifstream(path.ToAnsi()).good(); }

// Gives each test an empty settings folder, a host window and a capture object. The helpers drive
// a dialog by messages: set a control's state first, then send the message that makes the dialog
// read it, then drain the queue before checking anything.
class EffectDialogs : public ::testing::Test {
protected:
    // Google Test runs this once, before the first fixture object is built, so the environment is
    // already set when the first capture member is constructed.
    static void SetUpTestSuite() {
        setenv("ORVALO_TEST_DEVICES", "1", 1);
        setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);  // no sound needed for these
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput in;
        Gdiplus::GdiplusStartup(&token, &in, nullptr);
    }
    void SetUp() override {
        // The backend is chosen before the first window is created; the pointer is kept for tests
        // that need real mouse clicks.
        mem = &ktwin::UseMemoryBackend();
        mem->SetIdleAdvance(true);
        // Files left by an earlier run would replace the defaults that the first opening of a
        // dialog is expected to show.
        RemoveFiles();
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"host", WS_POPUP | WS_VISIBLE, 0, 0, 606, 500, nullptr, nullptr));
        // The volume and the last page live outside the dialogs and survive them. Both are reset
        // here because a test may leave, for example, volume 700 and the bass page behind, and the
        // next one would open on them.
        g_nRecordVolume = 800;
        CKtAudioEffectDlg::SetLastPage(0);
    }
    // Capture stops first and the queue is drained while the host window still exists, so messages
    // posted by the stop are handled before their possible target is destroyed. The files go last,
    // after everything that could write them.
    void TearDown() override {
        capture.StopCapture();
        Pump();
        host.DestroyWindow();
        RemoveFiles();
    }
    // The result of each removal is ignored, since a file that was never written is the normal
    // case.
    static void RemoveFiles() {
        for (const CString& p : {CKtAudioEffectFile::Path(), CKtVideoEffectFile::Path(), CKtPipFile::Path()})
            std::remove(p.ToAnsi().c_str());
    }
    // Handling one message may post another, so this repeats until a pass finds nothing to do.
    static void Pump() {
        while (ktwin::PumpPendingMessages() > 0) {
        }
    }
    // Opens `dlg` modeless and lets its initialisation finish.
    template <class Dlg>
    void Open(Dlg& dlg) {
        // A failed assertion here leaves only this helper; the calling test carries on with its
        // next line.
        ASSERT_TRUE(dlg.Create(IDD_KTDIALOG, &host));
        dlg.ShowWindow(SW_SHOW);
        Pump();
    }
    // Sends the command without touching the control itself. For a check box the caller therefore
    // calls SetCheck first, and the handler finds the new state when the command arrives.
    static void Command(CWnd& dlg, int id) {
        dlg.SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
        Pump();
    }
    // Moves a slider as a drag does and tells the dialog.
    static void Slide(CWnd& dlg, CKtSlider* slider, double pos) {
        // SetPos moves the control and the message tells the dialog which slider moved, by its
        // pointer. The null check matters because the result of Find is passed in directly.
        ASSERT_NE(slider, nullptr);
        slider->SetPos(pos, FALSE);
        dlg.SendMessage(UM_SLIDERCHANGED, reinterpret_cast<WPARAM>(slider), 1);
        Pump();
    }
    // A control that was not found reads as empty text, so a missing label shows up as a failed
    // comparison and not as a crash.
    static CString Text(CKtButton* c) {
        CString t;
        if (c) c->GetText(t);
        return t;
    }
    template <class T = CKtButton>
    static T* Find(CKtDialogBase& dlg, int id, UINT kind) {
        return static_cast<T*>(dlg.GetUIManager()->FindControl(id, kind));
    }

    // Set by SetUp and not owned by the fixture.
    ktwin::MemoryBackend* mem = nullptr;
    CWnd host;
    CVFVideoCaptureX capture;
    testsupport::Watchdog dog{60, "effect dialog test"};
};

// The audio dialog exposes its protected handlers' effects only through
// messages; OK and Cancel are sent as the buttons send them.
using A = CKtAudioEffectDlg;

// With no file present the dialog has to fall back on its defaults, and with the last page set to
// 0 it has to open on "Amplify". OK without a single change must still write a complete record of
// 31 values.
TEST_F(EffectDialogs, AudioFirstOpenShowsAmplifyAndOkWritesTheDefaults) {
    A dlg(&capture, &host);
    Open(dlg);
    auto* tab = Find<CKtTableButton>(dlg, A::IDC_TAB_AMPLIFY, CTRLKIND_TABLEBUTTON);
    auto* slider = Find<CKtSlider>(dlg, A::IDC_AMPLIFY, CTRLKIND_SLIDER);
    ASSERT_TRUE(tab && slider);
    EXPECT_EQ(1, tab->GetCheck());
    EXPECT_EQ(0, Find<CKtCheck>(dlg, A::IDC_ENABLE, CTRLKIND_CHECK)->GetCheck());
    EXPECT_TRUE(slider->IsVisible());
    EXPECT_FALSE(slider->IsEnabled()) << "a switched-off effect shows its controls greyed";
    EXPECT_DOUBLE_EQ(100, slider->GetPos());
    EXPECT_EQ(CString(L"100%"), Text(Find(dlg, A::IDC_AMPLIFY_VALUE, CTRLKIND_STATIC)));
    // The pitch slider belongs to another page; it exists from the start but stays hidden until
    // its tab is chosen.
    EXPECT_FALSE(Find(dlg, A::IDC_PITCH, CTRLKIND_SLIDER)->IsVisible());
    Command(dlg, IDOK);
    EXPECT_EQ((std::vector<int32_t>{0, 100, 0, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 0, 0, 1000,
                                    10, 10, 0, 0, 0, 0, 0, 1, 0, 500, 0, 0, 0, 1000, 8}),
              Values(CKtAudioEffectFile::Path()));
}

// Walks through one or more sliders of each listed page and checks three things after each move:
// the slider is visible on its page, the label shows the value, and the value lands in the right
// field of the record.
TEST_F(EffectDialogs, AudioSlidersStoreAndLabelTheirValues) {
    A dlg(&capture, &host);
    Open(dlg);
    // `field` counts 32-bit values from the start of the record, so band 4 is at 7 because the ten
    // bands begin at 3. Two rows show more than a plain copy: 250.7 is cut to 250, and pitch 1250
    // is labelled "250", its distance from the neutral 1000.
    const struct {
        int page, slider;
        double pos;
        int label;
        const wchar_t* text;
        size_t field;  // index of the value in the record
    } cases[] = {
        {A::PageAmplify, A::IDC_AMPLIFY, 250.7, A::IDC_AMPLIFY_VALUE, L"250%", 1},
        {A::PageEqualizer, A::IDC_BAND_FIRST + 4, 150, 0, nullptr, 7},
        {A::PageDynamic, A::IDC_DYN_MAX, 1500, A::IDC_DYN_MAX_VALUE, L"1500", 15},
        {A::PageDynamic, A::IDC_DYN_ATTACK, 70, A::IDC_DYN_ATTACK_VALUE, L"70", 16},
        {A::PageDynamic, A::IDC_DYN_RELEASE, 300, A::IDC_DYN_RELEASE_VALUE, L"300", 17},
        {A::PageEcho, A::IDC_ECHO_DELAY, 1200, A::IDC_ECHO_DELAY_VALUE, L"1200", 19},
        {A::PageEcho, A::IDC_ECHO_GAIN, 4000, A::IDC_ECHO_GAIN_VALUE, L"4000", 20},
        {A::PageSound3D, A::IDC_SOUND3D, 900, A::IDC_SOUND3D_VALUE, L"900", 25},
        {A::PageBass, A::IDC_BASS, 2500, A::IDC_BASS_VALUE, L"2500", 27},
        {A::PagePitch, A::IDC_PITCH, 1250, A::IDC_PITCH_VALUE, L"250", 29},
        {A::PagePitch, A::IDC_PITCH_QUALITY, 20, A::IDC_PITCH_QUALITY_VALUE, L"20", 30},
    };
    for (const auto& c : cases) {
        // The tab ids follow each other in page order, so the page number is the offset from the
        // first tab.
        Command(dlg, A::IDC_TAB_AMPLIFY + c.page);
        auto* slider = Find<CKtSlider>(dlg, c.slider, CTRLKIND_SLIDER);
        EXPECT_TRUE(slider->IsVisible()) << c.slider;
        Slide(dlg, slider, c.pos);
        // The equalizer band has no label in the table and is checked by its stored value only.
        if (c.text) {
            EXPECT_EQ(CString(c.text), Text(Find(dlg, c.label, CTRLKIND_STATIC))) << c.slider;
        }
        const tagKtAudioEffect rec = dlg.GetRecord();
        // Reading the record as an array relies on it holding nothing but 32-bit fields without
        // padding. The cast of the position repeats the truncation expected of the dialog.
        EXPECT_EQ(static_cast<int32_t>(c.pos), reinterpret_cast<const int32_t*>(&rec)[c.field]) << c.slider;
    }
    // The recording volume is taken at OK; the file carries the changes.
    Slide(dlg, Find<CKtSlider>(dlg, A::IDC_VOLUME, CTRLKIND_SLIDER), 950);
    Command(dlg, IDOK);
    EXPECT_EQ(950, g_nRecordVolume);
    // The last row of the table selected the pitch page, and closing the dialog keeps that choice
    // for the next opening.
    EXPECT_EQ(A::PagePitch, A::GetLastPage());
    const std::vector<int32_t> file = Values(CKtAudioEffectFile::Path());
    // Stops the test before the indexing below if the file is too short.
    ASSERT_EQ(31u, file.size());
    EXPECT_EQ(1250, file[29]);
    EXPECT_EQ(250, file[1]);
}

TEST_F(EffectDialogs, AudioEchoCountEnableResetAndPresets) {
    A dlg(&capture, &host);
    Open(dlg);
    Command(dlg, A::IDC_TAB_AMPLIFY + A::PageEcho);
    auto* count = Find<CKtEdit>(dlg, A::IDC_ECHO_COUNT, CTRLKIND_EDIT);
    // An empty text and "0" both store 1, the smallest count. As 4 is stored first, the 1 after
    // the empty text has to come from the dialog and cannot be the untouched default.
    for (const auto& [typed, stored] : std::vector<std::pair<const wchar_t*, int>>{{L"4", 4}, {L"", 1}, {L"0", 1}}) {
        ::SetWindowTextW(count->GetEditWnd(), typed);
        Pump();
        EXPECT_EQ(stored, dlg.GetRecord().echoCount) << CString(typed).ToAnsi();
    }

    // "Enable" switches the shown page's effect and its controls.
    auto* enable = Find<CKtCheck>(dlg, A::IDC_ENABLE, CTRLKIND_CHECK);
    // The box is set by hand because the command below only reports a click and does not flip it.
    enable->SetCheck(1, FALSE);
    Command(dlg, A::IDC_ENABLE);
    EXPECT_EQ(1, dlg.GetRecord().echoEnabled);
    EXPECT_TRUE(Find(dlg, A::IDC_ECHO_DELAY, CTRLKIND_SLIDER)->IsEnabled());
    // The switch belongs to the page on show: turning echo on leaves amplify off.
    EXPECT_EQ(0, dlg.GetRecord().amplifyEnabled);

    // Reset brings the page's values back, not its switch.
    Slide(dlg, Find<CKtSlider>(dlg, A::IDC_ECHO_DELAY, CTRLKIND_SLIDER), 800);
    Find<CKtCheck>(dlg, A::IDC_ECHO_KILL_MAIN, CTRLKIND_CHECK)->SetCheck(1, FALSE);
    Command(dlg, A::IDC_ECHO_KILL_MAIN);
    EXPECT_EQ(1, dlg.GetRecord().echoKillMain);
    // At this point delay is 800, the kill-main flag 1 and the switch 1. Only the switch may
    // survive the reset.
    Command(dlg, A::IDC_RESET);
    EXPECT_EQ(0, dlg.GetRecord().echoDelay);
    EXPECT_EQ(0, dlg.GetRecord().echoKillMain);
    EXPECT_EQ(1, dlg.GetRecord().echoCount);
    EXPECT_EQ(1, dlg.GetRecord().echoEnabled);
    EXPECT_EQ(CString(L"0"), Text(Find(dlg, A::IDC_ECHO_DELAY_VALUE, CTRLKIND_STATIC)));
    // The last text typed was "0", so a "1" here shows that the edit was refreshed too and not
    // just the record.
    EXPECT_EQ(CString(L"1"), Text(count));

    // A preset puts the engine's bands into the sliders and the record.
    Command(dlg, A::IDC_TAB_AMPLIFY + A::PageEqualizer);
    auto* presets = Find<CKtComboBox>(dlg, A::IDC_PRESET, CTRLKIND_COMBOBOX);
    // Entry 0 is where a reset returns to, so at least one more entry is needed or the loop below
    // would check nothing.
    ASSERT_GT(presets->GetCount(), 1);
    bool someBandMoved = false;
    for (int preset = 1; preset < presets->GetCount(); ++preset) {
        presets->SetCurSel(preset, FALSE);
        dlg.SendMessage(UM_COMBOSELCHANGE, reinterpret_cast<WPARAM>(presets), preset);
        EXPECT_EQ(preset, dlg.GetRecord().equalizerPreset);
        for (int band = 0; band < 10; ++band) {
            // The engine's band values lie around 0 while the record and the sliders lie around
            // 100, so an engine value of -20 would be expected as 80.
            const int expected = static_cast<int>(capture.AudioEffectEqualizerBandGet(1, band)) + 100;
            EXPECT_EQ(expected, dlg.GetRecord().equalizerBand[band]);
            EXPECT_DOUBLE_EQ(expected, Find<CKtSlider>(dlg, A::IDC_BAND_FIRST + band, CTRLKIND_SLIDER)->GetPos());
            // Without this, presets that all left the bands at 100 would pass every comparison
            // above.
            someBandMoved |= expected != 100;
        }
    }
    EXPECT_TRUE(someBandMoved);
    Command(dlg, A::IDC_RESET);
    for (int band = 0; band < 10; ++band) EXPECT_EQ(100, dlg.GetRecord().equalizerBand[band]);
    EXPECT_EQ(0, presets->GetCurSel());
}

// Cancel discards the effect values, but the recording volume and the chosen page are kept outside
// the record and survive it.
TEST_F(EffectDialogs, AudioCancelKeepsTheFileButTheVolumeAndPage) {
    {
        // The inner scope destroys this dialog before the next one opens and reads the file it
        // wrote.
        A dlg(&capture, &host);
        Open(dlg);
        Command(dlg, IDOK);  // the defaults
    }
    const std::string before = Slurp(CKtAudioEffectFile::Path());
    A dlg(&capture, &host);
    Open(dlg);
    Command(dlg, A::IDC_TAB_AMPLIFY + A::PageBass);
    Slide(dlg, Find<CKtSlider>(dlg, A::IDC_BASS, CTRLKIND_SLIDER), 5000);
    Slide(dlg, Find<CKtSlider>(dlg, A::IDC_VOLUME, CTRLKIND_SLIDER), 700);
    Command(dlg, IDCANCEL);
    EXPECT_EQ(before, Slurp(CKtAudioEffectFile::Path()));
    // The new volume holds after Cancel as well as after OK.
    EXPECT_EQ(700, g_nRecordVolume);

    A again(&capture, &host);
    Open(again);
    EXPECT_EQ(1, Find<CKtTableButton>(again, A::IDC_TAB_AMPLIFY + A::PageBass, CTRLKIND_TABLEBUTTON)->GetCheck());
    EXPECT_TRUE(Find(again, A::IDC_BASS, CTRLKIND_SLIDER)->IsVisible());
    // The bass value of 5000 was dropped with the cancelled record, so the slider shows the 0 from
    // the file while the page and the volume beside it are the new ones.
    EXPECT_DOUBLE_EQ(0, Find<CKtSlider>(again, A::IDC_BASS, CTRLKIND_SLIDER)->GetPos());
    EXPECT_DOUBLE_EQ(700, Find<CKtSlider>(again, A::IDC_VOLUME, CTRLKIND_SLIDER)->GetPos());
    Command(again, IDCANCEL);
}

using V = CKtVideoEffectDlg;

// Three openings in a row, each starting from the file the one before it left: defaults written by
// OK, changes written by OK, changes dropped by Cancel.
TEST_F(EffectDialogs, VideoRecordFollowsTheControls) {
    {
        V dlg(&capture, &host);
        Open(dlg);
        EXPECT_EQ(0, Find<CKtCheck>(dlg, V::IDC_ENABLE, CTRLKIND_CHECK)->GetCheck());
        for (int id : {V::IDC_LIGHTNESS, V::IDC_SATURATION, V::IDC_CONTRAST, V::IDC_DARKNESS})
            EXPECT_FALSE(Find(dlg, id, CTRLKIND_SLIDER)->IsEnabled()) << id;
        EXPECT_FALSE(Find(dlg, V::IDC_GREYSCALE, CTRLKIND_CHECK)->IsEnabled());
        EXPECT_DOUBLE_EQ(255, Find<CKtSlider>(dlg, V::IDC_SATURATION, CTRLKIND_SLIDER)->GetPos());
        Command(dlg, IDOK);
        EXPECT_EQ((std::vector<int32_t>{0, 0, 255, 0, 0, 0, 0}), Values(CKtVideoEffectFile::Path()));
    }
    {
        V dlg(&capture, &host);
        Open(dlg);
        // One switch governs all the controls of this dialog; there are no pages as in the audio
        // dialog.
        Find<CKtCheck>(dlg, V::IDC_ENABLE, CTRLKIND_CHECK)->SetCheck(1, FALSE);
        Command(dlg, V::IDC_ENABLE);
        EXPECT_TRUE(Find(dlg, V::IDC_CONTRAST, CTRLKIND_SLIDER)->IsEnabled());
        Find<CKtCheck>(dlg, V::IDC_GREYSCALE, CTRLKIND_CHECK)->SetCheck(1, FALSE);
        Command(dlg, V::IDC_GREYSCALE);
        Slide(dlg, Find<CKtSlider>(dlg, V::IDC_CONTRAST, CTRLKIND_SLIDER), 40.9);
        Command(dlg, IDOK);
        // Contrast is the fourth value, with 40.9 cut to 40, and greyscale the sixth.
        EXPECT_EQ((std::vector<int32_t>{1, 0, 255, 40, 0, 1, 0}), Values(CKtVideoEffectFile::Path()));
    }
    {
        // Cancel writes nothing; the next opening shows the file.
        V dlg(&capture, &host);
        Open(dlg);
        EXPECT_DOUBLE_EQ(40, Find<CKtSlider>(dlg, V::IDC_CONTRAST, CTRLKIND_SLIDER)->GetPos());
        EXPECT_EQ(1, Find<CKtCheck>(dlg, V::IDC_GREYSCALE, CTRLKIND_CHECK)->GetCheck());
        Slide(dlg, Find<CKtSlider>(dlg, V::IDC_DARKNESS, CTRLKIND_SLIDER), 99);
        Command(dlg, IDCANCEL);
        EXPECT_EQ((std::vector<int32_t>{1, 0, 255, 40, 0, 1, 0}), Values(CKtVideoEffectFile::Path()));
    }
}

using P = CKtPIPDlg;

// Left and top are 0, right and bottom are base minus insert, and centres are half of that: 640 -
// 120 = 520 and 260 across, 480 - 80 = 400 and 200 down.
TEST_F(EffectDialogs, PipAlignmentTable) {
    struct Case {
        int command;
        int x, y;
    };
    // Base 640 x 480, insert 120 x 80.
    const Case cases[] = {{P::ALIGN_LEFT_TOP, 0, 0},       {P::ALIGN_TOP_CENTER, 260, 0},
                          {P::ALIGN_RIGHT_TOP, 520, 0},    {P::ALIGN_RIGHT_CENTER, 520, 200},
                          {P::ALIGN_RIGHT_BOTTOM, 520, 400}, {P::ALIGN_BOTTOM_CENTER, 260, 400},
                          {P::ALIGN_LEFT_BOTTOM, 0, 400},  {P::ALIGN_LEFT_CENTER, 0, 200},
                          {P::ALIGN_CENTER, 260, 200}};
    for (const Case& c : cases) {
        // Starting from -1 makes sure that an expected 0 was really written by the call.
        POINT p{-1, -1};
        ASSERT_TRUE(P::AlignPosition(c.command, 640, 480, 120, 80, &p));
        EXPECT_EQ(c.x, p.x) << c.command;
        EXPECT_EQ(c.y, p.y) << c.command;
    }
    POINT p;
    // A command outside the nine alignments is refused.
    EXPECT_FALSE(P::AlignPosition(9, 640, 480, 120, 80, &p));
    // Audio mode: a 0 x 0 base gives negative places, truncated toward zero.
    ASSERT_TRUE(P::AlignPosition(P::ALIGN_CENTER, 0, 0, 121, 81, &p));
    // Half of -121 is -60.5 and half of -81 is -40.5. Rounding down, as a right shift does, would
    // give -61 and -41 instead.
    EXPECT_EQ(-60, p.x);
    EXPECT_EQ(-40, p.y);

    // In the dialog an empty Width edit aligns as 320 wide.
    P dlg(&capture, L"kk", 640, 480, &host);
    Open(dlg);
    Find(dlg, P::IDC_WIDTH, CTRLKIND_EDIT)->SetText(L"", FALSE);
    // X becomes 640 - 320 = 320. The height edit is untouched at 80, so Y is 480 - 80 = 400.
    dlg.ApplyAlignment(P::ALIGN_RIGHT_BOTTOM);
    EXPECT_EQ(CString(L"320"), Text(Find(dlg, P::IDC_X, CTRLKIND_EDIT)));
    EXPECT_EQ(CString(L"400"), Text(Find(dlg, P::IDC_Y, CTRLKIND_EDIT)));
    Command(dlg, IDCANCEL);
}

TEST_F(EffectDialogs, PipAddRefusesTheMainDeviceAndDuplicatesThenRemoveRenumbers) {
    const CString camera(kte::TestPatternCamera::kDeviceName);
    {
        // The main device is given in other letter cases than the camera's own name, so the
        // refusal below depends on a comparison that ignores case.
        P dlg(&capture, CString(L"TEST pattern CAMERA"), 640, 480, &host);
        Open(dlg);
        EXPECT_EQ(camera, Text(Find(dlg, P::IDC_DEVICE, CTRLKIND_COMBOBOX)));
        EXPECT_STREQ(L"Don't Add Main Video Capture Device!", dlg.AddRefusal(camera));
        Command(dlg, IDCANCEL);
    }
    P dlg(&capture, L"kk", 640, 480, &host);
    Open(dlg);
    // A null result means that the device may be added; otherwise the result is the message to
    // show.
    ASSERT_EQ(nullptr, dlg.AddRefusal(camera));
    dlg.AddToList();
    CKtListCtrl* list = dlg.List();
    ASSERT_EQ(1, list->GetRowCount());
    // Columns are index, device, X, Y, width, height, rate and format. The index is text, counted
    // from 1 with two digits.
    EXPECT_EQ(CString(L"01"), list->GetCellText(0, 0));
    EXPECT_EQ(camera, list->GetCellText(1, 0));
    EXPECT_EQ(CString(L"120"), list->GetCellText(4, 0));
    EXPECT_FALSE(list->GetCellText(6, 0).IsEmpty()) << "the frame rate shown";
    EXPECT_STREQ(L"The Same Video Capture Has Existed!", dlg.AddRefusal(CString(L"test PATTERN camera")));

    // Rows 01, 02, 03: removing 02 leaves 01, 02.
    for (const wchar_t* name : {L"B", L"C"}) {
        // Further rows are put straight into the list, without the checks of AddRefusal. The count
        // before AddRow is the position of the new row. No index text is given, so the "02"
        // expected later can only come from renumbering.
        const int row = list->GetRowCount();
        list->AddRow(L"", 0);
        list->SetCellText(1, row, name, FALSE);
    }
    // Selection counts from 0, so this picks the second row, device "B".
    list->SetSel(1);
    Command(dlg, P::IDC_REMOVE);
    ASSERT_EQ(2, list->GetRowCount());
    EXPECT_EQ(CString(L"01"), list->GetCellText(0, 0));
    EXPECT_EQ(CString(L"02"), list->GetCellText(0, 1));
    EXPECT_EQ(CString(L"C"), list->GetCellText(1, 1));
    Command(dlg, IDCANCEL);
}

// An edit that is still open in a cell must be taken over by OK, and saving an empty list must
// remove the file rather than write an empty document.
TEST_F(EffectDialogs, PipOkSavesAnOpenCellEditAndClearDeletesTheFile) {
    {
        P dlg(&capture, L"kk", 640, 480, &host);
        Open(dlg);
        dlg.AddToList();
        CKtListCtrl* list = dlg.List();
        ASSERT_EQ(1, list->GetRowCount());
        // Click the Width cell, type 200 and press OK with the editor open.
        RECT cell;
        ASSERT_TRUE(list->GetCellRect(4, 0, &cell));
        // The cell rectangle is relative to the dialog, while the backend's click takes screen
        // positions, so the middle of the cell is converted first.
        POINT p{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        ::ClientToScreen(dlg.GetSafeHwnd(), &p);
        mem->Click(p.x, p.y);
        Pump();
        HWND editor = list->GetEditorWnd();
        // Without an open editor the text below would go nowhere and OK would simply save the
        // original 120.
        ASSERT_NE(editor, nullptr);
        ::SetWindowTextW(editor, L"200");
        Command(dlg, IDOK);
    }
    // The file is read back by the file class itself, after the dialog has gone out of scope.
    std::vector<tagKtPipItem> items;
    ASSERT_TRUE(CKtPipFile::Read(CKtPipFile::Path(), items));
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(200, items[0].width);
    EXPECT_EQ(80, items[0].height);

    // The file comes back into the list; Clear and OK delete it.
    P dlg(&capture, L"kk", 640, 480, &host);
    Open(dlg);
    ASSERT_EQ(1, dlg.List()->GetRowCount());
    EXPECT_EQ(CString(L"200"), dlg.List()->GetCellText(4, 0));
    Command(dlg, P::IDC_CLEAR);
    EXPECT_EQ(0, dlg.List()->GetRowCount());
    Command(dlg, IDOK);
    EXPECT_FALSE(Exists(CKtPipFile::Path()));
}

}  // namespace
