/*
 * Edits the settings of seven audio effects, one tab page per effect, while a capture runs so that
 * changes take effect immediately. m_rec is the hub: the constructor fills it from the settings
 * file, ShowValues copies it to the controls, the handlers write changes back, and SendParameters
 * and SendPage pass it to the engine. A page number is also the effect's index in the engine, so
 * the effects must be added in page order to an emptied list before anything is sent. Without a
 * capture object the dialog still edits the record. OnOK saves it, OnCancel does not.
 */
#include "KtAudioEffectDlg.h"

#include "ColorScheme.h"
#include "KtCheck.h"
#include "KtComboBox.h"
#include "KtEdit.h"
#include "KtSlider.h"
#include "KtStatic.h"
#include "KtTableButton.h"
#include "KtTextButton.h"
#include "OrvaloDlg.h"  // g_nRecordVolume
#include "VFVideoCaptureX.h"
#include "mfc/CWaitCursor.h"

#include <algorithm>
#include <cwchar>

using namespace Gdiplus;

// Shared by all instances, so the dialog reopens on the page it was closed on as long as the
// process lives. Finish() sets it.
int CKtAudioEffectDlg::s_nLastPage = 0;

namespace {

constexpr int W = CKtAudioEffectDlg::kWidth;
constexpr int H = CKtAudioEffectDlg::kHeight;

// Engine effect type codes, in page order.
constexpr long kEffectTypes[CKtAudioEffectDlg::PageCount] = {0, 6, 4, 5, 15, 18, 13};
// The tables here are indexed by page number, so a new page needs its entry at the same position
// in each of them.
constexpr const wchar_t* kTabTexts[CKtAudioEffectDlg::PageCount] = {
    L"Amplify", L"Equlizer", L"Dinamic Amplify", L"Echo", L"3D Sound", L"True Bass", L"Pitch"};
// Each tab starts where the one before it ends, for example 170 + 120 = 290. The last one ends at
// 510 + 84 = 594, which is kTabsRight; a change of one width moves everything after it.
constexpr int kTabX[CKtAudioEffectDlg::PageCount] = {10, 90, 170, 290, 350, 430, 510};
constexpr int kTabWidth[CKtAudioEffectDlg::PageCount] = {80, 80, 120, 60, 80, 80, 84};
constexpr const wchar_t* kBandTexts[10] = {L"60", L"170", L"310", L"600", L"1K",
                                           L"3K", L"6K", L"12K", L"14K", L"16K"};
// The right edge of the last tab, where the page frame's top line starts.
constexpr int kTabsRight = 594;

// Ids 40 and 41 belong to the preset label and combo box in kItems, so the labels from band 1 on
// take 42 to 50, just below id 51 of the next page. The first band's label has an id of its own.
int BandLabelId(int band) { return band == 0 ? CKtAudioEffectDlg::IDC_BAND_LABEL_FIRST : 41 + band; }

// One control of a page: id, kind, place, text (statics, checks), slider range.
struct Item {
    // Index into m_pages, which decides with which tab the control is shown, hidden and enabled.
    int page;
    int id;
    UINT kind;
    // LayoutControls() passes x and w through Resolve(); y and h are used as they stand.
    int x, y, w, h;  // w and h may depend on the client width: see Place()
    const wchar_t* text;
    double lo, hi;
};

// Widths given relative to the client width are written as negative
// numbers: -n means W - n.
int Resolve(int v, int width) { return v < 0 ? width + v : v; }

// A slider and its value label are placed to meet at the right: with x 20 and w -90 the slider
// ends at W - 70, and the label starts at W - 69. Where a slider has a value label, the label's id
// is the slider's plus one, which OnSliderChanged() relies on. The equaliser's bands are not
// listed because CreateControls() and LayoutControls() handle them in loops.
const Item kItems[] = {
    {0, 24, CTRLKIND_STATIC, 20, 200, 60, 22, L"Volume", 0, 0},
    {0, 25, CTRLKIND_SLIDER, 80, 200, -160, 18, nullptr, 0, 400},
    {0, 26, CTRLKIND_STATIC, -79, 200, 50, 22, L"100%", 0, 0},
    {1, 40, CTRLKIND_STATIC, 40, 330, 50, 22, L"Preset", 0, 0},
    {1, 41, CTRLKIND_COMBOBOX, 91, 328, -203, 22, nullptr, 0, 0},
    {2, 51, CTRLKIND_STATIC, 20, 130, 200, 22, L"Maximum Amplification", 0, 0},
    {2, 52, CTRLKIND_SLIDER, 20, 155, -90, 18, nullptr, 100, 2000},
    {2, 53, CTRLKIND_STATIC, -69, 155, 58, 22, L"1000", 0, 0},
    {2, 54, CTRLKIND_STATIC, 20, 185, 200, 22, L"Attack", 0, 0},
    {2, 55, CTRLKIND_SLIDER, 20, 210, -90, 18, nullptr, 10, 10000},
    {2, 56, CTRLKIND_STATIC, -69, 210, 58, 22, L"10", 0, 0},
    {2, 57, CTRLKIND_STATIC, 20, 240, 200, 22, L"Release Time", 0, 0},
    {2, 58, CTRLKIND_SLIDER, 20, 265, -90, 18, nullptr, 10, 10000},
    {2, 59, CTRLKIND_STATIC, -69, 265, 58, 22, L"10", 0, 0},
    {3, 60, CTRLKIND_STATIC, 20, 130, 200, 22, L"Delay", 0, 0},
    {3, 61, CTRLKIND_SLIDER, 20, 155, -90, 18, nullptr, 0, 30000},
    {3, 62, CTRLKIND_STATIC, -69, 155, 58, 22, L"0", 0, 0},
    {3, 63, CTRLKIND_STATIC, 20, 185, 200, 22, L"Gain", 0, 0},
    {3, 64, CTRLKIND_SLIDER, 20, 210, -90, 18, nullptr, 0, 10000},
    {3, 65, CTRLKIND_STATIC, -69, 210, 58, 22, L"0", 0, 0},
    {3, 66, CTRLKIND_CHECK, 20, 240, 130, 22, L"Kill Main Signal", 0, 0},
    {3, 67, CTRLKIND_CHECK, 180, 240, 85, 22, L"Highpass", 0, 0},
    {3, 68, CTRLKIND_STATIC, 295, 245, 98, 22, L"Echoes Count", 0, 0},
    {3, 69, CTRLKIND_EDIT, 394, 241, 50, 22, nullptr, 0, 0},
    {4, 70, CTRLKIND_STATIC, 20, 185, 200, 22, L"3D Amplification", 0, 0},
    {4, 71, CTRLKIND_SLIDER, 20, 210, -90, 18, nullptr, 0, 10000},
    {4, 72, CTRLKIND_STATIC, -69, 210, 58, 22, L"500", 0, 0},
    {5, 73, CTRLKIND_STATIC, 20, 185, 200, 22, L"Volume", 0, 0},
    {5, 74, CTRLKIND_SLIDER, 20, 210, -90, 18, nullptr, 0, 10000},
    {5, 75, CTRLKIND_STATIC, -69, 210, 58, 22, L"500", 0, 0},
    {6, 76, CTRLKIND_STATIC, 20, 130, 300, 22, L"Pitch - 0 means not changed", 0, 0},
    {6, 77, CTRLKIND_SLIDER, 20, 155, -90, 18, nullptr, 0, 2000},
    {6, 78, CTRLKIND_STATIC, -69, 155, 58, 22, L"0", 0, 0},
    {6, 79, CTRLKIND_STATIC, 20, 185, 350, 22, L"Quality - Larger values require more CPU time", 0, 0},
    {6, 80, CTRLKIND_SLIDER, 20, 210, -90, 18, nullptr, 8, 32},
    {6, 81, CTRLKIND_STATIC, -69, 210, 58, 22, L"8", 0, 0},
};

// The echoes count as typed: an empty text counts as 1, values below 1 become 1.
int32_t ParseCount(const CString& text) {
    // Without this test the result would be the same, since wcstoll gives 0 for text without
    // digits and the clamp lifts 0 to 1.
    if (text.IsEmpty()) return 1;
    const long long v = std::wcstoll(text.GetString(), nullptr, 10);
    // Clamping in 64 bits before the cast keeps large input from wrapping: "3000000000" becomes
    // 2147483647 and not a negative count.
    return static_cast<int32_t>(std::clamp<long long>(v, 1, INT32_MAX));
}

}  // namespace

