// The main window's controls, their places, the drawn background, dragging
// by the caption bar and the switch between the three capture modes.

#include "OrvaloDlg.h"

#include "ColorScheme.h"
#include "KtButton.h"
#include "KtCheck.h"
#include "KtComboBox.h"
#include "KtEdit.h"
#include "KtRadio.h"
#include "KtSlider.h"
#include "KtStatic.h"
#include "KtTableButton.h"
#include "KtTextButton.h"

using namespace Gdiplus;

namespace {

// The table below is laid out against these compile-time sizes, while the close button, the
// caption band and the background use the measured client rectangle. The two line up when the
// client area is exactly kWidth by kHeight.
constexpr int W = COrvaloDlg::kWidth;
constexpr int H = COrvaloDlg::kHeight;

// The caption band that drags the window: y 0..34, all but the right 41 pixels.
constexpr int kCaptionBandHeight = 34;
// Wide enough to leave the minimise button (from W - 40) and the close button (from the client
// width less 22) outside the band, so that clicks on them are not taken for a drag.
constexpr int kCaptionBandRightMargin = 41;

// Where a control sits (client coordinates).
struct Place {
    // The identifier alone does not name a control: lookups take it together with the kind, and
    // IDCANCEL, for one, is in use with more than one kind.
    int id;
    // Has to match the kind given to AddControl in CreateControls. A pair that is not found is
    // skipped during layout without any message, and the control stays where it was.
    UINT kind;
    int x, y, w, h;
};

// Every control but "Exit" and the two combos registered under 53 (placed by
// hand: their identifiers are shared).
// The audio device and line rows (33..37) are listed at their screen and
// video mode places; audio mode lifts them by 60 pixels.
constexpr Place kPlaces[] = {
    {COrvaloDlg::IDC_MINIMIZE, CTRLKIND_BUTTON, W - 40, 6, 16, 16},
    {COrvaloDlg::IDC_TAB_SCREEN, CTRLKIND_TABLEBUTTON, 10, 45, 140, 35},
    {COrvaloDlg::IDC_TAB_VIDEO, CTRLKIND_TABLEBUTTON, 150, 45, 140, 35},
    {COrvaloDlg::IDC_TAB_AUDIO, CTRLKIND_TABLEBUTTON, 290, 45, 140, 35},
    {COrvaloDlg::IDC_PIP, CTRLKIND_TEXTBUTTON, 440, 50, 156, 25},
    {COrvaloDlg::IDC_FULL_SCREEN, CTRLKIND_RADIO, 20, 90, 100, 22},
    {COrvaloDlg::IDC_CUSTOM_AREA, CTRLKIND_RADIO, 140, 90, 110, 22},
    {COrvaloDlg::IDC_LABEL_X, CTRLKIND_STATIC, 260, 95, 20, 22},
    {COrvaloDlg::IDC_AREA_X, CTRLKIND_EDIT, 281, 91, 40, 22},
    {COrvaloDlg::IDC_LABEL_Y, CTRLKIND_STATIC, 330, 95, 20, 22},
    {COrvaloDlg::IDC_AREA_Y, CTRLKIND_EDIT, 351, 91, 40, 22},
    {COrvaloDlg::IDC_LABEL_WIDTH, CTRLKIND_STATIC, 400, 95, 45, 22},
    {COrvaloDlg::IDC_AREA_WIDTH, CTRLKIND_EDIT, 446, 91, 40, 22},
    {COrvaloDlg::IDC_LABEL_HEIGHT, CTRLKIND_STATIC, 495, 95, 50, 22},
    {COrvaloDlg::IDC_AREA_HEIGHT, CTRLKIND_EDIT, 546, 91, 40, 22},
    {COrvaloDlg::IDC_LABEL_FRAME_RATE, CTRLKIND_STATIC, 18, 127, 82, 22},
    {COrvaloDlg::IDC_FRAME_RATE, CTRLKIND_COMBOBOX, 109, 125, 82, 22},
    {COrvaloDlg::IDC_CAPTURE_CURSOR, CTRLKIND_CHECK, 201, 125, 180, 22},
    {COrvaloDlg::IDC_MANUAL_AREA, CTRLKIND_TEXTBUTTON, 391, 125, 180, 22},
    {COrvaloDlg::IDC_RECORD_AUDIO, CTRLKIND_CHECK, 20, 160, 110, 22},
    {COrvaloDlg::IDC_LABEL_AUDIO_DEVICE, CTRLKIND_STATIC, 23, 191, 85, 22},
    {COrvaloDlg::IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX, 109, 190, W - 229, 22},
    {COrvaloDlg::IDC_AUDIO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON, W - 110, 190, 90, 22},
    {COrvaloDlg::IDC_LABEL_AUDIO_LINE, CTRLKIND_STATIC, 23, 223, 85, 22},
    {COrvaloDlg::IDC_AUDIO_LINE, CTRLKIND_COMBOBOX, 109, 222, W - 229, 22},
    {COrvaloDlg::IDC_LABEL_VIDEO_DEVICE, CTRLKIND_STATIC, 20, 90, 88, 22},
    {COrvaloDlg::IDC_VIDEO_DEVICE, CTRLKIND_COMBOBOX, 109, 88, W - 229, 22},
    {COrvaloDlg::IDC_VIDEO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON, W - 110, 88, 90, 22},
    {COrvaloDlg::IDC_LABEL_VIDEO_FORMAT, CTRLKIND_STATIC, 201, 127, 90, 22},
    {COrvaloDlg::IDC_VIDEO_FORMAT, CTRLKIND_COMBOBOX, 292, 125, W - 412, 22},
    {COrvaloDlg::IDC_USE_BEST, CTRLKIND_CHECK, W - 110, 125, 90, 22},
    {COrvaloDlg::IDC_LABEL_OUTPUT_FORMAT, CTRLKIND_STATIC, 10, 270, 98, 22},
    {COrvaloDlg::IDC_VIDEO_OUTPUT_FORMAT, CTRLKIND_COMBOBOX, 109, 268, 100, 22},
    {COrvaloDlg::IDC_AUDIO_OUTPUT_FORMAT, CTRLKIND_COMBOBOX, 109, 268, 100, 22},
    {COrvaloDlg::IDC_VIDEO_EFFECT, CTRLKIND_TEXTBUTTON, 219, 268, 128, 22},
    {COrvaloDlg::IDC_AUDIO_EFFECT, CTRLKIND_TEXTBUTTON, 357, 268, 129, 22},
    {COrvaloDlg::IDC_LABEL_VIDEO_CODEC, CTRLKIND_STATIC, 10, 300, 98, 22},
    {COrvaloDlg::IDC_VIDEO_CODEC, CTRLKIND_COMBOBOX, 109, 298, W - 229, 22},
    {COrvaloDlg::IDC_VIDEO_CODEC_SETTINGS, CTRLKIND_TEXTBUTTON, W - 110, 298, 90, 22},
    {COrvaloDlg::IDC_RESIZE, CTRLKIND_CHECK, 109, 327, 90, 22},
    {COrvaloDlg::IDC_RESIZE_WIDTH, CTRLKIND_EDIT, 219, 328, 40, 22},
    {COrvaloDlg::IDC_LABEL_RESIZE_X, CTRLKIND_STATIC, 262, 331, 16, 22},
    {COrvaloDlg::IDC_RESIZE_HEIGHT, CTRLKIND_EDIT, 279, 328, 40, 22},
    {COrvaloDlg::IDC_LABEL_AUDIO_CODEC, CTRLKIND_STATIC, 10, 360, 98, 22},
    {COrvaloDlg::IDC_AUDIO_CODEC, CTRLKIND_COMBOBOX, 109, 358, W - 229, 22},
    {COrvaloDlg::IDC_AUDIO_CODEC_SETTINGS, CTRLKIND_TEXTBUTTON, W - 110, 358, 90, 22},
    {COrvaloDlg::IDC_SAMPLE_RATE, CTRLKIND_COMBOBOX, 329, 388, W - 449, 22},
    {COrvaloDlg::IDC_LABEL_OUTPUT_FILE, CTRLKIND_STATIC, 10, 420, 98, 22},
    {COrvaloDlg::IDC_OUTPUT_FILE, CTRLKIND_EDIT, 109, 418, W - 229, 22},
    {COrvaloDlg::IDC_BROWSE, CTRLKIND_TEXTBUTTON, W - 110, 418, 90, 22},
    {COrvaloDlg::IDC_PREVIEW, CTRLKIND_RADIO, W - 370, H - 37, 80, 22},
    {COrvaloDlg::IDC_RECORD, CTRLKIND_RADIO, W - 280, H - 37, 80, 22},
    {COrvaloDlg::IDC_START, CTRLKIND_TEXTBUTTON, W - 195, H - 40, 55, 30},
    {COrvaloDlg::IDC_STOP, CTRLKIND_TEXTBUTTON, W - 130, H - 40, 55, 30},
    {COrvaloDlg::IDC_ELAPSED, CTRLKIND_STATIC, (W - 70) / 2, 13, 70, 22},
    {COrvaloDlg::IDC_IMAGE_BOX, CTRLKIND_BUTTON, 8, H - 42, 222, 40},
    {COrvaloDlg::IDC_VOLUME, CTRLKIND_SLIDER, 258, H - 30, 140, 18},
};

constexpr int kAudioModeLift = 60;  // audio mode: rows 33..37 move up to y 131/130 and 163/162

// Works on the numeric order of the identifiers, so the five audio row identifiers have to stay
// consecutive. A new identifier numbered between them would be lifted in audio mode too.
bool IsAudioRow(int id) { return id >= COrvaloDlg::IDC_LABEL_AUDIO_DEVICE && id <= COrvaloDlg::IDC_AUDIO_LINE; }

}  // namespace

