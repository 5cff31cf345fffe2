// The recorder's main window on the in-memory backend with the engine's
// test devices: controls and their places, the capture mode switch, the
// lists filled by timer 1, the translators to engine values, the output
// file rules and messages, and the recording states of real audio
// recordings (start, pause, resume, stop, refusals, an engine that ends a
// recording by itself).

#include "MainWindowFixture.h"

namespace {

// Drives the recorder's main window as a user would, with clicks, commands and typed text, and
// then reads back its controls, state and files. A test calls Open first; Open(false) returns
// before timer 1 has made the engine, which is how the first state and the empty lists can be
// seen. Clicks and commands pump the message queue before they return, so their effects can be
// checked at once. Results from the engine's workers arrive in real time and are awaited with
// PumpUntil. Message boxes are answered by a BoxAnswerer that must exist before the action that
// opens them.
TEST_F(MainWindow, ControlsSitAtTheirPlacesInTheirFirstState) {
    Open(false);
    struct Want {
        int id;
        UINT kind;
        RECT rect;
        bool visible;
        bool enabled;
        // nullptr leaves the text unchecked.
        const wchar_t* text;
    };
    // Visible and enabled are separate states: the camera row is hidden but enabled in screen
    // mode, while the audio device row is shown but disabled because Record Audio is off. The
    // rectangles are left, top, right and bottom.
    const Want wants[] = {
        {D::IDC_MINIMIZE, CTRLKIND_BUTTON, {566, 6, 582, 22}, true, true, nullptr},
        {CKtDialogBase::IDC_KTCLOSE, CTRLKIND_BUTTON, {584, 7, 600, 23}, true, true, nullptr},
        {D::IDC_TAB_AUDIO, CTRLKIND_TABLEBUTTON, {290, 45, 430, 80}, true, true, L"Audio Capture"},
        {D::IDC_PIP, CTRLKIND_TEXTBUTTON, {440, 50, 596, 75}, true, true, L"Picture In Picture"},
        {D::IDC_AREA_HEIGHT, CTRLKIND_EDIT, {546, 91, 586, 113}, true, false, L"240"},
        {D::IDC_LABEL_X, CTRLKIND_STATIC, {260, 95, 280, 117}, true, false, L"X"},
        {D::IDC_MANUAL_AREA, CTRLKIND_TEXTBUTTON, {391, 125, 571, 147}, true, false, L"Manual Fetching Area"},
        {D::IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX, {109, 190, 486, 212}, true, false, nullptr},
        {D::IDC_AUDIO_LINE, CTRLKIND_COMBOBOX, {109, 222, 486, 244}, true, false, nullptr},
        {D::IDC_VIDEO_DEVICE, CTRLKIND_COMBOBOX, {109, 88, 486, 110}, false, true, nullptr},
        {D::IDC_USE_BEST, CTRLKIND_CHECK, {496, 125, 586, 147}, false, true, L"Use Best"},
        {D::IDC_AUDIO_OUTPUT_FORMAT, CTRLKIND_COMBOBOX, {109, 268, 209, 290}, false, true, nullptr},
        {D::IDC_RESIZE_WIDTH, CTRLKIND_EDIT, {219, 328, 259, 350}, true, false, L"320"},
        {D::IDC_SAMPLE_RATE, CTRLKIND_COMBOBOX, {329, 388, 486, 410}, true, true, nullptr},
        {D::IDC_PREVIEW, CTRLKIND_RADIO, {236, 463, 316, 485}, true, true, L"Preview"},
        {D::IDC_START, CTRLKIND_TEXTBUTTON, {411, 460, 466, 490}, true, true, L"Start"},
        {D::IDC_ELAPSED, CTRLKIND_STATIC, {268, 13, 338, 35}, false, true, L"00:00:00"},
        {D::IDC_IMAGE_BOX, CTRLKIND_BUTTON, {8, 458, 230, 498}, true, false, nullptr},
        {D::IDC_VOLUME, CTRLKIND_SLIDER, {258, 470, 398, 488}, false, true, nullptr},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.id);
        const RECT r = ControlRect(ui(), w.id, w.kind);
        EXPECT_EQ(r.left, w.rect.left);
        EXPECT_EQ(r.top, w.rect.top);
        EXPECT_EQ(r.right, w.rect.right);
        EXPECT_EQ(r.bottom, w.rect.bottom);
        EXPECT_EQ(Visible(w.id, w.kind), w.visible);
        EXPECT_EQ(Enabled(w.id, w.kind), w.enabled);
        if (w.text) {
            EXPECT_EQ(Text(w.id, w.kind), CString(w.text));
        }
    }
    // "Exit" shares identifier 2 with the hidden Cancel of the base; the two
    // combos of 53 share theirs.
    int exits = 0;
    // Walks all controls because a lookup by identifier and kind cannot tell two controls apart
    // that share both. The hidden one is passed over.
    for (int i = 0; i < ui()->GetControlCount(); ++i) {
        const tagKtUIControlData* d = ui()->GetControlAt(i);
        if (d->id != IDCANCEL || d->kind != CTRLKIND_TEXTBUTTON || !d->control->IsVisible()) continue;
        ++exits;
        RECT r;
        d->control->GetRect(&r);
        EXPECT_EQ(r.left, 541);
        EXPECT_EQ(r.top, 460);
        CString t;
        d->control->GetText(t);
        EXPECT_EQ(t, CString(L"Exit"));
    }
    // Without this count the loop would also pass if no Exit button were found.
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(Visible(IDOK, CTRLKIND_TEXTBUTTON));
    RECT ch, bits;
    // These two combos have one identifier between them, so the window's own accessors are used to
    // reach each.
    dlg->Channels()->GetRect(&ch);
    dlg->Bits()->GetRect(&bits);
    EXPECT_EQ(ch.left, 109);
    EXPECT_EQ(bits.left, 219);
    EXPECT_EQ(bits.top, 388);