// The two command ranges need consecutive ids: OnTab() gets the page by subtracting the first
// tab's id, and OnEchoCheck() tells its two boxes apart by id.
BEGIN_MESSAGE_MAP(CKtAudioEffectDlg, CKtDialogBase)
    ON_COMMAND_RANGE(IDC_TAB_AMPLIFY, IDC_TAB_PITCH, OnTab)
    ON_COMMAND(IDC_ENABLE, OnEnable)
    ON_COMMAND(IDC_RESET, OnReset)
    ON_COMMAND_RANGE(IDC_ECHO_KILL_MAIN, IDC_ECHO_HIGH_PASS, OnEchoCheck)
    ON_CONTROL(EN_CHANGE, IDC_ECHO_COUNT, OnEchoCountChange)
    ON_MESSAGE(UM_SLIDERCHANGED, OnSliderChanged)
END_MESSAGE_MAP()

CKtAudioEffectDlg::CKtAudioEffectDlg(CVFVideoCaptureX* pCapture, CWnd* pParent)
    : CKtDialogBase(pParent), m_pCapture(pCapture), m_rec(CKtAudioEffectFile::Defaults()) {
    // Read goes over a record that already holds the defaults, so a field it leaves untouched
    // still has a usable value.
    CKtAudioEffectFile::Read(CKtAudioEffectFile::Path(), m_rec);
}