// Registers the controls in the state of screen mode with "Full Screen" chosen; SwitchMode and the
// Show...Controls methods change that state later. No positions are set here, they come from
// LayoutControls. A control added here needs an entry in kPlaces, or its own Move in
// LayoutControls if its identifier and kind are not unique.
void COrvaloDlg::CreateControls() {
    CKtDialogBase::CreateControls();
    // The main window has no OK and Cancel buttons; its own "Exit" has the
    // Cancel identifier (2), so that it ends the program like the close button.
    if (CKtButton* ok = m_pUIManager->FindControl(IDOK, CTRLKIND_TEXTBUTTON)) ok->Show(FALSE, FALSE);
    // Has to run before "Exit" is added further down under the same identifier and kind. The
    // hidden base button stays registered, so LayoutControls has to tell the two apart.
    if (CKtButton* cancel = m_pUIManager->FindControl(IDCANCEL, CTRLKIND_TEXTBUTTON)) cancel->Show(FALSE, FALSE);

    CKtUIManager& ui = *m_pUIManager;
    // Registers the control and hands the same pointer back, so that the caller can go on setting
    // it up. A null text leaves the control's text untouched.
    auto add = [&ui](int id, UINT kind, CKtButton* c, const wchar_t* text) {
        ui.AddControl(id, c, kind);
        if (text) c->SetText(text, FALSE);
        return c;
    };
    // Labels are created with the enabled state of the field they describe, so that a greyed field
    // starts with a greyed label.
    auto label = [&](int id, const wchar_t* text, BOOL rightAligned, BOOL enabled, BOOL visible) {
        CKtButton* c = add(id, CTRLKIND_STATIC, new CKtStatic(), text);
        if (rightAligned) c->SetTextAlign(CKtButton::AlignRight);
        c->Enable(enabled, FALSE);
        c->Show(visible, FALSE);
    };
    auto textButton = [&](int id, const wchar_t* text, BOOL enabled, BOOL visible) {
        CKtButton* c = add(id, CTRLKIND_TEXTBUTTON, new CKtTextButton(), text);
        c->Enable(enabled, FALSE);
        c->Show(visible, FALSE);
    };
    // Serves tabs, radio buttons and check boxes alike, as all three are passed as CKtCheck. The
    // kind is a separate argument because it decides under which key the control is found again.
    auto check = [&](int id, UINT kind, CKtCheck* c, const wchar_t* text, int checked, BOOL enabled, BOOL visible) {
        add(id, kind, c, text);
        c->SetCheck(checked, FALSE);
        c->Enable(enabled, FALSE);
        c->Show(visible, FALSE);
    };
    // Non-editable combo boxes (every combo of the window).
    auto combo = [&](int id, BOOL enabled, BOOL visible) {
        // Returned with its own type because two combos share one identifier and can be reached
        // later only through the pointers kept from here.
        auto* c = new CKtComboBox();
        add(id, CTRLKIND_COMBOBOX, c, nullptr);
        c->Enable(enabled, FALSE);
        c->Show(visible, FALSE);
        return c;
    };
    // Edits with a permanent edit window; `digits` takes digits only.
    auto edit = [&](int id, const wchar_t* text, BOOL digits, BOOL enabled) {
        auto* c = new CKtEdit();
        // Both switches are set before the control is registered, so that it is already configured
        // when the manager gets it; the text follows afterwards.
        c->SetEditOnFocus(FALSE);
        c->SetNumberOnly(digits);
        add(id, CTRLKIND_EDIT, c, nullptr);
        c->SetText(text, FALSE);
        c->Enable(enabled, FALSE);
    };

    CKtButton* minimise = add(IDC_MINIMIZE, CTRLKIND_BUTTON, new CKtButton(), nullptr);
    // The button lies on the caption gradient (y 6 to 22), as does the elapsed time further down,
    // which gets the same setting.
    minimise->SetKeepBackground(TRUE);
    minimise->LoadImage((CKtUIManager::ProgramFolder() + L"skin/btn/dia-min.png").GetString());

    // One tab starts checked, and it has to agree with the controls created visible below. From
    // then on SwitchMode keeps exactly the tab of the chosen mode checked.
    check(IDC_TAB_SCREEN, CTRLKIND_TABLEBUTTON, new CKtTableButton(), L"Screen Capture", 1, TRUE, TRUE);
    check(IDC_TAB_VIDEO, CTRLKIND_TABLEBUTTON, new CKtTableButton(), L"Video Capture", 0, TRUE, TRUE);
    check(IDC_TAB_AUDIO, CTRLKIND_TABLEBUTTON, new CKtTableButton(), L"Audio Capture", 0, TRUE, TRUE);
    textButton(IDC_PIP, L"Picture In Picture", TRUE, TRUE);

    // "Full Screen" starts checked, so the coordinate labels, their fields and the manual area
    // button below start disabled. ShowScreenControls applies the same rule whenever screen mode
    // is shown.
    check(IDC_FULL_SCREEN, CTRLKIND_RADIO, new CKtRadio(), L"Full Screen", 1, TRUE, TRUE);
    check(IDC_CUSTOM_AREA, CTRLKIND_RADIO, new CKtRadio(), L"Custom Area", 0, TRUE, TRUE);
    label(IDC_LABEL_X, L"X", FALSE, FALSE, TRUE);
    edit(IDC_AREA_X, L"0", TRUE, FALSE);
    label(IDC_LABEL_Y, L"Y", FALSE, FALSE, TRUE);
    edit(IDC_AREA_Y, L"0", TRUE, FALSE);
    label(IDC_LABEL_WIDTH, L"Width", FALSE, FALSE, TRUE);
    edit(IDC_AREA_WIDTH, L"320", TRUE, FALSE);
    label(IDC_LABEL_HEIGHT, L"Height", FALSE, FALSE, TRUE);
    edit(IDC_AREA_HEIGHT, L"240", TRUE, FALSE);

    label(IDC_LABEL_FRAME_RATE, L"Frame Rate", TRUE, TRUE, TRUE);
    combo(IDC_FRAME_RATE, TRUE, TRUE);
    check(IDC_CAPTURE_CURSOR, CTRLKIND_CHECK, new CKtCheck(), L"Capture Mouse Cursor", 1, TRUE, TRUE);
    textButton(IDC_MANUAL_AREA, L"Manual Fetching Area", FALSE, TRUE);

    // Starts unticked, which is why the device and line rows below are visible but disabled.
    check(IDC_RECORD_AUDIO, CTRLKIND_CHECK, new CKtCheck(), L"Record Audio", 0, TRUE, TRUE);
    label(IDC_LABEL_AUDIO_DEVICE, L"Input Device", TRUE, FALSE, TRUE);
    combo(IDC_AUDIO_DEVICE, FALSE, TRUE);
    textButton(IDC_AUDIO_DEVICE_SETTINGS, L"Settings", FALSE, TRUE);
    label(IDC_LABEL_AUDIO_LINE, L"Input Line", TRUE, FALSE, TRUE);
    combo(IDC_AUDIO_LINE, FALSE, TRUE);

    // The video mode controls start hidden because they occupy the same places as the screen mode
    // ones: this label and the "Full Screen" radio button both sit at 20, 90. Showing both sets at
    // once would draw them over each other.
    label(IDC_LABEL_VIDEO_DEVICE, L"Input Device", FALSE, TRUE, FALSE);
    combo(IDC_VIDEO_DEVICE, TRUE, FALSE);
    textButton(IDC_VIDEO_DEVICE_SETTINGS, L"Settings", TRUE, FALSE);
    label(IDC_LABEL_VIDEO_FORMAT, L"Input Format", FALSE, TRUE, FALSE);
    combo(IDC_VIDEO_FORMAT, TRUE, FALSE);
    check(IDC_USE_BEST, CTRLKIND_CHECK, new CKtCheck(), L"Use Best", 0, TRUE, FALSE);

    label(IDC_LABEL_OUTPUT_FORMAT, L"Output Format", FALSE, TRUE, TRUE);
    // The two output format lists share one place (109, 268), so one of them has to be hidden:
    // this one is for screen and video mode, the next for audio mode.
    combo(IDC_VIDEO_OUTPUT_FORMAT, TRUE, TRUE);
    combo(IDC_AUDIO_OUTPUT_FORMAT, TRUE, FALSE);
    textButton(IDC_VIDEO_EFFECT, L"Video Effect", TRUE, TRUE);
    textButton(IDC_AUDIO_EFFECT, L"Audio Effect", TRUE, TRUE);

    label(IDC_LABEL_VIDEO_CODEC, L"Video Codec", FALSE, TRUE, TRUE);
    combo(IDC_VIDEO_CODEC, TRUE, TRUE);
    textButton(IDC_VIDEO_CODEC_SETTINGS, L"Settings", TRUE, TRUE);
    // The resize controls are visible in every mode but start disabled; ShowVideoControls enables
    // them for video mode and disables them again on leaving it.
    check(IDC_RESIZE, CTRLKIND_CHECK, new CKtCheck(), L"Resize To", 0, FALSE, TRUE);
    edit(IDC_RESIZE_WIDTH, L"320", TRUE, FALSE);
    label(IDC_LABEL_RESIZE_X, L"X", FALSE, FALSE, TRUE);
    edit(IDC_RESIZE_HEIGHT, L"240", TRUE, FALSE);

    label(IDC_LABEL_AUDIO_CODEC, L"Audio Codec", FALSE, TRUE, TRUE);
    combo(IDC_AUDIO_CODEC, TRUE, TRUE);
    textButton(IDC_AUDIO_CODEC_SETTINGS, L"Settings", TRUE, TRUE);
    // Two combos under the same identifier and kind: a lookup cannot tell them apart, so their
    // pointers are kept, and LayoutControls places them through these.
    m_pChannels = combo(IDC_AUDIO_FORMAT, TRUE, TRUE);
    m_pBits = combo(IDC_AUDIO_FORMAT, TRUE, TRUE);
    combo(IDC_SAMPLE_RATE, TRUE, TRUE);

    label(IDC_LABEL_OUTPUT_FILE, L"Output File", FALSE, TRUE, TRUE);
    edit(IDC_OUTPUT_FILE, DefaultOutputFile(), FALSE, TRUE);
    textButton(IDC_BROWSE, L"Browse...", TRUE, TRUE);

    check(IDC_PREVIEW, CTRLKIND_RADIO, new CKtRadio(), L"Preview", 0, TRUE, TRUE);
    check(IDC_RECORD, CTRLKIND_RADIO, new CKtRadio(), L"Record", 1, TRUE, TRUE);
    textButton(IDC_START, L"Start", TRUE, TRUE);
    textButton(IDC_STOP, L"Stop", TRUE, TRUE);
    // Created after the base's Cancel button was hidden, and left visible: that difference is what
    // LayoutControls uses to find it.
    textButton(IDCANCEL, L"Exit", TRUE, TRUE);

    CKtButton* elapsed = add(IDC_ELAPSED, CTRLKIND_STATIC, new CKtStatic(), L"00:00:00");
    elapsed->SetKeepBackground(TRUE);
    elapsed->Show(FALSE, FALSE);

    CKtButton* imageBox = add(IDC_IMAGE_BOX, CTRLKIND_BUTTON, new CKtButton(), nullptr);
    imageBox->SetStateCount(1);
    imageBox->Enable(FALSE, FALSE);

    auto* volume = new CKtSlider();
    add(IDC_VOLUME, CTRLKIND_SLIDER, volume, nullptr);
    // The range comes before the position, so that the stored volume is applied to the final range
    // and not to the slider's initial one.
    volume->SetRange(600.0, 1000.0);
    volume->SetPos(g_nRecordVolume, FALSE);
    volume->SetNotifyWhileDragging(TRUE);
    volume->SetThumbOnHover(TRUE);
    // While the slider is hidden, OnPaintBackground leaves out the loudspeaker next to it as well.
    volume->Show(FALSE, FALSE);
}