    EXPECT_TRUE(Checked(D::IDC_TAB_SCREEN, CTRLKIND_TABLEBUTTON));
    EXPECT_TRUE(Checked(D::IDC_FULL_SCREEN, CTRLKIND_RADIO));
    EXPECT_TRUE(Checked(D::IDC_CAPTURE_CURSOR));
    EXPECT_TRUE(Checked(D::IDC_RECORD, CTRLKIND_RADIO));
    EXPECT_FALSE(Checked(D::IDC_RECORD_AUDIO));
    // The default path is built from HOME, which the fixture points at a temporary folder.
    EXPECT_EQ(Utf8(Text(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT)), home.path() + "/new.avi");
    auto* volume = static_cast<CKtSlider*>(Ctl(D::IDC_VOLUME, CTRLKIND_SLIDER));
    EXPECT_EQ(volume->GetMin(), 600.0);
    EXPECT_EQ(volume->GetMax(), 1000.0);
    // The slider starts in the middle of its range, (600 + 1000) / 2.
    EXPECT_EQ(volume->GetPos(), 800.0);
    CString title;
    dlg->GetWindowText(title);
    EXPECT_EQ(title, CString(L"Orvalo"));
}

TEST_F(MainWindow, BackgroundDrawsCaptionLineBorderAndSettingsFrame) {
    Open(false);
    // Pixels are compared only after the fade-in, when the window's colours are no longer mixed
    // with what lies behind.
    ASSERT_TRUE(WaitOpaque(*dlg)) << "the fade-in did not end";
    // A COLORREF keeps red in its lowest byte and blue in its third, while a pixel here has red
    // above green above blue with alpha on top. RGB(1, 2, 3) is 0x030201 as a COLORREF and becomes
    // 0xFF010203.
    auto rgb = [](COLORREF c) {
        return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    };
    const uint32_t edge = rgb(clrDlgEdge);
    EXPECT_EQ(Pixel(*dlg, 10, 200), edge) << "settings frame, left";
    EXPECT_EQ(Pixel(*dlg, 300, 253), edge) << "settings frame, bottom";
    EXPECT_EQ(Pixel(*dlg, 500, 79), edge) << "settings frame, top right";
    EXPECT_EQ(Pixel(*dlg, 0, 300), edge) << "border";
    // The caption line is brightest in the middle and fades out to both ends.
    auto green = [](uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); };
    // One channel is enough to measure brightness. The margin of 30 out of 255 demands a real fade
    // and not a rounding difference.
    EXPECT_GT(green(Pixel(*dlg, 303, 34)), green(Pixel(*dlg, 20, 34)) + 30);
    EXPECT_GT(green(Pixel(*dlg, 303, 34)), green(Pixel(*dlg, 585, 34)) + 30);
    // Three pixels above the bottom edge of the frame at 253, so the edge must be thin.
    EXPECT_EQ(Pixel(*dlg, 300, 250), rgb(clrDlgBK)) << "inside the frame";
}