// The order of kEffectTypes gives each effect its page number as index, which later calls such as
// AudioEffectEnable(page, ...) use. This holds just when the engine's list is empty beforehand;
// OnInitDialog() clears it first.
void CKtAudioEffectDlg::AddEngineEffects(CVFVideoCaptureX* capture) {
    for (long type : kEffectTypes) capture->AudioEffectAdd(type, FALSE);
}

// The kind passed here has to match the class created under that id, because callers cast the
// result with static_cast. They also test it for null, which is what comes back while there is no
// manager.
CKtButton* CKtAudioEffectDlg::Control(int id, UINT kind) const {
    return m_pUIManager ? m_pUIManager->FindControl(id, kind) : nullptr;
}

CKtSlider* CKtAudioEffectDlg::Slider(int id) const {
    return static_cast<CKtSlider*>(Control(id, CTRLKIND_SLIDER));
}

// Creates the controls and hands them to the manager; positions are set in LayoutControls() and
// the values of m_rec in ShowValues(). The base call comes first, since m_pUIManager is
// dereferenced right after it without a test.
void CKtAudioEffectDlg::CreateControls() {
    CKtDialogBase::CreateControls();
    CKtUIManager& ui = *m_pUIManager;

    auto* volume = new CKtSlider();
    volume->SetNotifyWhileDragging(TRUE);
    volume->SetThumbOnHover(TRUE);
    ui.AddControl(IDC_VOLUME, volume, CTRLKIND_SLIDER);
    // The slider works directly in the units of g_nRecordVolume, which go to SetVolume() without
    // conversion.
    volume->SetRange(600, 1000);
    volume->SetPos(g_nRecordVolume, FALSE);

    // The tabs, the Enable box, the Reset button and the volume slider are not put in m_pages, so
    // they stay visible and usable whichever page is selected or disabled.
    for (int page = 0; page < PageCount; ++page) {
        auto* tab = new CKtTableButton();
        tab->SetLargeCaption(FALSE);
        ui.AddControl(IDC_TAB_AMPLIFY + page, tab, CTRLKIND_TABLEBUTTON);
        tab->SetText(kTabTexts[page], FALSE);
    }
    auto* enable = new CKtCheck();
    ui.AddControl(IDC_ENABLE, enable, CTRLKIND_CHECK);
    enable->SetText(L"Enable", FALSE);
    auto* reset = new CKtTextButton();
    ui.AddControl(IDC_RESET, reset, CTRLKIND_TEXTBUTTON);
    reset->SetText(L"Reset", FALSE);

    // Records the control under its page and hides it. ShowPage() later reveals the controls of
    // one page, so a control added without this call would appear on all of them.
    auto addToPage = [this](int page, int id, UINT kind, CKtButton* c) {
        m_pages[page].push_back({id, kind});
        c->Show(FALSE, FALSE);
    };
    auto makeSlider = [&ui](int id, double lo, double hi) {
        auto* s = new CKtSlider();
        s->SetNotifyWhileDragging(TRUE);
        ui.AddControl(id, s, CTRLKIND_SLIDER);
        s->SetRange(lo, hi);
        return s;
    };
    // Equaliser bands: label and slider per band.
    for (int band = 0; band < 10; ++band) {
        auto* label = new CKtStatic();
        ui.AddControl(BandLabelId(band), label, CTRLKIND_STATIC);
        label->SetText(kBandTexts[band], FALSE);
        label->SetTextAlign(CKtButton::AlignRight);
        addToPage(PageEqualizer, BandLabelId(band), CTRLKIND_STATIC, label);
        // The middle of the range, 100, stands for the engine's 0: a slider position of 0 is sent
        // as -100 and 200 as +100.
        CKtSlider* s = makeSlider(IDC_BAND_FIRST + band, 0, 200);
        addToPage(PageEqualizer, IDC_BAND_FIRST + band, CTRLKIND_SLIDER, s);
    }
    for (const Item& item : kItems) {
        CKtButton* c = nullptr;
        switch (item.kind) {
        case CTRLKIND_STATIC:
            c = new CKtStatic();
            ui.AddControl(item.id, c, item.kind);
            break;
        case CTRLKIND_SLIDER:
            // makeSlider() has already added the slider to the manager, so unlike the other cases
            // this one makes no AddControl call.
            c = makeSlider(item.id, item.lo, item.hi);
            break;
        case CTRLKIND_CHECK:
            c = new CKtCheck();
            ui.AddControl(item.id, c, item.kind);
            break;
        case CTRLKIND_EDIT: {
            auto* e = new CKtEdit();
            e->SetEditOnFocus(FALSE);
            e->SetNumberOnly(TRUE);
            ui.AddControl(item.id, e, item.kind);
            c = e;
            break;
        }
        case CTRLKIND_COMBOBOX: {
            auto* combo = new CKtComboBox();
            combo->SetEditable(FALSE);
            ui.AddControl(item.id, combo, item.kind);
            c = combo;
            break;
        }
        default:
            // Continues the loop over kItems, skipping the code below that would use the null
            // pointer c.
            continue;
        }
        if (item.text) c->SetText(item.text, FALSE);
        addToPage(item.page, item.id, item.kind, c);
    }
    // Agrees with the "100%" its value label starts with, until ShowValues() sets both from m_rec.
    if (CKtSlider* amplify = Slider(IDC_AMPLIFY)) amplify->SetPos(100, FALSE);
}