// Runs the base layout first and then places this window's own controls over it. Without a control
// manager or a close button it stops early, so a call made before the controls exist does no harm
// here.
void COrvaloDlg::LayoutControls() {
    CKtDialogBase::LayoutControls();
    if (!m_pUIManager) return;
    CKtButton* close = m_pUIManager->FindControl(IDC_KTCLOSE, CTRLKIND_BUTTON);
    if (!close) return;
    CRect client;
    GetClientRect(&client);
    // Measured from the real client width: a button 16 wide starting 22 from the right edge leaves
    // a margin of 6 pixels.
    close->Move(client.Width() - 22, 7, 16, 16, TRUE);

    // The mode is taken into account here as well as in ShowAudioControls, otherwise a new layout
    // during audio mode would drop the audio rows back to their lower places.
    const BOOL audioMode = GetCaptureMode() == ModeAudio;
    for (const Place& p : kPlaces) {
        CKtButton* c = m_pUIManager->FindControl(p.id, p.kind);
        if (!c) continue;
        // In audio mode the line list goes from y 222 to 162, while the output format list, which
        // is not an audio row, stays at 268.
        const int y = audioMode && IsAudioRow(p.id) ? p.y - kAudioModeLift : p.y;
        c->Move(p.x, y, p.w, p.h, FALSE);
    }
    // The text "Exit" has the close button's identifier but another kind;
    // the hidden Cancel button of the base was found first above.
    for (int i = 0; i < m_pUIManager->GetControlCount(); ++i) {
        const tagKtUIControlData* d = m_pUIManager->GetControlAt(i);
        // Visibility separates "Exit" from the base's hidden Cancel button. If "Exit" were hidden
        // during a layout it would keep its previous place.
        if (d->id == IDCANCEL && d->kind == CTRLKIND_TEXTBUTTON && d->control->IsVisible())
            d->control->Move(W - 65, H - 40, 55, 30, FALSE);
    }
    // Together with the sample rate list from the table these form one row with gaps of 10 pixels:
    // 109 to 209, 219 to 319, then from 329.
    if (m_pChannels) m_pChannels->Move(109, 388, 100, 22, FALSE);
    if (m_pBits) m_pBits->Move(219, 388, 100, 22, FALSE);
}