TEST_F(MainWindow, ModeSwitchMovesAndEnablesTheAudioRows) {
    Open();
    ClickControl(D::IDC_TAB_AUDIO, CTRLKIND_TABLEBUTTON);
    EXPECT_EQ(dlg->GetCaptureMode(), D::ModeAudio);
    EXPECT_FALSE(Checked(D::IDC_TAB_SCREEN, CTRLKIND_TABLEBUTTON));
    // The audio rows move up by 60 in audio mode: 190 becomes 130 and 222 becomes 162. The label
    // sits one pixel lower than its combo.
    EXPECT_EQ(ControlRect(ui(), D::IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX).top, 130);
    EXPECT_EQ(ControlRect(ui(), D::IDC_LABEL_AUDIO_DEVICE, CTRLKIND_STATIC).top, 131);
    EXPECT_EQ(ControlRect(ui(), D::IDC_AUDIO_LINE, CTRLKIND_COMBOBOX).top, 162);
    EXPECT_EQ(ControlRect(ui(), D::IDC_AUDIO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON).top, 130);
    EXPECT_TRUE(Enabled(D::IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX)) << "enabled whatever Record Audio says";
    EXPECT_TRUE(Enabled(D::IDC_LABEL_AUDIO_LINE, CTRLKIND_STATIC));
    EXPECT_FALSE(Visible(D::IDC_RECORD_AUDIO, CTRLKIND_CHECK));
    EXPECT_FALSE(Visible(D::IDC_VIDEO_OUTPUT_FORMAT, CTRLKIND_COMBOBOX));
    EXPECT_TRUE(Visible(D::IDC_AUDIO_OUTPUT_FORMAT, CTRLKIND_COMBOBOX));
    EXPECT_FALSE(Visible(D::IDC_FRAME_RATE, CTRLKIND_COMBOBOX));
    EXPECT_FALSE(Enabled(D::IDC_PIP, CTRLKIND_TEXTBUTTON));
    EXPECT_EQ(Utf8(Text(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT)), home.path() + "/new.wav");
    // The code depends on mode and chosen item: in audio mode WAV, item 0, is 4 and WMA, item 1,
    // is 5.
    EXPECT_EQ(dlg->GetOutputFormatCode(), 4);
    // Choose also sends the selection message, which is what makes the window change the extension
    // and not just the combo's text.
    Choose(Combo(D::IDC_AUDIO_OUTPUT_FORMAT), 1);
    EXPECT_EQ(Utf8(Text(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT)), home.path() + "/new.wma");
    EXPECT_EQ(dlg->GetOutputFormatCode(), 5);

    // Back in screen mode the rows move down and follow "Record Audio".
    ClickControl(D::IDC_TAB_SCREEN, CTRLKIND_TABLEBUTTON);
    EXPECT_EQ(ControlRect(ui(), D::IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX).top, 190);
    EXPECT_EQ(ControlRect(ui(), D::IDC_AUDIO_LINE, CTRLKIND_COMBOBOX).top, 222);
    EXPECT_FALSE(Enabled(D::IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX));
    EXPECT_TRUE(Visible(D::IDC_RECORD_AUDIO, CTRLKIND_CHECK));
    EXPECT_TRUE(Enabled(D::IDC_PIP, CTRLKIND_TEXTBUTTON));
    EXPECT_EQ(Utf8(Text(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT)), home.path() + "/new.avi");
    EXPECT_EQ(Text(D::IDC_FRAME_RATE, CTRLKIND_COMBOBOX), CString(L"15"));
    // The audio rows are disabled in screen mode until this box is checked; the setting then
    // carries over into video mode below.
    ClickControl(D::IDC_RECORD_AUDIO, CTRLKIND_CHECK);
    EXPECT_TRUE(Enabled(D::IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX));
    EXPECT_TRUE(Enabled(D::IDC_LABEL_AUDIO_LINE, CTRLKIND_STATIC));

    // Video mode: the camera's rows, its frame rates, resize enabled.
    ClickControl(D::IDC_TAB_VIDEO, CTRLKIND_TABLEBUTTON);
    EXPECT_TRUE(Visible(D::IDC_VIDEO_DEVICE, CTRLKIND_COMBOBOX));
    EXPECT_FALSE(Visible(D::IDC_FULL_SCREEN, CTRLKIND_RADIO));
    EXPECT_FALSE(Visible(D::IDC_CAPTURE_CURSOR, CTRLKIND_CHECK));
    EXPECT_TRUE(Enabled(D::IDC_RESIZE, CTRLKIND_CHECK));
    EXPECT_TRUE(Enabled(D::IDC_RESIZE_HEIGHT, CTRLKIND_EDIT));
    EXPECT_TRUE(Enabled(D::IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX)) << "Record Audio is on";
    // Video mode refills the rate list and selects its first item, whereas screen mode selected
    // "15". The number of rates depends on the camera, so only a non-empty list is required.
    EXPECT_GT(Combo(D::IDC_FRAME_RATE)->GetCount(), 0);
    EXPECT_EQ(Combo(D::IDC_FRAME_RATE)->GetCurSel(), 0);

    // Custom Area enables the rectangle; Full Screen disables it again.
    ClickControl(D::IDC_TAB_SCREEN, CTRLKIND_TABLEBUTTON);
    // The two radio buttons exclude each other, and the edits, labels and manual button of the
    // rectangle follow them.
    ClickControl(D::IDC_CUSTOM_AREA, CTRLKIND_RADIO);
    EXPECT_FALSE(Checked(D::IDC_FULL_SCREEN, CTRLKIND_RADIO));
    EXPECT_TRUE(Enabled(D::IDC_AREA_X, CTRLKIND_EDIT));
    EXPECT_TRUE(Enabled(D::IDC_LABEL_HEIGHT, CTRLKIND_STATIC));
    EXPECT_TRUE(Enabled(D::IDC_MANUAL_AREA, CTRLKIND_TEXTBUTTON));
    ClickControl(D::IDC_FULL_SCREEN, CTRLKIND_RADIO);
    EXPECT_FALSE(Checked(D::IDC_CUSTOM_AREA, CTRLKIND_RADIO));
    EXPECT_FALSE(Enabled(D::IDC_AREA_WIDTH, CTRLKIND_EDIT));
    EXPECT_FALSE(Enabled(D::IDC_MANUAL_AREA, CTRLKIND_TEXTBUTTON));
}