// Positions everything from the current client size. Controls that do not exist are skipped by
// move(), and nothing is redrawn here.
void CKtAudioEffectDlg::LayoutControls() {
    CKtDialogBase::LayoutControls();
    if (!m_pUIManager) return;
    CRect client;
    GetClientRect(&client);
    const int cw = client.Width();
    const int ch = client.Height();
    auto move = [this](int id, UINT kind, int x, int y, int w, int h) {
        if (CKtButton* c = Control(id, kind)) c->Move(x, y, w, h, FALSE);
    };
    // Starts at x 28 to leave room for the loudspeaker that OnPaintBackground() draws between x 10
    // and 24.
    move(IDC_VOLUME, CTRLKIND_SLIDER, 28, ch - 30, 140, 18);
    for (int page = 0; page < PageCount; ++page)
        move(IDC_TAB_AMPLIFY + page, CTRLKIND_TABLEBUTTON, kTabX[page], 40, kTabWidth[page], 30);
    move(IDC_ENABLE, CTRLKIND_CHECK, 20, 80, 85, 22);
    move(IDC_RESET, CTRLKIND_TEXTBUTTON, cw - 100, 80, 80, 22);
    // Rows are 21 pixels apart: the last band sits at 110 + 21 * 9 = 299 and its label ends at
    // 319, above the preset row at 328.
    for (int band = 0; band < 10; ++band) {
        move(BandLabelId(band), CTRLKIND_STATIC, 20, 110 + 21 * band, 60, 20);
        move(IDC_BAND_FIRST + band, CTRLKIND_SLIDER, 90, 110 + 21 * band, cw - 190, 18);
    }
    for (const Item& item : kItems)
        move(item.id, item.kind, Resolve(item.x, cw), item.y, Resolve(item.w, cw), item.h);
}

// Returns a reference into m_rec, so OnEnable() can assign through it. The default case serves the
// pitch page but would also catch -1, so a result of SelectedPage() has to be checked before it is
// passed in.
int32_t& CKtAudioEffectDlg::EnabledFlag(int page) {
    switch (page) {
    case PageAmplify: return m_rec.amplifyEnabled;
    case PageEqualizer: return m_rec.equalizerEnabled;
    case PageDynamic: return m_rec.dynamicEnabled;
    case PageEcho: return m_rec.echoEnabled;
    case PageSound3D: return m_rec.sound3DEnabled;
    case PageBass: return m_rec.bassEnabled;
    default: return m_rec.pitchEnabled;
    }
}

// The tabs' check marks are the record of which page is open; no member holds it. Returns -1 when
// no tab is checked, and callers must handle that.
int CKtAudioEffectDlg::SelectedPage() const {
    for (int page = 0; page < PageCount; ++page) {
        auto* tab = static_cast<CKtTableButton*>(Control(IDC_TAB_AMPLIFY + page, CTRLKIND_TABLEBUTTON));
        if (tab && tab->GetCheck()) return page;
    }
    return -1;
}

// Needs a page from 0 to PageCount - 1, as it indexes m_pages with it. It leaves exactly that
// page's tab checked, which SelectedPage() depends on. Nothing is redrawn, so a caller on a
// visible dialog has to invalidate it, as OnTab() does.
void CKtAudioEffectDlg::ShowPage(int page) {
    for (int p = 0; p < PageCount; ++p) {
        if (p == page) continue;
        for (const PageControl& pc : m_pages[p])
            if (CKtButton* c = Control(pc.id, pc.kind)) c->Show(FALSE, FALSE);
        if (auto* tab = static_cast<CKtTableButton*>(Control(IDC_TAB_AMPLIFY + p, CTRLKIND_TABLEBUTTON)))
            tab->SetCheck(0, FALSE);
    }
    for (const PageControl& pc : m_pages[page])
        if (CKtButton* c = Control(pc.id, pc.kind)) c->Show(TRUE, FALSE);
    if (auto* tab = static_cast<CKtTableButton*>(Control(IDC_TAB_AMPLIFY + page, CTRLKIND_TABLEBUTTON)))
        tab->SetCheck(1, FALSE);
    // The one Enable box serves all pages and therefore has to be reloaded from the new page's
    // flag on each switch.
    if (auto* enable = static_cast<CKtCheck*>(Control(IDC_ENABLE, CTRLKIND_CHECK)))
        enable->SetCheck(EnabledFlag(page) ? 1 : 0, FALSE);
}

// Greys the page's own controls. The Enable box is not among them, so a disabled effect can be
// switched on again.
void CKtAudioEffectDlg::EnablePage(int page, BOOL enable, BOOL redraw) {
    for (const PageControl& pc : m_pages[page])
        if (CKtButton* c = Control(pc.id, pc.kind)) c->Enable(enable, redraw);
}