// ---- background ----

LRESULT COrvaloDlg::OnPaintBackground(WPARAM wParam, LPARAM) {
    // The drawing surface arrives as a pointer in the message parameter and belongs to the sender;
    // it is used during this call and not kept. The drawing modes set below are not restored
    // afterwards.
    auto* g = reinterpret_cast<Graphics*>(wParam);
    if (!g) return 0;
    CRect client;
    GetClientRect(&client);
    const int cw = client.Width();
    const int ch = client.Height();
    g->SetSmoothingMode(SmoothingModeAntiAlias);
    g->SetInterpolationMode(InterpolationModeHighQualityBicubic);

    // Caption bar.
    LinearGradientBrush caption(Point(0, 0), Point(0, 36), KtColor(AdjustColor(clrDlgBK, -30)),
                                KtColor(AdjustColor(clrDlgBK, 5)));
    // The brush spans 36 pixels but 34 are filled. Gradient brushes repeat beyond their end, so
    // the spare pixels keep the starting colour from reappearing at the bottom of the band.
    g->FillRectangle(&caption, 0, 0, cw, kCaptionBandHeight);

    // Caption line: the edge colour in the middle, fading out to both ends.
    LinearGradientBrush leftLine(Point(0, 34), Point(cw / 2, 34), KtColor(clrDlgBK), KtColor(clrDlgEdge));
    Pen leftPen(&leftLine, 1);
    g->DrawLine(&leftPen, 0, 34, cw / 2, 34);
    // The brush starts one pixel before the line, for instance at 299 for a line from 300 in a
    // client 600 wide. The first pixel then lies inside the gradient and not on its edge, where
    // the repeat could show the colour of the far end.
    LinearGradientBrush rightLine(Point(cw / 2 - 1, 34), Point(cw, 34), KtColor(clrDlgEdge), KtColor(clrDlgBK));
    Pen rightPen(&rightLine, 1);
    g->DrawLine(&rightPen, cw / 2, 34, cw, 34);

    // Title as a path.
    CString title;
    GetWindowText(title);
    if (!title.IsEmpty()) {
        FontFamily arial(L"Arial");
        StringFormat format;
        format.SetAlignment(StringAlignmentNear);
        format.SetLineAlignment(StringAlignmentCenter);
        GraphicsPath path;
        // The text is centred vertically in the 34 pixel caption and starts at x 33. The length -1
        // means that the string ends at its terminating null.
        path.AddString(title.GetString(), -1, &arial, FontStyleBold, 16, RectF(33, 0, 200, 34), &format);
        // The gradient is 17 high, half the caption, and repeats. It therefore restarts at y 17,
        // across the middle of the centred letters: their upper half runs towards the +50 shade,
        // and the lower half begins again at the -30 shade.
        LinearGradientBrush text(Point(0, 0), Point(0, 17), KtColor(AdjustColor(clrText, -30)),
                                 KtColor(AdjustColor(clrText, 50)));
        text.SetWrapMode(WrapModeTile);
        g->FillPath(&text, &path);
    }

    // Border and the frame around the settings (the tabs close its top left).
    Pen edge(KtColor(clrDlgEdge), 1);
    // A one pixel outline covers one pixel more than the width and height given, so 1 is
    // subtracted to keep the right and bottom edges inside the client area.
    g->DrawRectangle(&edge, 0, 0, cw - 1, ch - 1);
    g->DrawLine(&edge, 10, 79, 10, 253);
    g->DrawLine(&edge, 10, 253, cw - 11, 253);
    g->DrawLine(&edge, cw - 11, 79, cw - 11, 253);
    // Starts at 420, ten pixels before the right end of the audio tab (290 to 430), so that no gap
    // shows between the tab and the frame line.
    g->DrawLine(&edge, 420, 79, cw - 11, 79);

    // Loudspeaker left of the visible volume slider.
    CKtSlider* volume = Volume();
    // The picture depends on the slider's visibility at the time of painting, so code that shows
    // or hides the slider also has to get the background repainted.
    if (volume && volume->IsVisible()) {
        // The shape and the two sound wave lines after it are all centred on ch - 22: the cone
        // runs from ch - 31 to ch - 13, the waves from ch - 25 to ch - 19 and from ch - 28 to ch -
        // 16. They end at x 254, just before the slider at 258.
        const Point speaker[] = {{240, ch - 25}, {246, ch - 25}, {250, ch - 31}, {250, ch - 13},
                                 {246, ch - 19}, {240, ch - 19}, {240, ch - 25}};
        SolidBrush fill(KtColor(clrDlgEdge));
        g->FillPolygon(&fill, speaker, 7);
        g->DrawLine(&edge, 252, ch - 25, 252, ch - 19);
        g->DrawLine(&edge, 254, ch - 28, 254, ch - 16);
    }
    return 0;
}