TEST_F(MainWindow, Timer1FillsTheListsAndStartWaitsForIt) {
    Open(false);
    // Before timer 1: no engine, empty lists, and Start does nothing.
    EXPECT_FALSE(dlg->IsEngineReady());
    EXPECT_EQ(Combo(D::IDC_VIDEO_CODEC)->GetCount(), 0);
    // The command must be ignored, not kept for later: the state stays idle and the button keeps
    // its caption.
    Command(D::IDC_START);
    EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_IDLE);
    EXPECT_EQ(Text(D::IDC_START, CTRLKIND_TEXTBUTTON), CString(L"Start"));
    // Stops 10 ms short of the delay and then waits the rest, so an engine made too early fails as
    // surely as one made too late.
    Wait(D::EngineDelayMs - 10);
    EXPECT_FALSE(dlg->IsEngineReady());
    Wait(10);
    ASSERT_TRUE(dlg->IsEngineReady());

    using L = std::vector<std::wstring>;
    // The parentheses around the braced list keep its commas from splitting the macro's arguments.
    EXPECT_EQ(Items(Combo(D::IDC_FRAME_RATE)), (L{L"5", L"10", L"15", L"20", L"25", L"29", L"29.97", L"30"}));
    EXPECT_EQ(Text(D::IDC_FRAME_RATE, CTRLKIND_COMBOBOX), CString(L"15"));
    EXPECT_EQ(Items(Combo(D::IDC_VIDEO_OUTPUT_FORMAT)), (L{L"AVI"}));
    EXPECT_EQ(Items(Combo(D::IDC_AUDIO_OUTPUT_FORMAT)), (L{L"WAV", L"WMA"}));
    EXPECT_EQ(Text(D::IDC_AUDIO_OUTPUT_FORMAT, CTRLKIND_COMBOBOX), CString(L"WAV"));
    EXPECT_EQ(Items(Combo(D::IDC_VIDEO_CODEC)).front(), L"Uncompressed");
    // The first choice when the lists are filled is x264, although "Uncompressed" heads the list.
    // Choosing AVI by hand, at the end of this test, leads to a different codec.
    EXPECT_EQ(Text(D::IDC_VIDEO_CODEC, CTRLKIND_COMBOBOX), CString(L"H.264 Video (x264)"));
    EXPECT_EQ(Items(Combo(D::IDC_AUDIO_CODEC)).front(), L"Uncompressed");
    EXPECT_EQ(Text(D::IDC_AUDIO_CODEC, CTRLKIND_COMBOBOX), CString(L"PCM"));
    EXPECT_FALSE(Enabled(D::IDC_AUDIO_CODEC_SETTINGS, CTRLKIND_TEXTBUTTON)) << "no codec has a settings window";
    EXPECT_EQ(Items(dlg->Channels()), (L{L"1 Channel", L"2 Channels"}));
    EXPECT_EQ(Items(dlg->Bits()), (L{L"8 Bits", L"16 Bits"}));
    EXPECT_EQ(Combo(D::IDC_SAMPLE_RATE)->GetCount(), 9);
    EXPECT_EQ(dlg->GetChannels(), 2);
    EXPECT_EQ(dlg->GetBitsPerSample(), 16);
    EXPECT_EQ(dlg->GetSampleRate(), 48000);
    EXPECT_EQ(Text(D::IDC_VIDEO_DEVICE, CTRLKIND_COMBOBOX), CString(L"Test Pattern Camera"));
    EXPECT_EQ(Items(Combo(D::IDC_VIDEO_FORMAT)), (L{L"320x240 RGB32", L"640x480 RGB32", L"1280x720 RGB32"}));
    EXPECT_EQ(Text(D::IDC_VIDEO_FORMAT, CTRLKIND_COMBOBOX), CString(L"320x240 RGB32"));
    EXPECT_GT(Combo(D::IDC_AUDIO_DEVICE)->GetCount(), 0);
    EXPECT_EQ(Combo(D::IDC_AUDIO_DEVICE)->GetCurSel(), 0);

    // Choosing the tone microphone lists its lines, the first selected.
    const auto names = Items(Combo(D::IDC_AUDIO_DEVICE));
    const auto tone = std::find(names.begin(), names.end(), L"Test Tone Microphone");
    // Must be an ASSERT: if the name is missing, the distance computed next would be an index past
    // the end of the list.
    ASSERT_NE(tone, names.end());
    Choose(Combo(D::IDC_AUDIO_DEVICE), static_cast<int>(tone - names.begin()));
    EXPECT_EQ(Items(Combo(D::IDC_AUDIO_LINE)), (L{L"Tone", L"Beeps"}));
    EXPECT_EQ(dlg->GetAudioLine(), CString(L"Tone"));

    // "AVI" chosen again prefers the MJPEG encoder.
    Choose(Combo(D::IDC_VIDEO_OUTPUT_FORMAT), 0);
    EXPECT_EQ(Text(D::IDC_VIDEO_CODEC, CTRLKIND_COMBOBOX), CString(L"MJPEG Compressor"));
}

TEST_F(MainWindow, WithoutCamerasTheFormatListStaysEmpty) {
    // Has to come after the fixture's SetUp, which sets the variable, and before Open makes the
    // engine. The next test's SetUp sets it again.
    unsetenv("ORVALO_TEST_DEVICES");
    Open();
    EXPECT_EQ(Combo(D::IDC_VIDEO_DEVICE)->GetCount(), 0);
    EXPECT_EQ(Combo(D::IDC_VIDEO_FORMAT)->GetCount(), 0);
    EXPECT_FALSE(Enabled(D::IDC_VIDEO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON));
}