// The format must take exactly one int: "%d%%" turns 150 into "150%". The label is redrawn even
// when ShowValues() was called without redraw.
void CKtAudioEffectDlg::SetLabel(int id, int value, const wchar_t* format) {
    CString text;
    text.Format(format, value);
    if (CKtButton* c = Control(id, CTRLKIND_STATIC)) c->SetText(text, TRUE);
}

void CKtAudioEffectDlg::SetSlider(int id, int value, BOOL redraw) {
    if (CKtSlider* s = Slider(id)) s->SetPos(value, redraw);
}

// Copies one page of m_rec to its controls and sends nothing to the engine itself. Handlers for
// single sliders do not use it, as they update just the label next to the slider moved.
void CKtAudioEffectDlg::ShowValues(int page, BOOL redraw) {
    switch (page) {
    case PageAmplify:
        SetSlider(IDC_AMPLIFY, m_rec.amplifyLevel, redraw);
        SetLabel(IDC_AMPLIFY_VALUE, m_rec.amplifyLevel, L"%d%%");
        break;
    case PageEqualizer:
        for (int band = 0; band < 10; ++band) SetSlider(IDC_BAND_FIRST + band, m_rec.equalizerBand[band], redraw);
        if (auto* combo = static_cast<CKtComboBox*>(Control(IDC_PRESET, CTRLKIND_COMBOBOX)))
            combo->SetCurSel(m_rec.equalizerPreset, redraw);
        break;
    case PageDynamic:
        SetSlider(IDC_DYN_MAX, m_rec.dynamicMaxAmp, redraw);
        SetLabel(IDC_DYN_MAX_VALUE, m_rec.dynamicMaxAmp);
        SetSlider(IDC_DYN_ATTACK, m_rec.dynamicAttack, redraw);
        SetLabel(IDC_DYN_ATTACK_VALUE, m_rec.dynamicAttack);
        SetSlider(IDC_DYN_RELEASE, m_rec.dynamicRelease, redraw);
        SetLabel(IDC_DYN_RELEASE_VALUE, m_rec.dynamicRelease);
        break;
    case PageEcho: {
        SetSlider(IDC_ECHO_DELAY, m_rec.echoDelay, redraw);
        SetLabel(IDC_ECHO_DELAY_VALUE, m_rec.echoDelay);
        SetSlider(IDC_ECHO_GAIN, m_rec.echoGain, redraw);
        SetLabel(IDC_ECHO_GAIN_VALUE, m_rec.echoGain);
        if (auto* kill = static_cast<CKtCheck*>(Control(IDC_ECHO_KILL_MAIN, CTRLKIND_CHECK)))
            kill->SetCheck(m_rec.echoKillMain ? 1 : 0, redraw);
        if (auto* high = static_cast<CKtCheck*>(Control(IDC_ECHO_HIGH_PASS, CTRLKIND_CHECK)))
            high->SetCheck(m_rec.echoHighPass ? 1 : 0, redraw);
        CString count;
        count.Format(L"%d", m_rec.echoCount);
        if (CKtButton* edit = Control(IDC_ECHO_COUNT, CTRLKIND_EDIT)) edit->SetText(count, redraw);
        break;
    }
    case PageSound3D:
        SetSlider(IDC_SOUND3D, m_rec.sound3DAmp, redraw);
        SetLabel(IDC_SOUND3D_VALUE, m_rec.sound3DAmp);
        break;
    case PageBass:
        SetSlider(IDC_BASS, m_rec.bassVolume, redraw);
        SetLabel(IDC_BASS_VALUE, m_rec.bassVolume);
        break;
    case PagePitch:
        SetSlider(IDC_PITCH, m_rec.pitch, redraw);
        // The slider runs from 0 to 2000 with no change of pitch at 1000, and the label shows the
        // distance from there: 1000 gives 0, 750 gives -250. The record and the engine keep the
        // unshifted value.
        SetLabel(IDC_PITCH_VALUE, m_rec.pitch - 1000);
        SetSlider(IDC_PITCH_QUALITY, m_rec.pitchQuality, redraw);
        SetLabel(IDC_PITCH_QUALITY_VALUE, m_rec.pitchQuality);
        break;
    }
}