// ---- caption drag ----

void COrvaloDlg::OnLButtonDown(UINT nFlags, CPoint point) {
    CRect client;
    GetClientRect(&client);
    // PtInRect leaves out the right and bottom edges: in a client 600 wide the band takes x 0 to
    // 558 and y 0 to 33.
    const CRect band(client.left, client.top, client.right - kCaptionBandRightMargin, kCaptionBandHeight);
    // A click in the band is not relayed, so a clickable control placed there would not get it
    // from here. The caption message is posted, not sent, so that this handler returns before the
    // system starts its move loop.
    if (band.PtInRect(point)) {
        // The system moves the window while the button stays down.
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    } else {
        Relay(WM_LBUTTONDOWN, point);
    }
    CDialog::OnLButtonDown(nFlags, point);
}

// ---- capture modes ----

void COrvaloDlg::EnableAudioRows(BOOL enable) {
    // Changes the enabled state and leaves visibility alone. The rows are made of three kinds of
    // control, and each kind needs its own lookup.
    for (int id : {IDC_LABEL_AUDIO_DEVICE, IDC_LABEL_AUDIO_LINE})
        if (CKtButton* c = Control(id, CTRLKIND_STATIC)) c->Enable(enable, FALSE);
    for (int id : {IDC_AUDIO_DEVICE, IDC_AUDIO_LINE})
        if (CKtButton* c = Control(id, CTRLKIND_COMBOBOX)) c->Enable(enable, FALSE);
    if (CKtButton* c = Control(IDC_AUDIO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON)) c->Enable(enable, FALSE);
}