TEST_F(MainWindow, TranslatorsReadTheControls) {
    Open();
    struct Rate {
        const wchar_t* text;
        double value;
    };
    // An empty text falls back to 10 frames a second, but a text without a number gives 0. The
    // text is set directly, so it need not be an item of the list.
    for (const Rate& r : {Rate{L"", 10.0}, Rate{L"29.97", 29.97}, Rate{L"30", 30.0}, Rate{L"fast", 0.0}}) {
        SCOPED_TRACE(Utf8(r.text));
        SetText(D::IDC_FRAME_RATE, CTRLKIND_COMBOBOX, r.text);
        EXPECT_DOUBLE_EQ(dlg->GetFrameRate(), r.value);
    }

    struct Format {
        const wchar_t* text;
        long w, h;
    };
    // The height counts only when a space follows it: "640x480 RGB32" gives 640 and 480, while
    // "640x480" alone gives 640 and 0. What comes after that space is ignored.
    for (const Format& f : {Format{L"640x480 RGB32", 640, 480}, Format{L"640x480", 640, 0}, Format{L"RGB32", 0, 0},
                            Format{L"", 0, 0}, Format{L"1280x720 YUY2 30", 1280, 720}}) {
        SCOPED_TRACE(Utf8(f.text));
        const CSize s = D::ParseFormatSize(f.text);
        EXPECT_EQ(s.cx, f.w);
        EXPECT_EQ(s.cy, f.h);
    }

    struct Number {
        const wchar_t* text;
        int value;
    };
    // Leading spaces, zeros and a sign are accepted and reading stops at the first other
    // character, so " 42px" is 42 and "x1" is 0. Values beyond a million either way are held at
    // that limit instead of overflowing.
    for (const Number& n : {Number{L"007", 7}, Number{L"-12", -12}, Number{L" 42px", 42}, Number{L"x1", 0},
                            Number{L"99999999999999999999", 1000000}, Number{L"-99999999999", -1000000}}) {
        SCOPED_TRACE(Utf8(n.text));
        EXPECT_EQ(D::ReadNumber(n.text), n.value);
    }

    for (int i = 0; i < 9; ++i) {
        // Only the selection is set and no message is sent, so the getter has to read the combo
        // when it is called. Item 0 is the highest rate.
        dlg->Combo(D::IDC_SAMPLE_RATE)->SetCurSel(i, FALSE);
        const int want[] = {48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
        EXPECT_EQ(dlg->GetSampleRate(), want[i]);
    }
    dlg->Channels()->SetCurSel(0, FALSE);
    dlg->Bits()->SetCurSel(0, FALSE);
    EXPECT_EQ(dlg->GetChannels(), 1);
    EXPECT_EQ(dlg->GetBitsPerSample(), 8);

    // The picture-in-picture base size in each mode.
    CSize s = dlg->GetPipBaseSize();
    EXPECT_EQ(s.cx, ::GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(s.cy, ::GetSystemMetrics(SM_CYSCREEN));
    ClickControl(D::IDC_CUSTOM_AREA, CTRLKIND_RADIO);
    // A blank width counts as 320, while the height is taken as typed, so the base size is 320 by
    // 100.
    SetText(D::IDC_AREA_WIDTH, CTRLKIND_EDIT, L"");
    SetText(D::IDC_AREA_HEIGHT, CTRLKIND_EDIT, L"100");
    s = dlg->GetPipBaseSize();
    EXPECT_EQ(s.cx, 320);
    EXPECT_EQ(s.cy, 100);
    ClickControl(D::IDC_TAB_VIDEO, CTRLKIND_TABLEBUTTON);
    // Item 1 of the camera's formats is "640x480 RGB32".
    Choose(Combo(D::IDC_VIDEO_FORMAT), 1);
    s = dlg->GetPipBaseSize();
    EXPECT_EQ(s.cx, 640);
    EXPECT_EQ(s.cy, 480);
    // "Use Best" overrides the chosen 640x480 with the largest listed format, 1280x720, and locks
    // the list.
    ClickControl(D::IDC_USE_BEST, CTRLKIND_CHECK);
    EXPECT_FALSE(Enabled(D::IDC_VIDEO_FORMAT, CTRLKIND_COMBOBOX));
    s = dlg->GetPipBaseSize();
    EXPECT_EQ(s.cx, 1280);
    EXPECT_EQ(s.cy, 720);
    ClickControl(D::IDC_TAB_AUDIO, CTRLKIND_TABLEBUTTON);
    // Audio mode has no picture, so the base size is empty.
    s = dlg->GetPipBaseSize();
    EXPECT_EQ(s.cx, 0);
    EXPECT_EQ(s.cy, 0);
}

TEST_F(MainWindow, OutputExtensionFollowsTheFormat) {
    Open();
    struct Case {
        int mode;
        int audioFormat;  // item of combo 71 in audio mode
        const wchar_t* before;
        const wchar_t* after;
    };
    // A known extension is replaced, a missing one is added and ".AVI" is accepted without regard
    // to case. In "/my.clips/take1" the dot belongs to the folder, so ".avi" is added at the end
    // and the folder name stays whole.
    const Case cases[] = {
        {D::ModeVideo, 0, L"/clips/take1", L"/clips/take1.avi"},
        {D::ModeAudio, 1, L"/clips/take1.avi", L"/clips/take1.wma"},
        {D::ModeAudio, 0, L"/clips/take1.wma", L"/clips/take1.wav"},
        {D::ModeScreen, 0, L"/clips/take1.AVI", L"/clips/take1.AVI"},
        {D::ModeScreen, 0, L"/my.clips/take1", L"/my.clips/take1.avi"},
        {D::ModeScreen, 0, L"/my.clips/take1.mp4", L"/my.clips/take1.avi"},
        {D::ModeScreen, 0, L"clips/take1", L"clips/take1"},  // not an absolute path: left alone
        {D::ModeAudio, 0, L"", L""},
    };
    // Indexed by the mode value, so the order must stay screen, video, audio.
    const int tabs[] = {D::IDC_TAB_SCREEN, D::IDC_TAB_VIDEO, D::IDC_TAB_AUDIO};
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.before));
        // Returns to screen mode before the text is set, because a tab click may itself change the
        // extension. It also makes the later click on another tab a real change of mode.
        ClickControl(D::IDC_TAB_SCREEN, CTRLKIND_TABLEBUTTON);
        Combo(D::IDC_AUDIO_OUTPUT_FORMAT)->SetCurSel(c.audioFormat, FALSE);
        SetText(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT, c.before);
        // Rows for screen mode are in that mode already and have no switch to trigger the change,
        // so the function is called directly.
        if (c.mode != D::ModeScreen) ClickControl(tabs[c.mode], CTRLKIND_TABLEBUTTON);
        else dlg->AdjustOutputExtension();
        EXPECT_EQ(Text(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT), CString(c.after));
    }
}