// Sends a page's values but not its on/off state, so it can be called for every slider step. The
// page constant goes along as the engine's effect index.
void CKtAudioEffectDlg::SendParameters(int page) {
    if (!m_pCapture) return;
    switch (page) {
    case PageAmplify:
        // The engine takes hundredths of a percent: 150 is sent as 15000.
        m_pCapture->AudioEffectAmplify(PageAmplify, static_cast<long>(m_rec.amplifyLevel) * 100, FALSE);
        break;
    case PageEqualizer:
        for (int band = 0; band < 10; ++band)
            m_pCapture->AudioEffectEqualizerBand(PageEqualizer, band, m_rec.equalizerBand[band] - 100);
        break;
    case PageDynamic:
        // The engine takes the release time first and third; the attack is
        // kept in the file only.
        m_pCapture->AudioEffectDynamicAmplify(PageDynamic, m_rec.dynamicRelease, m_rec.dynamicMaxAmp,
                                              m_rec.dynamicRelease);
        break;
    case PageEcho:
        m_pCapture->AudioEffectEcho(PageEcho, m_rec.echoGain, m_rec.echoDelay, m_rec.echoHighPass, m_rec.echoKillMain,
                                    m_rec.echoCount);
        break;
    case PageSound3D:
        m_pCapture->AudioEffectSound3D(PageSound3D, m_rec.sound3DAmp);
        break;
    case PageBass:
        m_pCapture->AudioEffectTrueBass(PageBass, 200, FALSE, m_rec.bassVolume);
        break;
    case PagePitch:
        m_pCapture->AudioEffectPitch(PagePitch, 9, m_rec.pitch, m_rec.pitchQuality, FALSE);
        break;
    }
}

// Brings one effect fully up to date. The values go first, so that an effect is switched on with
// its settings in place; the equaliser is refreshed last, after its bands and its state are set.
void CKtAudioEffectDlg::SendPage(int page) {
    if (!m_pCapture) return;
    SendParameters(page);
    m_pCapture->AudioEffectEnable(page, EnabledFlag(page) ? TRUE : FALSE);
    if (page == PageEqualizer) m_pCapture->AudioEffectEqualizerRefresh(PageEqualizer, 9, FALSE);
}

BOOL CKtAudioEffectDlg::OnInitDialog() {
    CKtDialogBase::OnInitDialog();
    MoveWindow(0, 0, kWidth, kHeight);
    CenterWindow();
    SetWindowText(L"Audio Effect Settings");

    // Keeps the index into m_pages valid whatever the static holds.
    const int page = std::clamp(s_nLastPage, 0, PageCount - 1);
    ShowPage(page);

    if (m_pCapture) {
        // The order matters: the list is emptied so that AddEngineEffects() gives the effects
        // indexes from 0, and they must be there before SendPage() addresses them by page number
        // below.
        m_pCapture->ClearAudioEffects();
        m_pCapture->SetAudioEffectsEnabled(TRUE);
        AddEngineEffects(m_pCapture);
        m_pCapture->SetAudioPlaybackEnabled(TRUE);
        m_pCapture->SetAudioRecordEnabled(FALSE);
        m_pCapture->StartCapture();
        // The list has to be filled before the loop below, where ShowValues() selects the saved
        // preset by its index. The names are the engine's own because OnComboSelChange() hands the
        // chosen text back to it.
        if (auto* combo = static_cast<CKtComboBox*>(Control(IDC_PRESET, CTRLKIND_COMBOBOX))) {
            const long presets = m_pCapture->AudioEffectEqualizerPresetCount();
            for (long i = 0; i < presets; ++i) combo->AddString(m_pCapture->AudioEffectEqualizerPresetName(i));
        }
    }
    // Covers the hidden pages too: their effects take part in the sound as well, and switching
    // tabs later neither reloads values nor sends any.
    for (int p = 0; p < PageCount; ++p) {
        EnablePage(p, EnabledFlag(p) ? TRUE : FALSE, FALSE);
        ShowValues(p, FALSE);
        SendPage(p);
    }
    if (m_pCapture) m_pCapture->SetVolume(g_nRecordVolume);
    // From here on OnEchoCountChange() accepts edit notices; set earlier, it would let a notice
    // sent while the controls are filled change the record.
    m_bInitialized = TRUE;
    return TRUE;
}

void CKtAudioEffectDlg::OnTab(UINT nID) {
    ShowPage(static_cast<int>(nID) - IDC_TAB_AMPLIFY);
    // ShowPage() changed the controls without redrawing them.
    Invalidate(FALSE);
}

// Changes the flag of the open page alone. The effect's values need not be sent again, since
// OnInitDialog() sent them for all pages and the handlers have kept them current.
void CKtAudioEffectDlg::OnEnable() {
    const int page = SelectedPage();
    auto* enable = static_cast<CKtCheck*>(Control(IDC_ENABLE, CTRLKIND_CHECK));
    if (page < 0 || !enable) return;
    EnabledFlag(page) = enable->GetCheck() ? 1 : 0;
    EnablePage(page, EnabledFlag(page) ? TRUE : FALSE, TRUE);
    if (m_pCapture) m_pCapture->AudioEffectEnable(page, EnabledFlag(page) ? TRUE : FALSE);
}