namespace {

// Changes visibility and nothing else; the callers set the enabled state separately. Pairs that
// are not found are skipped.
void ShowAll(COrvaloDlg& dlg, std::initializer_list<std::pair<int, UINT>> controls, BOOL show) {
    for (const auto& [id, kind] : controls)
        if (CKtButton* c = dlg.Control(id, kind)) c->Show(show, FALSE);
}

}  // namespace

void COrvaloDlg::ShowScreenControls(BOOL show) {
    // The output format list is also on the list of ShowVideoControls, so hiding one mode can hide
    // a control of the other. SwitchMode's order makes up for that.
    ShowAll(*this,
            {{IDC_VIDEO_OUTPUT_FORMAT, CTRLKIND_COMBOBOX},
             {IDC_FULL_SCREEN, CTRLKIND_RADIO},
             {IDC_CUSTOM_AREA, CTRLKIND_RADIO},
             {IDC_LABEL_X, CTRLKIND_STATIC},
             {IDC_LABEL_Y, CTRLKIND_STATIC},
             {IDC_LABEL_WIDTH, CTRLKIND_STATIC},
             {IDC_LABEL_HEIGHT, CTRLKIND_STATIC},
             {IDC_AREA_X, CTRLKIND_EDIT},
             {IDC_AREA_Y, CTRLKIND_EDIT},
             {IDC_AREA_WIDTH, CTRLKIND_EDIT},
             {IDC_AREA_HEIGHT, CTRLKIND_EDIT},
             {IDC_MANUAL_AREA, CTRLKIND_TEXTBUTTON}},
            show);
    // When hiding, everything below is disabled. When showing, the radio button decides, so a user
    // who chose "Custom Area", went to video mode and came back finds the fields enabled again.
    const BOOL custom = show && IsChecked(IDC_CUSTOM_AREA, CTRLKIND_RADIO);
    for (int id : {IDC_LABEL_X, IDC_LABEL_Y, IDC_LABEL_WIDTH, IDC_LABEL_HEIGHT})
        if (CKtButton* c = Control(id, CTRLKIND_STATIC)) c->Enable(custom, FALSE);
    for (int id : {IDC_AREA_X, IDC_AREA_Y, IDC_AREA_WIDTH, IDC_AREA_HEIGHT})
        if (CKtButton* c = Control(id, CTRLKIND_EDIT)) c->Enable(custom, FALSE);
    if (CKtButton* c = Control(IDC_MANUAL_AREA, CTRLKIND_TEXTBUTTON)) c->Enable(custom, FALSE);

    // Apart from the mouse cursor box, this group is shared with video mode.
    ShowAll(*this,
            {{IDC_LABEL_FRAME_RATE, CTRLKIND_STATIC},
             {IDC_FRAME_RATE, CTRLKIND_COMBOBOX},
             {IDC_CAPTURE_CURSOR, CTRLKIND_CHECK},
             {IDC_RECORD_AUDIO, CTRLKIND_CHECK},
             {IDC_LABEL_AUDIO_DEVICE, CTRLKIND_STATIC},
             {IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX},
             {IDC_AUDIO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON},
             {IDC_LABEL_AUDIO_LINE, CTRLKIND_STATIC},
             {IDC_AUDIO_LINE, CTRLKIND_COMBOBOX}},
            show);
    // The tick of "Record Audio" survives a mode change and decides here whether the rows can be
    // used.
    EnableAudioRows(show && IsChecked(IDC_RECORD_AUDIO));
}