TEST_F(MainWindow, ValidationRefusesWithItsMessages) {
    Open();
    const std::string existing = out / "take.avi";
    // The unnamed stream is closed at the end of the statement, so the three bytes are on disk
    // before the checks run.
    std::ofstream(existing) << "old";
    ::mkdir((out / "folder.avi").c_str(), 0755);
    struct Case {
        std::string path;
        int answer;
        bool accepted;
        std::string message;  // "" for none
        std::string after;    // the edit afterwards
    };
    const std::string overwrite = existing + " already exists,do you want to overwrite it?";
    // The extension is added before the file is looked up: "take" becomes "take.avi", meets the
    // existing file and asks. The edit keeps the new name even when the answer is No (7). A folder
    // with a fitting name, a path below a regular file and a path ending in a slash are refused
    // without a question.
    const Case cases[] = {
        {"", IDOK, false, "Please input a output file path!", ""},
        {"take.avi", IDOK, false, "Invalid output file path!", "take.avi"},
        {out / "missing/take.avi", IDOK, false, "Invalid output file path!", out / "missing/take.avi"},
        {existing + "/x.avi", IDOK, false, "Invalid output file path!", existing + "/x.avi"},
        {out / "folder.avi", IDOK, false, "Invalid output file path!", out / "folder.avi"},
        {out.path() + "/", IDOK, false, "Invalid output file path!", out.path() + "/"},
        {out / "new", IDOK, true, "", out / "new.avi"},
        {out / "take", 7, false, overwrite, existing},
        {existing, 6, true, overwrite, existing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SetText(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT, afx::Utf8ToWide(c.path));
        // Made anew for each row so that its texts belong to that row alone, and before the call,
        // which cannot return until its box is answered.
        BoxAnswerer boxes(c.answer);
        EXPECT_EQ(dlg->ValidateOutputFile() != FALSE, c.accepted);
        if (c.message.empty()) {
            EXPECT_TRUE(boxes.texts.empty());
        } else {
            EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message});
        }
        EXPECT_EQ(Utf8(Text(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT)), c.after);
    }
    EXPECT_FALSE(Exists(out / "new.avi")) << "the check creates nothing";
    // Still the three bytes of "old": agreeing to overwrite does not touch the file during
    // validation.
    EXPECT_EQ(FileSize(existing), 3) << "nor deletes anything";
}

