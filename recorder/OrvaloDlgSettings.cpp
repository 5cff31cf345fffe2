// The capture settings: the lists filled from the engine, how choices in
// them affect each other, and how the controls become engine values.

#include "OrvaloDlg.h"

#include "KtCheck.h"
#include "KtComboBox.h"
#include "KtEdit.h"

#include <charconv>
#include <cwctype>

namespace {

const wchar_t* const kScreenFrameRates[] = {L"5", L"10", L"15", L"20", L"25", L"29", L"29.97", L"30"};
// An index into the list above, so it must be adjusted when rates are inserted before "15".
constexpr int kScreenFrameRateDefault = 2;  // "15"

const wchar_t* const kSampleRates[] = {L"48000 Hz", L"44100 Hz", L"32000 Hz", L"24000 Hz", L"22050 Hz",
                                       L"16000 Hz", L"12000 Hz", L"11025 Hz", L"8000 Hz"};
// Runs parallel to kSampleRates: GetSampleRate uses the list's selected index here, so both arrays
// need the same order and length.
constexpr int kSampleRateValues[] = {48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};

// Entry 0 of both codec lists. ApplyVideoCodec and ApplyAudioFormat recognize it by that position,
// not by its text.
const wchar_t kUncompressed[] = L"Uncompressed";
const wchar_t kPreferredAudioCodec[] = L"PCM";
// The encoder a new user's first recording is made with, so that it comes
// out compressed; "Uncompressed" when the engine lacks it.
const wchar_t kPreferredVideoCodec[] = L"H.264 Video (x264)";
// The preferred video codec once "AVI" is chosen again.
const wchar_t kAviVideoCodec[] = L"MJPEG Compressor";

// Bounds what ReadNumber returns to plus or minus this value. Sums such as x + w in ReadCustomRect
// therefore stay within 2000000 and cannot overflow an int.
constexpr int kNumberLimit = 1000000;

void Fill(CKtComboBox* combo, std::initializer_list<const wchar_t*> items, int selected) {
    if (!combo) return;
    combo->ResetContent();
    for (const wchar_t* item : items) combo->AddString(item);
    combo->SetCurSel(selected, FALSE);
}

}  // namespace

// ---- reading texts ----