void COrvaloDlg::ShowVideoControls(BOOL show) {
    ShowAll(*this,
            {{IDC_VIDEO_OUTPUT_FORMAT, CTRLKIND_COMBOBOX},
             {IDC_LABEL_VIDEO_DEVICE, CTRLKIND_STATIC},
             {IDC_VIDEO_DEVICE, CTRLKIND_COMBOBOX},
             {IDC_VIDEO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON},
             {IDC_LABEL_VIDEO_FORMAT, CTRLKIND_STATIC},
             {IDC_VIDEO_FORMAT, CTRLKIND_COMBOBOX},
             {IDC_USE_BEST, CTRLKIND_CHECK},
             {IDC_LABEL_FRAME_RATE, CTRLKIND_STATIC},
             {IDC_FRAME_RATE, CTRLKIND_COMBOBOX},
             {IDC_RECORD_AUDIO, CTRLKIND_CHECK},
             {IDC_LABEL_AUDIO_DEVICE, CTRLKIND_STATIC},
             {IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX},
             {IDC_AUDIO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON},
             {IDC_LABEL_AUDIO_LINE, CTRLKIND_STATIC},
             {IDC_AUDIO_LINE, CTRLKIND_COMBOBOX}},
            show);
    // These are missing from the list above because they stay visible in every mode; just their
    // enabled state follows video mode.
    if (CKtButton* c = Control(IDC_RESIZE, CTRLKIND_CHECK)) c->Enable(show, FALSE);
    for (int id : {IDC_RESIZE_WIDTH, IDC_RESIZE_HEIGHT})
        if (CKtButton* c = Control(id, CTRLKIND_EDIT)) c->Enable(show, FALSE);
    if (CKtButton* c = Control(IDC_LABEL_RESIZE_X, CTRLKIND_STATIC)) c->Enable(show, FALSE);
    EnableAudioRows(show && IsChecked(IDC_RECORD_AUDIO));
}