TEST_F(MainWindow, RecordPauseResumeStop) {
    Open();
    const std::string file = out / "take.wav";
    AudioSetup(file);
    // A custom rectangle is checked and normalised whatever the mode.
    ClickControl(D::IDC_TAB_SCREEN, CTRLKIND_TABLEBUTTON);
    ClickControl(D::IDC_CUSTOM_AREA, CTRLKIND_RADIO);
    SetText(D::IDC_AREA_X, CTRLKIND_EDIT, L"007");
    ClickControl(D::IDC_TAB_AUDIO, CTRLKIND_TABLEBUTTON);
    // The trip through screen mode may have changed the extension, so the path is written again
    // after the last tab click.
    SetText(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT, afx::Utf8ToWide(file));

    // One command does three jobs depending on the state: it starts when idle, pauses when running
    // and resumes when paused.
    Command(D::IDC_START);
    ASSERT_EQ(dlg->GetCaptureState(), D::CAPTURE_RUNNING);
    EXPECT_EQ(Text(D::IDC_START, CTRLKIND_TEXTBUTTON), CString(L"Pause"));
    EXPECT_EQ(Ctl(D::IDC_START, CTRLKIND_TEXTBUTTON)->GetTooltip(), CString(L"F12"));
    // Start writes the number it read back into the edit, so "007" becomes "7".
    EXPECT_EQ(Text(D::IDC_AREA_X, CTRLKIND_EDIT), CString(L"7"));
    const RECT last = dlg->GetLastCaptureRect();
    EXPECT_EQ(last.left, 7);
    // Left 7 plus the untouched default width of 320.
    EXPECT_EQ(last.right, 327);
    EXPECT_TRUE(dlg->IsWindowVisible()) << "only screen recordings hide the window";
    EXPECT_TRUE(dlg->GetCapture().IsWindowVisible());
    EXPECT_TRUE(Visible(D::IDC_ELAPSED, CTRLKIND_STATIC));
    EXPECT_FALSE(Visible(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT));
    EXPECT_FALSE(Visible(D::IDC_RECORD, CTRLKIND_RADIO));
    EXPECT_FALSE(Visible(D::IDC_VOLUME, CTRLKIND_SLIDER)) << "Record Audio is off";
    // The picture comes from a worker of the engine, so the test pumps in real time and gives up
    // after five seconds.
    EXPECT_TRUE(PumpUntil([&] { return dlg->ImageBox()->GetImage() != nullptr; }, 5000))
        << "the level meter reaches the image box";

    Command(D::IDC_START);
    EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_PAUSED);
    EXPECT_EQ(Text(D::IDC_START, CTRLKIND_TEXTBUTTON), CString(L"Resume"));
    EXPECT_EQ(Ctl(D::IDC_START, CTRLKIND_TEXTBUTTON)->GetTooltip(), CString(L"F11"));
    Command(D::IDC_START);
    EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_RUNNING);
    EXPECT_EQ(Text(D::IDC_START, CTRLKIND_TEXTBUTTON), CString(L"Pause"));
    // First a full second must be recorded, then one period of the elapsed timer must pass before
    // the label can show it.
    EXPECT_TRUE(PumpUntil([&] { return dlg->GetCapture().ElapsedSeconds() >= 1; }, 5000));
    Wait(D::ElapsedPeriodMs);
    const std::string elapsed = Utf8(Text(D::IDC_ELAPSED, CTRLKIND_STATIC));
    // rfind with position 0 tests for a prefix. Leaving the last digit open allows a slow machine
    // up to nine seconds.
    EXPECT_EQ(elapsed.rfind("00:00:0", 0), 0u) << elapsed;
    EXPECT_NE(elapsed, "00:00:00");

    Command(D::IDC_STOP);
    EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_IDLE);
    EXPECT_EQ(Text(D::IDC_START, CTRLKIND_TEXTBUTTON), CString(L"Start"));
    EXPECT_EQ(Ctl(D::IDC_START, CTRLKIND_TEXTBUTTON)->GetTooltip(), CString(L""));
    EXPECT_EQ(Utf8(dlg->GetLastOutputFile()), file);
    EXPECT_FALSE(dlg->GetCapture().IsWindowVisible());
    EXPECT_FALSE(Visible(D::IDC_ELAPSED, CTRLKIND_STATIC));
    EXPECT_TRUE(Visible(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT));
    EXPECT_TRUE(Visible(D::IDC_RECORD, CTRLKIND_RADIO));
    // The last level picture must not stay in the box once the recording is over.
    EXPECT_EQ(dlg->ImageBox()->GetImage(), nullptr);
    // 48000 samples of two channels and two bytes make 192000 bytes a second, so the limit is a
    // quarter of that and leaves room for a late start or the pause.
    EXPECT_GT(FileSize(file), 48000) << "a second of 16-bit stereo tone at least";

    // The edit changed afterwards: the last recording keeps the Stop-time path.
    SetText(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT, L"/elsewhere.wav");
    // A Stop without a running recording must not take the changed text of the edit for a finished
    // file.
    Command(D::IDC_STOP);
    EXPECT_EQ(Utf8(dlg->GetLastOutputFile()), file) << "a Stop while idle names nothing";
}

TEST_F(MainWindow, PreviewRunsWithoutFileTimerOrLastRecording) {
    Open();
    const std::string file = out / "never.wav";
    AudioSetup(file);
    ClickControl(D::IDC_PREVIEW, CTRLKIND_RADIO);
    EXPECT_FALSE(Checked(D::IDC_RECORD, CTRLKIND_RADIO));
    // A recording would be refused with this empty path, so reaching the running state shows that
    // the check was skipped.
    SetText(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT, L"");  // a preview does not check the path
    BoxAnswerer boxes(IDOK);
    Command(D::IDC_START);
    ASSERT_EQ(dlg->GetCaptureState(), D::CAPTURE_RUNNING);
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(Text(D::IDC_START, CTRLKIND_TEXTBUTTON), CString(L"Pause"));
    // A recording would show F12 here and F11 once paused.
    EXPECT_EQ(Ctl(D::IDC_START, CTRLKIND_TEXTBUTTON)->GetTooltip(), CString(L""));
    EXPECT_FALSE(Visible(D::IDC_ELAPSED, CTRLKIND_STATIC)) << "no elapsed time for a preview";
    EXPECT_TRUE(dlg->GetCapture().IsWindowVisible());
    Command(D::IDC_START);
    EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_PAUSED);
    EXPECT_EQ(Ctl(D::IDC_START, CTRLKIND_TEXTBUTTON)->GetTooltip(), CString(L"")) << "no hot keys in a preview";
    Command(D::IDC_STOP);
    EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_IDLE);
    EXPECT_TRUE(dlg->GetLastOutputFile().IsEmpty()) << "a preview is no recording";
    EXPECT_FALSE(Exists(file));
}