// Resets the values of the open page in m_rec, then updates the controls and the engine from it.
// The page's enabled flag and the other pages stay as they are, and the settings file changes just
// if the dialog is closed with OK.
void CKtAudioEffectDlg::OnReset() {
    const int page = SelectedPage();
    const tagKtAudioEffect d = CKtAudioEffectFile::Defaults();
    switch (page) {
    case PageAmplify:
        m_rec.amplifyLevel = d.amplifyLevel;
        break;
    case PageEqualizer:
        m_rec.equalizerPreset = 0;
        // The bands come from the defaults and not from the engine's preset list, so the reset
        // works without a capture object too.
        std::copy(std::begin(d.equalizerBand), std::end(d.equalizerBand), std::begin(m_rec.equalizerBand));
        break;
    case PageDynamic:
        m_rec.dynamicMaxAmp = d.dynamicMaxAmp;
        m_rec.dynamicAttack = d.dynamicAttack;
        m_rec.dynamicRelease = d.dynamicRelease;
        break;
    case PageEcho:
        m_rec.echoDelay = d.echoDelay;
        m_rec.echoGain = d.echoGain;
        m_rec.echoCount = d.echoCount;
        m_rec.echoKillMain = d.echoKillMain;
        m_rec.echoHighPass = d.echoHighPass;
        break;
    case PageSound3D:
        m_rec.sound3DAmp = d.sound3DAmp;
        break;
    case PageBass:
        m_rec.bassVolume = d.bassVolume;
        break;
    case PagePitch:
        m_rec.pitch = d.pitch;
        m_rec.pitchQuality = d.pitchQuality;
        break;
    default:
        // No tab is checked: returning here keeps -1 from reaching ShowValues() and SendPage().
        return;
    }
    ShowValues(page, TRUE);
    SendPage(page);
}

// The conditional below selects the field itself and not its value, so the assignment writes into
// m_rec. Both flags travel in one engine call with the delay, gain and count, hence the whole page
// is sent.
void CKtAudioEffectDlg::OnEchoCheck(UINT nID) {
    auto* check = static_cast<CKtCheck*>(Control(static_cast<int>(nID), CTRLKIND_CHECK));
    if (!check) return;
    (nID == IDC_ECHO_KILL_MAIN ? m_rec.echoKillMain : m_rec.echoHighPass) = check->GetCheck() ? 1 : 0;
    SendParameters(PageEcho);
}

void CKtAudioEffectDlg::OnEchoCountChange() {
    // An edit that is still empty would be read as 1 and replace the count loaded from the file.
    if (!m_bInitialized) return;
    CString text;
    if (CKtButton* edit = Control(IDC_ECHO_COUNT, CTRLKIND_EDIT)) edit->GetText(text);
    // The typed text is left alone: after "0" the edit still shows 0 while the record and the
    // engine get 1.
    m_rec.echoCount = ParseCount(text);
    SendParameters(PageEcho);
}

// Stores the new position in m_rec, updates the value label and informs the engine, in that order
// where all three apply. Positions are cut to whole numbers for the record and label.
LRESULT CKtAudioEffectDlg::OnSliderChanged(WPARAM wParam, LPARAM) {
    auto* slider = reinterpret_cast<CKtSlider*>(wParam);
    if (!slider || !m_pUIManager) return 0;
    const int id = slider->GetID();
    // A posted notice may arrive after the dialog's manager is gone or for
    // a slider of another window: only our own are acted on.
    if (Slider(id) != slider) return 0;
    const double pos = slider->GetPos();
    const int v = static_cast<int>(pos);
    if (id == IDC_VOLUME) {
        // The volume is no part of m_rec; Finish() reads it from the slider when the dialog
        // closes.
        if (m_pCapture) m_pCapture->SetVolume(v);
    } else if (id == IDC_AMPLIFY) {
        m_rec.amplifyLevel = v;
        SetLabel(IDC_AMPLIFY_VALUE, v, L"%d%%");
        // Sends the uncut position: at 150.5 the record and label say 150 while the engine gets
        // 15050. A later SendPage() works from the record and sends 15000.
        if (m_pCapture) m_pCapture->AudioEffectAmplify(PageAmplify, static_cast<long>(pos * 100), FALSE);
    } else if (id >= IDC_BAND_FIRST && id <= IDC_BAND_LAST) {
        const int band = id - IDC_BAND_FIRST;
        m_rec.equalizerBand[band] = v;
        if (m_pCapture) m_pCapture->AudioEffectEqualizerBand(PageEqualizer, band, v - 100);
    } else if (id == IDC_DYN_MAX || id == IDC_DYN_ATTACK || id == IDC_DYN_RELEASE) {
        (id == IDC_DYN_MAX ? m_rec.dynamicMaxAmp : id == IDC_DYN_ATTACK ? m_rec.dynamicAttack : m_rec.dynamicRelease) = v;
        // The value label's id follows its slider's, for example 53 after 52, so one call serves
        // three sliders.
        SetLabel(id + 1, v);
        SendParameters(PageDynamic);
    } else if (id == IDC_ECHO_DELAY || id == IDC_ECHO_GAIN) {
        (id == IDC_ECHO_DELAY ? m_rec.echoDelay : m_rec.echoGain) = v;
        SetLabel(id + 1, v);
        SendParameters(PageEcho);
    } else if (id == IDC_SOUND3D) {
        m_rec.sound3DAmp = v;
        SetLabel(IDC_SOUND3D_VALUE, v);
        SendParameters(PageSound3D);
    } else if (id == IDC_BASS) {
        m_rec.bassVolume = v;
        SetLabel(IDC_BASS_VALUE, v);
        SendParameters(PageBass);
    } else if (id == IDC_PITCH) {
        m_rec.pitch = v;
        SetLabel(IDC_PITCH_VALUE, v - 1000);
        SendParameters(PagePitch);
    } else if (id == IDC_PITCH_QUALITY) {
        m_rec.pitchQuality = v;
        SetLabel(IDC_PITCH_QUALITY_VALUE, v);
        SendParameters(PagePitch);
    }
    return 0;
}