void COrvaloDlg::ShowAudioControls(BOOL show) {
    // "Record Audio" is not on this list and so stays hidden in audio mode, where the device and
    // line rows move up into the space left by the other modes' settings.
    ShowAll(*this,
            {{IDC_AUDIO_OUTPUT_FORMAT, CTRLKIND_COMBOBOX},
             {IDC_LABEL_AUDIO_DEVICE, CTRLKIND_STATIC},
             {IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX},
             {IDC_AUDIO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON},
             {IDC_LABEL_AUDIO_LINE, CTRLKIND_STATIC},
             {IDC_AUDIO_LINE, CTRLKIND_COMBOBOX}},
            show);
    // In audio mode the rows are usable whatever the "Record Audio" tick says. Nothing is done
    // when hiding, because the mode shown next sets the rows by that tick.
    if (show) EnableAudioRows(TRUE);
    // The place is worked out from the table each time, not from the current position, so repeated
    // calls do not add up: the device list goes to y 130 when shown and back to 190 when hidden.
    const int lift = show ? kAudioModeLift : 0;
    for (const Place& p : kPlaces) {
        if (!IsAudioRow(p.id)) continue;
        if (CKtButton* c = Control(p.id, p.kind)) c->Move(p.x, p.y - lift, p.w, p.h, FALSE);
    }
}

void COrvaloDlg::SwitchMode(int mode) {
    // The index in this array is the mode number, so the order has to match the ModeScreen,
    // ModeVideo and ModeAudio values.
    const int tabs[] = {IDC_TAB_SCREEN, IDC_TAB_VIDEO, IDC_TAB_AUDIO};
    for (int m = 0; m < 3; ++m)
        if (CKtCheck* tab = Check(tabs[m], CTRLKIND_TABLEBUTTON)) tab->SetCheck(m == mode, FALSE);
    // All hiding comes before any showing, because the modes share controls. On a change to screen
    // mode, ShowVideoControls(FALSE) hides the frame rate list and ShowScreenControls(TRUE) brings
    // it back; the other way round it would stay hidden. Leaving audio mode also moves the audio
    // rows down before they are shown again.
    if (mode != ModeScreen) ShowScreenControls(FALSE);
    if (mode != ModeVideo) ShowVideoControls(FALSE);
    if (mode != ModeAudio) ShowAudioControls(FALSE);
    if (mode == ModeScreen) ShowScreenControls(TRUE);
    if (mode == ModeVideo) ShowVideoControls(TRUE);
    if (mode == ModeAudio) ShowAudioControls(TRUE);
    if (CKtButton* pip = Control(IDC_PIP, CTRLKIND_TEXTBUTTON)) pip->Enable(mode != ModeAudio, FALSE);

    // Screen and video mode share one frame rate list, so it is filled anew for the mode just
    // chosen. Audio mode does not show it and needs no filling.
    if (mode == ModeScreen) FillScreenFrameRates();
    if (mode == ModeVideo) FillVideoFrameRates();
    // Comes after the tabs and lists have been switched, so that it works on the state of the new
    // mode.
    AdjustOutputExtension();
    Invalidate(FALSE);
}

// Turns the tab's identifier into a mode number by its distance from the first tab, giving 1 for
// the video tab. The three tab identifiers have to be consecutive and in mode order.
void COrvaloDlg::OnModeTab(UINT nID) { SwitchMode(static_cast<int>(nID) - IDC_TAB_SCREEN); }

void COrvaloDlg::ShowSettingsEditWindows(BOOL show) {
    // The area fields belong to screen mode. Without this test, a call with TRUE in video mode
    // would bring them up on top of the video device list, which occupies the same row.
    if (GetCaptureMode() == ModeScreen) {
        for (int id : {IDC_AREA_X, IDC_AREA_Y, IDC_AREA_WIDTH, IDC_AREA_HEIGHT})
            if (CKtButton* c = Control(id, CTRLKIND_EDIT)) c->Show(show, FALSE);
        if (CKtButton* c = Control(IDC_MANUAL_AREA, CTRLKIND_TEXTBUTTON)) c->Show(show, FALSE);
    }
    // These three fields are part of every mode, so they follow the argument without a test.
    // Disabled fields are shown and hidden too, their enabled state being left as it is.
    for (int id : {IDC_RESIZE_WIDTH, IDC_RESIZE_HEIGHT, IDC_OUTPUT_FILE})
        if (CKtButton* c = Control(id, CTRLKIND_EDIT)) c->Show(show, FALSE);
}