TEST_F(MainWindow, EmptyRectangleEndsStartSilently) {
    Open();
    struct Case {
        int mode;
        const wchar_t* width;
        const wchar_t* height;
    };
    // The rectangle is checked in all three modes while Custom Area is chosen. The last two rows
    // are positive as typed but too small to leave anything: a width of 3 rounds down to 0.
    const Case cases[] = {
        {D::ModeScreen, L"0", L"240"},
        {D::ModeVideo, L"320", L"-5"},
        {D::ModeAudio, L"0", L"0"},
        {D::ModeScreen, L"3", L"240"},  // nothing left after rounding down to 4
        {D::ModeScreen, L"320", L"1"},
    };
    const int tabs[] = {D::IDC_TAB_SCREEN, D::IDC_TAB_VIDEO, D::IDC_TAB_AUDIO};
    // One click is enough, since the choice is kept through the mode changes in the loop.
    ClickControl(D::IDC_CUSTOM_AREA, CTRLKIND_RADIO);
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(c.width) + " x " + Utf8(c.height));
        ClickControl(D::IDC_TAB_SCREEN, CTRLKIND_TABLEBUTTON);
        SetText(D::IDC_AREA_X, CTRLKIND_EDIT, L"007");
        SetText(D::IDC_AREA_WIDTH, CTRLKIND_EDIT, c.width);
        SetText(D::IDC_AREA_HEIGHT, CTRLKIND_EDIT, c.height);
        ClickControl(tabs[c.mode], CTRLKIND_TABLEBUTTON);
        const std::string file = out / "never";
        // Set after the last tab click, which could have added an extension. The bare name
        // matters: the path check would have turned it into one with an extension.
        SetText(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT, afx::Utf8ToWide(file));
        BoxAnswerer boxes(IDOK);
        Command(D::IDC_START);
        EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_IDLE);
        EXPECT_TRUE(boxes.texts.empty());
        // A start that got further would have rewritten this as "7", so the rectangle must be
        // tested before anything is written back.
        EXPECT_EQ(Text(D::IDC_AREA_X, CTRLKIND_EDIT), CString(L"007")) << "nothing was touched";
        EXPECT_EQ(Utf8(Text(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT)), file) << "the path was not checked";
        EXPECT_TRUE(dlg->IsWindowVisible());
    }
}

TEST_F(MainWindow, RefusedStartUndoesEverythingAndSaysWhy) {
    // Without test devices the engine has no camera to open, which provides the refusal.
    unsetenv("ORVALO_TEST_DEVICES");  // no camera at all
    Open();
    ClickControl(D::IDC_TAB_VIDEO, CTRLKIND_TABLEBUTTON);
    // An allowed overwrite of an older file, then the engine refuses.
    const std::string old = out / "old.avi";
    std::ofstream(old) << "old";
    SetText(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT, afx::Utf8ToWide(old));
    {
        // The same answer serves both boxes: 6 agrees to the overwrite and then merely closes the
        // error message.
        BoxAnswerer boxes(6);
        Command(D::IDC_START);
        // An ASSERT because the lines below index both entries.
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_NE(boxes.texts[0].find("already exists"), std::string::npos);
        EXPECT_EQ(boxes.texts[1].rfind("Cannot start: ", 0), 0u) << boxes.texts[1];
        // Some reason must follow the fixed beginning of the message.
        EXPECT_GT(boxes.texts[1].size(), std::string("Cannot start: ").size());
    }
    EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_IDLE);
    EXPECT_EQ(Text(D::IDC_START, CTRLKIND_TEXTBUTTON), CString(L"Start"));
    EXPECT_FALSE(dlg->GetCapture().IsWindowVisible());
    EXPECT_TRUE(Visible(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT));
    EXPECT_TRUE(Visible(D::IDC_PREVIEW, CTRLKIND_RADIO));
    EXPECT_FALSE(Visible(D::IDC_ELAPSED, CTRLKIND_STATIC));
    EXPECT_TRUE(dlg->GetLastOutputFile().IsEmpty()) << "a refused start names no recording";
    // The path was accepted before the engine refused, so a Stop now must not report it as a
    // recording.
    Command(D::IDC_STOP);
    EXPECT_TRUE(dlg->GetLastOutputFile().IsEmpty());
}

TEST_F(MainWindow, RecordingEndedByTheEngineCountsAsTheLastOne) {
    Open();
    const std::string file = out / "cut.wav";
    AudioSetup(file);
    Command(D::IDC_START);
    ASSERT_EQ(dlg->GetCaptureState(), D::CAPTURE_RUNNING);
    BoxAnswerer boxes(IDOK);
    // Posts the message that tells the window of a stopped capture, so the ending can be tested
    // without making the engine fail. It is handled during the Pump that follows, not here.
    dlg->PostMessage(UM_CAPTURESTOPPED, D::IDC_ENGINE, 0);
    Pump();
    EXPECT_EQ(dlg->GetCaptureState(), D::CAPTURE_IDLE);
    // No Stop command was given, yet the file counts as the last recording just as after a normal
    // Stop.
    EXPECT_EQ(Utf8(dlg->GetLastOutputFile()), file);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0].rfind("The recording stopped: ", 0), 0u);
    EXPECT_TRUE(Exists(file));
}

TEST_F(MainWindow, WindowCommandsAndFiles) {
    // The inserts of an earlier run are gone once the window exists.
    std::ofstream(CKtPipFile::Path().ToAnsi()) << "<PIP/>";
    Open();
    EXPECT_FALSE(Exists(CKtPipFile::Path().ToAnsi()));

    // Minimise hides; Stop while idle shows the window again.
    Command(D::IDC_MINIMIZE);
    EXPECT_FALSE(dlg->IsWindowVisible());
    Command(D::IDC_STOP);
    EXPECT_TRUE(dlg->IsWindowVisible());
    // The window must come back fully opaque, not partly faded.
    EXPECT_EQ(LayeredAlpha(*dlg), 255);

    // Enter (IDOK) leaves the window open.
    Command(IDOK);
    EXPECT_TRUE(::IsWindow(*dlg));
    EXPECT_TRUE(dlg->IsWindowVisible());
}

}  // namespace