// Applies the chosen preset by name, then reads the bands back, so that the sliders and m_rec show
// what the engine now uses. Without a capture object the choice is recorded and the bands keep
// their values.
LRESULT CKtAudioEffectDlg::OnComboSelChange(WPARAM wParam, LPARAM) {
    auto* combo = static_cast<CKtComboBox*>(Control(IDC_PRESET, CTRLKIND_COMBOBOX));
    if (!combo || reinterpret_cast<CKtButton*>(wParam) != combo) return 0;
    // GetCurSel() can give a negative index when nothing is selected; the record then gets 0.
    m_rec.equalizerPreset = std::max(0, combo->GetCurSel());
    if (!m_pCapture) return 0;
    CString name;
    combo->GetText(name);
    m_pCapture->AudioEffectEqualizerPresetApply(PageEqualizer, name);
    for (int band = 0; band < 10; ++band) {
        // The reverse of the shift made when sending: an engine value of -20 becomes slider
        // position 80.
        const int value = static_cast<int>(m_pCapture->AudioEffectEqualizerBandGet(PageEqualizer, band)) + 100;
        SetSlider(IDC_BAND_FIRST + band, value, TRUE);
        m_rec.equalizerBand[band] = value;
    }
    return 0;
}

// Runs for OK and Cancel alike, so the volume and the last page are kept even when the effect
// settings are not. It has to come before the base class closes the dialog, because it reads both
// from the controls.
void CKtAudioEffectDlg::Finish() {
    if (CKtSlider* volume = Slider(IDC_VOLUME)) g_nRecordVolume = static_cast<int>(volume->GetPos());
    const int page = SelectedPage();
    if (page >= 0) s_nLastPage = page;
}

// Saves the record and stops the capture that OnInitDialog() started, before the base class ends
// the dialog.
void CKtAudioEffectDlg::OnOK() {
    Finish();
    CKtAudioEffectFile::Write(CKtAudioEffectFile::Path(), m_rec);
    {
        // The inner block limits the wait cursor to the stop call; its destructor restores the
        // cursor before the dialog closes.
        CWaitCursor wait;
        if (m_pCapture) m_pCapture->StopCapture();
    }
    CKtDialogBase::OnOK();
}

// Differs from OnOK() in not writing m_rec, so the file keeps its earlier settings for the next
// time the dialog opens.
void CKtAudioEffectDlg::OnCancel() {
    Finish();
    {
        CWaitCursor wait;
        if (m_pCapture) m_pCapture->StopCapture();
    }
    CKtDialogBase::OnCancel();
}

// wParam carries the GDI+ Graphics to draw on. The base class paints first, so that the frame and
// loudspeaker land on top of its background.
LRESULT CKtAudioEffectDlg::OnPaintBackground(WPARAM wParam, LPARAM lParam) {
    CKtDialogBase::OnPaintBackground(wParam, lParam);
    auto* g = reinterpret_cast<Graphics*>(wParam);
    if (!g) return 0;
    CRect client;
    GetClientRect(&client);
    const int cw = client.Width();
    const int ch = client.Height();
    // The frame's top is at y 69, the bottom pixel row of the tabs (40 + 30 - 1), and its lower
    // edge at ch - 40 leaves the strip below free for the volume slider.
    Pen pen(KtColor(clrDlgEdge, 255), 1);
    SolidBrush brush(KtColor(clrDlgEdge, 255));
    // The page frame; its top line starts at the last tab's right edge.
    g->DrawLine(&pen, 10, 69, 10, ch - 40);
    g->DrawLine(&pen, 10, ch - 40, cw - 11, ch - 40);
    g->DrawLine(&pen, cw - 11, 69, cw - 11, ch - 40);
    g->DrawLine(&pen, kTabsRight, 69, cw - 11, 69);
    // A loudspeaker left of the volume slider, with two sound waves.
    const Point speaker[] = {Point(10, ch - 25), Point(16, ch - 25), Point(20, ch - 31), Point(20, ch - 13),
                             Point(16, ch - 19), Point(10, ch - 19), Point(10, ch - 25)};
    // The outline repeats its first point, hence 7 points for six corners; it is symmetric about
    // ch - 22, as are the two waves.
    g->FillPolygon(&brush, speaker, 7);
    g->DrawLine(&pen, 22, ch - 25, 22, ch - 19);
    g->DrawLine(&pen, 24, ch - 28, 24, ch - 16);
    return 0;
}