int COrvaloDlg::ReadNumber(const CString& text) {
    // Reads a leading whole number and ignores what follows: " -12px" gives -12. Text without
    // leading digits, the empty text included, gives 0, so callers cannot tell it from a real 0.
    const wchar_t* p = text.GetString();
    while (*p && std::iswspace(static_cast<wint_t>(*p))) ++p;
    bool negative = false;
    // The increment steps over either sign, while the comparison makes only "-" negative.
    if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
    long long value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        value = value * 10 + (*p - L'0');
        // Limiting inside the loop keeps value small however many digits follow: it is at most ten
        // times the limit plus 9 before this test, so it cannot overflow.
        if (value > kNumberLimit) {
            value = kNumberLimit;
            break;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

RECT COrvaloDlg::ReadCustomRect() {
    // The fallback is for an empty edit only; text such as "abc" is read as 0.
    auto read = [this](int id, const wchar_t* fallback) {
        CString text = ControlText(id, CTRLKIND_EDIT);
        if (text.IsEmpty()) text = fallback;
        return ReadNumber(text);
    };
    const int x = read(IDC_AREA_X, L"0");
    const int y = read(IDC_AREA_Y, L"0");
    const int w = read(IDC_AREA_WIDTH, L"320");
    const int h = read(IDC_AREA_HEIGHT, L"240");
    // Right and bottom are edges, not sizes: x 100, y 50, width 640 and height 480 give {100, 50,
    // 740, 530}. Callers subtract to get the size back. Zero or negative sizes pass through, and
    // OnStartPause refuses them for recordings.
    return RECT{x, y, x + w, y + h};
}

// Expects a text that starts like "640x480 ". There x is 3 and space is 7, so Left(3) gives "640"
// and Mid(4, 3) gives "480". Without a lowercase "x" the size is 0 by 0, and without a space after
// it the height is 0.
CSize COrvaloDlg::ParseFormatSize(const CString& text) {
    const int x = text.Find(L'x');
    if (x < 0) return CSize(0, 0);
    const int width = ReadNumber(text.Left(x));
    const int space = text.Find(L' ', x);
    const int height = space < 0 ? 0 : ReadNumber(text.Mid(x + 1, space - x - 1));
    return CSize(width, height);
}

CSize COrvaloDlg::GetBestFormatSize() {
    CSize best(0, 0);
    CKtComboBox* formats = Combo(IDC_VIDEO_FORMAT);
    if (!formats) return best;
    // Starting below 0 lets even an entry with area 0 be taken. Among equal areas the first entry
    // stays, as a later one must be larger.
    long long bestArea = -1;
    for (int i = 0; i < formats->GetCount(); ++i) {
        CString text;
        formats->GetLBText(i, text);
        const CSize size = ParseFormatSize(text);
        // Widened before multiplying: two numbers at ReadNumber's limit give 10^12, which does not
        // fit in 32 bits.
        const long long area = static_cast<long long>(size.cx) * size.cy;
        if (area > bestArea) {
            bestArea = area;
            best = size;
        }
    }
    return best;
}

// ---- translators ----

double COrvaloDlg::GetFrameRate() {
    CString text = ControlText(IDC_FRAME_RATE, CTRLKIND_COMBOBOX);
    if (text.IsEmpty()) text = L"10";
    // A leading decimal number, as the C library reads one, in any locale.
    const std::string utf8 = text.ToAnsi();
    const char* p = utf8.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    // from_chars accepts neither leading blanks nor a "+", so both are skipped by hand.
    if (*p == '+') ++p;
    double value = 0.0;
    // When no number can be read, from_chars leaves value alone and the result is 0.0. "29.97"
    // gives 29.97, and text after the number is ignored.
    std::from_chars(p, utf8.c_str() + utf8.size(), value);
    return value;
}

// Screen and video captures use 0. For audio, entry 1 of the list (WMA) gives 5, and WAV, no
// selection or no list gives 4.
int COrvaloDlg::GetOutputFormatCode() {
    if (GetCaptureMode() != ModeAudio) return 0;
    CKtComboBox* formats = Combo(IDC_AUDIO_OUTPUT_FORMAT);
    return formats && formats->GetCurSel() == 1 ? 5 : 4;
}

// Entry 0 is "1 Channel" and entry 1 is "2 Channels", so the count is the index plus 1. No
// selection (-1) gives 0, the same as a missing list.
int COrvaloDlg::GetChannels() { return m_pChannels ? m_pChannels->GetCurSel() + 1 : 0; }

// Only entry 0 means 8 bits; another entry, no selection or a missing list gives 16.
int COrvaloDlg::GetBitsPerSample() { return m_pBits && m_pBits->GetCurSel() == 0 ? 8 : 16; }

int COrvaloDlg::GetSampleRate() {
    CKtComboBox* rates = Combo(IDC_SAMPLE_RATE);
    const int index = rates ? rates->GetCurSel() : -1;
    // Covers a missing list, no selection and an index beyond the table; the fallback is also the
    // list's default entry.
    if (index < 0 || index >= static_cast<int>(std::size(kSampleRateValues))) return 48000;
    return kSampleRateValues[index];
}

CString COrvaloDlg::GetAudioLine() { return ControlText(IDC_AUDIO_LINE, CTRLKIND_COMBOBOX); }

// The picture size that the picture-in-picture dialog is given for the current mode. Audio has no
// picture and gives 0 by 0; a custom screen area is given as typed, without the rounding to 4.
CSize COrvaloDlg::GetPipBaseSize() {
    switch (GetCaptureMode()) {
    case ModeScreen: {
        if (!IsChecked(IDC_CUSTOM_AREA, CTRLKIND_RADIO))
            return CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
        const RECT r = ReadCustomRect();
        return CSize(r.right - r.left, r.bottom - r.top);
    }
    case ModeVideo:
        if (IsChecked(IDC_USE_BEST)) return GetBestFormatSize();
        return ParseFormatSize(ControlText(IDC_VIDEO_FORMAT, CTRLKIND_COMBOBOX));
    default:
        return CSize(0, 0);
    }
}

void COrvaloDlg::ApplyScreenArea(BOOL roundTo4) {
    if (!IsChecked(IDC_CUSTOM_AREA, CTRLKIND_RADIO)) {
        m_capture.SetScreenFullScreen(TRUE);
        return;
    }
    const RECT r = ReadCustomRect();
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    // Recordings pass TRUE, previews FALSE. The upper left corner stays and the other edges move
    // inwards: {10, 20, 333, 261} has the size 323 by 241, becomes 320 by 240 and ends at 330 and
    // 260.
    if (roundTo4) {
        w = w / 4 * 4;
        h = h / 4 * 4;
    }
    m_capture.SetScreenFullScreen(FALSE);
    m_capture.SetScreenLeft(r.left);
    m_capture.SetScreenTop(r.top);
    m_capture.SetScreenRight(r.left + w);
    m_capture.SetScreenBottom(r.top + h);
}

void COrvaloDlg::ApplyVideoSource() {
    // A format is named only when the engine is not to choose the best one itself; OnUseBest greys
    // the format list to match.
    if (IsChecked(IDC_USE_BEST)) {
        m_capture.SetVideoFormatUseBest(TRUE);
    } else {
        m_capture.SetVideoFormatUseBest(FALSE);
        m_capture.SetVideoFormat(ControlText(IDC_VIDEO_FORMAT, CTRLKIND_COMBOBOX));
    }
    m_capture.SetVideoInputDevice(ControlText(IDC_VIDEO_DEVICE, CTRLKIND_COMBOBOX));
    m_capture.SetVideoFrameRate(GetFrameRate());
}

void COrvaloDlg::ApplyResizeSettings() {
    if (IsChecked(IDC_RESIZE)) {
        m_capture.SetVideoResizeEnabled(TRUE);
        m_capture.SetVideoResizeMode(1);
        m_capture.SetVideoResizeWidth(ReadNumber(ControlText(IDC_RESIZE_WIDTH, CTRLKIND_EDIT)));
        m_capture.SetVideoResizeHeight(ReadNumber(ControlText(IDC_RESIZE_HEIGHT, CTRLKIND_EDIT)));
    } else {
        m_capture.SetVideoResizeEnabled(FALSE);
    }
}

void COrvaloDlg::ApplyVideoCodec() {
    CKtComboBox* codecs = Combo(IDC_VIDEO_CODEC);
    // Covers a missing list, no selection and the first entry, "Uncompressed": the video is then
    // written without a codec.
    if (!codecs || codecs->GetCurSel() <= 0) {
        m_capture.SetVideoCodecEnabled(FALSE);
        return;
    }
    m_capture.SetVideoCodecEnabled(TRUE);
    m_capture.SetVideoCodec(ControlText(IDC_VIDEO_CODEC, CTRLKIND_COMBOBOX));
}

void COrvaloDlg::ApplyAudioFormat() {
    CKtComboBox* codecs = Combo(IDC_AUDIO_CODEC);
    // Unlike the video side, the codec is never switched off here: "Uncompressed" is sent as the
    // codec "PCM", so that channels, bits and sample rate still go with a codec.
    const CString codec =
        !codecs || codecs->GetCurSel() <= 0 ? CString(L"PCM") : ControlText(IDC_AUDIO_CODEC, CTRLKIND_COMBOBOX);
    m_capture.SetAudioCodecEnabled(TRUE);
    m_capture.SetAudioCodec(codec);
    m_capture.SetAudioChannels(GetChannels());
    m_capture.SetAudioBitsPerSample(GetBitsPerSample());
    m_capture.SetAudioSampleRate(GetSampleRate());
}

void COrvaloDlg::ApplyAudioInput() {
    m_capture.SetAudioInputDeviceEnabled(TRUE);
    m_capture.SetAudioInputDevice(ControlText(IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX));
    m_capture.SetAudioInputLine(GetAudioLine());
}

// ---- lists ----

void COrvaloDlg::FillScreenFrameRates() {
    CKtComboBox* rates = Combo(IDC_FRAME_RATE);
    if (!rates) return;
    rates->ResetContent();
    for (const wchar_t* r : kScreenFrameRates) rates->AddString(r);
    rates->SetCurSel(kScreenFrameRateDefault, FALSE);
}

void COrvaloDlg::FillVideoFrameRates() {
    CKtComboBox* rates = Combo(IDC_FRAME_RATE);
    if (!rates || !m_bEngineReady) return;
    // The device has to be set before the refresh, so that the rates are those of the device now
    // chosen. The list is emptied only after that, and before the engine is ready it keeps its
    // screen rates.
    m_capture.SetVideoInputDevice(ControlText(IDC_VIDEO_DEVICE, CTRLKIND_COMBOBOX));
    m_capture.RefreshVideoFrameRates();
    rates->ResetContent();
    const long count = m_capture.VideoFrameRateCount();
    for (long i = 0; i < count; ++i) rates->AddString(m_capture.VideoFrameRateName(i));
    rates->SetCurSel(0, FALSE);
}

void COrvaloDlg::FillAudioCodecs(BOOL engineIndexArg) {
    CKtComboBox* codecs = Combo(IDC_AUDIO_CODEC);
    if (!codecs) return;
    codecs->ResetContent();
    codecs->AddString(kUncompressed);
    int selected = 0;
    BOOL hasSettings = FALSE;
    const long count = m_capture.AudioCodecCount();
    for (long i = 0; i < count; ++i) {
        const CString name = m_capture.AudioCodecName(i);
        codecs->AddString(name);
        if (name.CompareNoCase(kPreferredAudioCodec) == 0) {
            // "Uncompressed" takes entry 0, so the engine's codec i stands at i + 1: codec 4 is
            // entry 5.
            selected = static_cast<int>(i) + 1;
            // The settings button follows the preferred codec. When the engine lacks it,
            // "Uncompressed" stays selected and hasSettings stays FALSE, which disables the
            // button.
            hasSettings = m_capture.AudioCodecHasSettings(name, engineIndexArg ? i : 0);
        }
    }
    codecs->SetCurSel(selected, FALSE);
    if (CKtButton* settings = Control(IDC_AUDIO_CODEC_SETTINGS, CTRLKIND_TEXTBUTTON)) settings->Enable(hasSettings, FALSE);
}

// Works like FillAudioCodecs, but the caller names the preferred codec: PopulateLists and a new
// choice of output format ask for different ones.
void COrvaloDlg::FillVideoCodecs(BOOL engineIndexArg, const wchar_t* preferred) {
    CKtComboBox* codecs = Combo(IDC_VIDEO_CODEC);
    if (!codecs) return;
    codecs->ResetContent();
    codecs->AddString(kUncompressed);
    int selected = 0;
    BOOL hasSettings = FALSE;
    const long count = m_capture.VideoCodecCount();
    for (long i = 0; i < count; ++i) {
        const CString name = m_capture.VideoCodecName(i);
        codecs->AddString(name);
        if (name.CompareNoCase(preferred) == 0) {
            selected = static_cast<int>(i) + 1;
            hasSettings = m_capture.VideoCodecHasSettings(name, engineIndexArg ? i : 0);
        }
    }
    codecs->SetCurSel(selected, FALSE);
    if (CKtButton* settings = Control(IDC_VIDEO_CODEC_SETTINGS, CTRLKIND_TEXTBUTTON)) settings->Enable(hasSettings, FALSE);
}

// Lists what the engine last collected, so SetAudioInputDevice and RefreshAudioInputLines must
// come first.
void COrvaloDlg::FillAudioLines() {
    CKtComboBox* lines = Combo(IDC_AUDIO_LINE);
    if (!lines) return;
    lines->ResetContent();
    const long count = m_capture.AudioInputLineCount();
    for (long i = 0; i < count; ++i) lines->AddString(m_capture.AudioInputLineName(i));
    lines->SetCurSel(0, FALSE);
}

// Adds to the list without emptying it. Callers must call ResetContent first, or the old device's
// formats would stay above the new ones.
void COrvaloDlg::FillVideoFormats() {
    CKtComboBox* formats = Combo(IDC_VIDEO_FORMAT);
    if (!formats) return;
    const long count = m_capture.VideoFormatCount();
    for (long i = 0; i < count; ++i) formats->AddString(m_capture.VideoFormatName(i));
    formats->SetCurSel(0, FALSE);
}

// Runs from OnEngineTimer before the engine counts as ready. The engine answers questions about
// its current device, so each device is set before its lines, formats or settings are asked for.
void COrvaloDlg::PopulateLists() {
    // 1, 2: frame rates and the video output format.
    FillScreenFrameRates();
    Fill(Combo(IDC_VIDEO_OUTPUT_FORMAT), {L"AVI"}, 0);
    // 3, 4: codecs.
    FillAudioCodecs(FALSE);
    FillVideoCodecs(FALSE, kPreferredVideoCodec);

    // 5, 6: audio devices and the first one's lines.
    CString firstAudio;
    BOOL audioSettings = FALSE;
    if (CKtComboBox* devices = Combo(IDC_AUDIO_DEVICE)) {
        devices->ResetContent();
        const long count = m_capture.AudioInputDeviceCount();
        for (long i = 0; i < count; ++i) {
            const CString name = m_capture.AudioInputDeviceName(i);
            if (i == 0) {
                firstAudio = name;
                m_capture.SetAudioInputDevice(name);
                audioSettings = m_capture.AudioInputDeviceHasSettings();
            }
            devices->AddString(name);
        }
        devices->SetCurSel(0, FALSE);
    }
    // The button needs both a device with a settings window and audio recording switched on;
    // OnRecordAudio applies the same rule later.
    if (CKtButton* settings = Control(IDC_AUDIO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON))
        settings->Enable(IsChecked(IDC_RECORD_AUDIO) && audioSettings, FALSE);
    m_capture.SetAudioInputDevice(firstAudio);
    m_capture.RefreshAudioInputLines();
    FillAudioLines();

    // 7: audio format.
    Fill(m_pChannels, {L"1 Channel", L"2 Channels"}, 1);
    // The order matters: GetChannels and GetBitsPerSample work from the index. The defaults are
    // two channels and 16 bits.
    Fill(m_pBits, {L"8 Bits", L"16 Bits"}, 1);
    if (CKtComboBox* rates = Combo(IDC_SAMPLE_RATE)) {
        rates->ResetContent();
        for (const wchar_t* r : kSampleRates) rates->AddString(r);
        rates->SetCurSel(0, FALSE);
    }

    // 8: video devices and the first one's formats.
    CString firstVideo;
    BOOL videoSettings = FALSE;
    if (CKtComboBox* devices = Combo(IDC_VIDEO_DEVICE)) {
        devices->ResetContent();
        const long count = m_capture.VideoInputDeviceCount();
        for (long i = 0; i < count; ++i) {
            const CString name = m_capture.VideoInputDeviceName(i);
            if (i == 0) {
                firstVideo = name;
                m_capture.SetVideoInputDevice(name);
                videoSettings = m_capture.VideoInputDeviceHasSettings();
            }
            devices->AddString(name);
        }
        devices->SetCurSel(0, FALSE);
    }
    if (CKtButton* settings = Control(IDC_VIDEO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON))
        settings->Enable(videoSettings, FALSE);
    if (CKtComboBox* formats = Combo(IDC_VIDEO_FORMAT)) formats->ResetContent();
    // Without a video device the format list stays empty and the engine is not asked to refresh
    // it.
    if (!firstVideo.IsEmpty()) {
        m_capture.SetVideoInputDevice(firstVideo);
        m_capture.RefreshVideoFormats();
        FillVideoFormats();
    }

    // 9, 10.
    m_capture.FinishDeviceListing();
    // WMA must stay entry 1, because GetOutputFormatCode and GetOutputExtension test for that
    // index.
    Fill(Combo(IDC_AUDIO_OUTPUT_FORMAT), {L"WAV", L"WMA"}, 0);
}

// ---- reacting to choices ----

void COrvaloDlg::OnAudioDeviceChosen() {
    m_capture.SetAudioInputDevice(ControlText(IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX));
    m_capture.RefreshAudioInputLines();
    FillAudioLines();
    if (CKtButton* lines = Control(IDC_AUDIO_LINE, CTRLKIND_COMBOBOX)) lines->Draw(nullptr, nullptr);
    if (CKtButton* settings = Control(IDC_AUDIO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON))
        settings->Enable(m_capture.AudioInputDeviceHasSettings(), TRUE);
}

void COrvaloDlg::OnVideoDeviceChosen() {
    if (CKtComboBox* formats = Combo(IDC_VIDEO_FORMAT)) formats->ResetContent();
    const CString device = ControlText(IDC_VIDEO_DEVICE, CTRLKIND_COMBOBOX);
    if (!device.IsEmpty()) {
        m_capture.SetVideoInputDevice(device);
        m_capture.RefreshVideoFormats();
        FillVideoFormats();
    }
    if (CKtButton* settings = Control(IDC_VIDEO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON))
        settings->Enable(m_capture.VideoInputDeviceHasSettings(), FALSE);
    // The rates depend on the device too, so the list is filled anew and its selection returns to
    // the first entry.
    FillVideoFrameRates();
    Invalidate(FALSE);
}

LRESULT COrvaloDlg::OnComboSelChange(WPARAM wParam, LPARAM) {
    auto* combo = reinterpret_cast<CKtButton*>(wParam);
    if (!combo || !m_bEngineReady) return 0;
    const int id = combo->GetID();
    // Control looks the ID up among the combo boxes; a sender that is not the one found is
    // ignored, even if its ID matches.
    if (combo != Control(id, CTRLKIND_COMBOBOX)) return 0;  // the pair under 53
    switch (id) {
    case IDC_AUDIO_CODEC: {
        const CString name = ControlText(id, CTRLKIND_COMBOBOX);
        if (CKtButton* s = Control(IDC_AUDIO_CODEC_SETTINGS, CTRLKIND_TEXTBUTTON))
            s->Enable(m_capture.AudioCodecHasSettings(name, 0), TRUE);
        break;
    }
    case IDC_VIDEO_CODEC: {
        const CString name = ControlText(id, CTRLKIND_COMBOBOX);
        if (CKtButton* s = Control(IDC_VIDEO_CODEC_SETTINGS, CTRLKIND_TEXTBUTTON))
            s->Enable(m_capture.VideoCodecHasSettings(name, 0), TRUE);
        break;
    }
    case IDC_AUDIO_DEVICE:
        OnAudioDeviceChosen();
        break;
    case IDC_VIDEO_DEVICE:
        OnVideoDeviceChosen();
        break;
    case IDC_VIDEO_OUTPUT_FORMAT:
        // Both codec lists are built anew, so an earlier codec choice is replaced by the preferred
        // one, if the engine has it. The lists are filled before the single repaint below.
        FillAudioCodecs(TRUE);
        FillVideoCodecs(TRUE, kAviVideoCodec);
        AdjustOutputExtension();
        Invalidate(FALSE);
        break;
    case IDC_AUDIO_OUTPUT_FORMAT:
        AdjustOutputExtension();
        break;
    default:
        break;
    }
    return 0;
}

void COrvaloDlg::OnAreaChoice(UINT nID) {
    const BOOL custom = nID == IDC_CUSTOM_AREA;
    // Clears only the other button of the pair. An ID other than IDC_CUSTOM_AREA is taken as full
    // screen, which greys the area controls.
    if (CKtCheck* other = Check(custom ? IDC_FULL_SCREEN : IDC_CUSTOM_AREA, CTRLKIND_RADIO)) other->SetCheck(0, TRUE);
    for (int id : {IDC_LABEL_X, IDC_LABEL_Y, IDC_LABEL_WIDTH, IDC_LABEL_HEIGHT})
        if (CKtButton* c = Control(id, CTRLKIND_STATIC)) c->Enable(custom, TRUE);
    for (int id : {IDC_AREA_X, IDC_AREA_Y, IDC_AREA_WIDTH, IDC_AREA_HEIGHT})
        if (CKtButton* c = Control(id, CTRLKIND_EDIT)) c->Enable(custom, TRUE);
    if (CKtButton* c = Control(IDC_MANUAL_AREA, CTRLKIND_TEXTBUTTON)) c->Enable(custom, TRUE);
}

void COrvaloDlg::OnRecordAudio() {
    const BOOL on = IsChecked(IDC_RECORD_AUDIO);
    for (int id : {IDC_LABEL_AUDIO_DEVICE, IDC_LABEL_AUDIO_LINE})
        if (CKtButton* c = Control(id, CTRLKIND_STATIC)) c->Enable(on, TRUE);
    for (int id : {IDC_AUDIO_DEVICE, IDC_AUDIO_LINE})
        if (CKtButton* c = Control(id, CTRLKIND_COMBOBOX)) c->Enable(on, TRUE);
    // Stays FALSE until the engine is ready, as there is no device to ask yet. PopulateLists then
    // sets the button from the check box and the first device.
    BOOL settings = FALSE;
    if (m_bEngineReady) {
        m_capture.SetAudioInputDevice(ControlText(IDC_AUDIO_DEVICE, CTRLKIND_COMBOBOX));
        settings = on && m_capture.AudioInputDeviceHasSettings();
    }
    if (CKtButton* c = Control(IDC_AUDIO_DEVICE_SETTINGS, CTRLKIND_TEXTBUTTON)) c->Enable(settings, TRUE);
}

void COrvaloDlg::OnUseBest() {
    const BOOL best = IsChecked(IDC_USE_BEST);
    if (CKtButton* c = Control(IDC_LABEL_VIDEO_FORMAT, CTRLKIND_STATIC)) c->Enable(!best, TRUE);
    if (CKtButton* c = Control(IDC_VIDEO_FORMAT, CTRLKIND_COMBOBOX)) c->Enable(!best, TRUE);
}

void COrvaloDlg::OnPreviewOrRecord(UINT nID) {
    const int other = nID == IDC_PREVIEW ? IDC_RECORD : IDC_PREVIEW;
    if (CKtCheck* c = Check(other, CTRLKIND_RADIO)) c->SetCheck(0, TRUE);
}

// ---- device and codec settings windows ----

void COrvaloDlg::OnAudioDeviceSettings() {
    if (m_bEngineReady && m_capture.AudioInputDeviceHasSettings()) m_capture.ShowAudioInputDeviceSettings();
}

void COrvaloDlg::OnVideoDeviceSettings() {
    if (!m_bEngineReady || !m_capture.VideoInputDeviceHasSettings()) return;
    m_capture.ShowVideoInputDeviceSettings();
    CKtComboBox* formats = Combo(IDC_VIDEO_FORMAT);
    if (!formats) return;
    // The settings window may have changed what the device offers, so the formats are listed
    // again. The selection returns to the first entry.
    formats->ResetContent();
    m_capture.RefreshVideoFormats();
    FillVideoFormats();
    formats->Draw(nullptr, nullptr);
}

void COrvaloDlg::OnVideoCodecSettings() {
    if (!m_bEngineReady) return;
    const CString name = ControlText(IDC_VIDEO_CODEC, CTRLKIND_COMBOBOX);
    if (m_capture.VideoCodecHasSettings(name, 0)) m_capture.ShowVideoCodecSettings(name, 0);
}

void COrvaloDlg::OnAudioCodecSettings() {
    if (!m_bEngineReady) return;
    const CString name = ControlText(IDC_AUDIO_CODEC, CTRLKIND_COMBOBOX);
    if (m_capture.AudioCodecHasSettings(name, 0)) m_capture.ShowAudioCodecSettings(name, 0);
}
