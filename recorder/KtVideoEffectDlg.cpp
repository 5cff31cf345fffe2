/*
 * Keeps sliders and check boxes, a stored record and the capture engine in step. The constructor
 * loads the record, and OnInitDialog copies it into the controls and sends the result to the
 * engine. From then on the controls hold the current values: FromControls folds them back into a
 * record for OnEnable and OnOK, while the slider and flag handlers send just the effect that
 * changed. Controls are found through the UI manager by identifier and kind, and one that is not
 * found is skipped.
 */
#include "KtVideoEffectDlg.h"

#include "KtCheck.h"
#include "KtSlider.h"
#include "KtStatic.h"
#include "VFVideoCaptureX.h"

namespace {

// One engine effect: its fixed index and type.
struct Effect {
    long index;
    long type;
};
// Indexes run from 11 to 16 without a repeat. SendAll and the single handlers share these pairs,
// so a send that switches an effect off names the same one that was switched on.
constexpr Effect kLightness{11, 18};
constexpr Effect kSaturation{12, 26};
constexpr Effect kContrast{13, 5};
constexpr Effect kDarkness{14, 6};
constexpr Effect kGreyscale{15, 16};
constexpr Effect kInvert{16, 17};

// Dereferences capture without a test, so callers check it first: SendAll returns on null and the
// handlers look at m_pCapture.
void Send(CVFVideoCaptureX* capture, const Effect& e, bool enabled, double value) {
    capture->VideoEffectSet(e.index, 0, 0, enabled ? TRUE : FALSE, e.type, value, L"");
}

// The labels (ids 17, 19, 21, 23) and their texts, rows 80, 110, 140, 170.
constexpr const wchar_t* kLabels[4] = {L"Lightness", L"Saturation", L"Contrast", L"Darkness"};

}  // namespace

BEGIN_MESSAGE_MAP(CKtVideoEffectDlg, CKtDialogBase)
    ON_COMMAND(IDC_ENABLE, OnEnable)
    ON_COMMAND(IDC_GREYSCALE, OnGreyscale)
    ON_COMMAND(IDC_INVERT, OnInvert)
    ON_MESSAGE(UM_SLIDERCHANGED, OnSliderChanged)
END_MESSAGE_MAP()

CKtVideoEffectDlg::CKtVideoEffectDlg(CVFVideoCaptureX* pCapture, CWnd* pParent)
    : CKtDialogBase(pParent), m_pCapture(pCapture), m_rec(CKtVideoEffectFile::Defaults()) {
    // The result can be ignored: when the read fails, m_rec keeps the defaults it was initialised
    // with.
    CKtVideoEffectFile::Read(CKtVideoEffectFile::Path(), m_rec);
}

// Example: enabled 1, lightness 40, saturation 255, contrast 0, darkness 0, greyscale 1, invert 0
// makes three sends: lightness on with 40, greyscale on, invert off.
void CKtVideoEffectDlg::SendAll(CVFVideoCaptureX* capture, const tagKtVideoEffect& rec) {
    if (!capture) return;
    if (rec.enabled) {
        if (rec.lightness > 0) Send(capture, kLightness, true, rec.lightness);
        if (rec.saturation < 255) Send(capture, kSaturation, true, rec.saturation);
        if (rec.contrast > 0) Send(capture, kContrast, true, rec.contrast);
        if (rec.darkness > 0) Send(capture, kDarkness, true, rec.darkness);
        // The two flags are sent whatever their value, so a cleared one reaches the engine as off.
        Send(capture, kGreyscale, rec.greyscale != 0, 0);
        Send(capture, kInvert, rec.invert != 0, 0);
    } else {
        Send(capture, kLightness, false, rec.lightness);
        Send(capture, kSaturation, false, rec.saturation);
        Send(capture, kContrast, false, rec.contrast);
        Send(capture, kDarkness, false, rec.darkness);
        Send(capture, kGreyscale, false, 0);
        Send(capture, kInvert, false, 0);
    }
}

// The static_cast relies on the kind: an identifier must be registered under CTRLKIND_SLIDER only
// with a CKtSlider. Null before the manager exists.
CKtSlider* CKtVideoEffectDlg::Slider(int id) const {
    return m_pUIManager ? static_cast<CKtSlider*>(m_pUIManager->FindControl(id, CTRLKIND_SLIDER)) : nullptr;
}

CKtCheck* CKtVideoEffectDlg::Check(int id) const {
    return m_pUIManager ? static_cast<CKtCheck*>(m_pUIManager->FindControl(id, CTRLKIND_CHECK)) : nullptr;
}

// The base call comes first, since m_pUIManager is dereferenced right after it.
void CKtVideoEffectDlg::CreateControls() {
    CKtDialogBase::CreateControls();
    CKtUIManager& ui = *m_pUIManager;
    auto check = [&ui](int id, const wchar_t* text) {
        auto* c = new CKtCheck();
        ui.AddControl(id, c, CTRLKIND_CHECK);
        c->SetText(text, FALSE);
    };
    check(IDC_ENABLE, L"Enable");
    // Labels take the odd identifiers and sliders the even ones: row 2 makes label 21 and slider
    // 22, IDC_CONTRAST. LayoutControls and EnableControls count on the same scheme.
    for (int row = 0; row < 4; ++row) {
        auto* label = new CKtStatic();
        ui.AddControl(17 + 2 * row, label, CTRLKIND_STATIC);
        label->SetText(kLabels[row], FALSE);
        auto* slider = new CKtSlider();
        // Asks for notices during a drag, so the preview can follow the slider before it is
        // released.
        slider->SetNotifyWhileDragging(TRUE);
        ui.AddControl(18 + 2 * row, slider, CTRLKIND_SLIDER);
        slider->SetRange(0, 255);
        // The neutral saturation is 255, not 0, as in CKtVideoEffectFile::Defaults.
        if (18 + 2 * row == IDC_SATURATION) slider->SetPos(255, FALSE);
    }
    check(IDC_GREYSCALE, L"Greyscale");
    check(IDC_INVERT, L"Invert");
}

void CKtVideoEffectDlg::LayoutControls() {
    CKtDialogBase::LayoutControls();
    if (!m_pUIManager) return;
    CRect client;
    GetClientRect(&client);
    const int cw = client.Width();
    auto move = [this](int id, UINT kind, int x, int y, int w, int h) {
        if (CKtButton* c = m_pUIManager->FindControl(id, kind)) c->Move(x, y, w, h, FALSE);
    };
    move(IDC_ENABLE, CTRLKIND_CHECK, 10, 40, 80, 22);
    for (int row = 0; row < 4; ++row) {
        move(17 + 2 * row, CTRLKIND_STATIC, 20, 80 + 30 * row, 80, 22);
        // The slider fills the rest of the row: a client 500 wide gives 380 pixels, from 101 to
        // 481.
        move(18 + 2 * row, CTRLKIND_SLIDER, 101, 80 + 30 * row, cw - 120, 18);
    }
    move(IDC_GREYSCALE, CTRLKIND_CHECK, 20, 200, 90, 22);
    move(IDC_INVERT, CTRLKIND_CHECK, 150, 200, 65, 22);
}

// Starts from m_rec, so a control that cannot be found leaves its stored value in the result.
tagKtVideoEffect CKtVideoEffectDlg::FromControls() const {
    tagKtVideoEffect r = m_rec;
    auto pos = [this](int id, int32_t fallback) {
        const CKtSlider* s = Slider(id);
        return s ? static_cast<int32_t>(s->GetPos()) : fallback;
    };
    auto checked = [this](int id, int32_t fallback) {
        const CKtCheck* c = Check(id);
        return c ? (c->GetCheck() ? 1 : 0) : fallback;
    };
    r.enabled = checked(IDC_ENABLE, r.enabled);
    r.lightness = pos(IDC_LIGHTNESS, r.lightness);
    r.saturation = pos(IDC_SATURATION, r.saturation);
    r.contrast = pos(IDC_CONTRAST, r.contrast);
    r.darkness = pos(IDC_DARKNESS, r.darkness);
    r.greyscale = checked(IDC_GREYSCALE, r.greyscale);
    r.invert = checked(IDC_INVERT, r.invert);
    return r;
}

// Covers identifiers 17 to 26. "Enable" itself, 16, stays out, or the user could not switch the
// effects on again. The two flags are tested before the parity rule, because 26 is even and would
// otherwise be looked up as a slider.
void CKtVideoEffectDlg::EnableControls(BOOL enable, BOOL redraw) {
    for (int id = 17; id <= 26; ++id) {
        const UINT kind = id == IDC_GREYSCALE || id == IDC_INVERT ? CTRLKIND_CHECK
                          : id % 2 == 0                           ? CTRLKIND_SLIDER
                                                                  : CTRLKIND_STATIC;
        if (CKtButton* c = m_pUIManager->FindControl(id, kind)) c->Enable(enable, redraw);
    }
}

BOOL CKtVideoEffectDlg::OnInitDialog() {
    CKtDialogBase::OnInitDialog();
    MoveWindow(0, 0, kWidth, kHeight);
    CenterWindow();
    SetWindowText(L"Video Effect Settings");
    if (CKtCheck* enable = Check(IDC_ENABLE)) enable->SetCheck(m_rec.enabled ? 1 : 0, FALSE);
    EnableControls(m_rec.enabled ? TRUE : FALSE, FALSE);
    if (CKtSlider* s = Slider(IDC_LIGHTNESS)) s->SetPos(m_rec.lightness, FALSE);
    if (CKtSlider* s = Slider(IDC_SATURATION)) s->SetPos(m_rec.saturation, FALSE);
    if (CKtSlider* s = Slider(IDC_CONTRAST)) s->SetPos(m_rec.contrast, FALSE);
    if (CKtSlider* s = Slider(IDC_DARKNESS)) s->SetPos(m_rec.darkness, FALSE);
    if (CKtCheck* c = Check(IDC_GREYSCALE)) c->SetCheck(m_rec.greyscale ? 1 : 0, FALSE);
    if (CKtCheck* c = Check(IDC_INVERT)) c->SetCheck(m_rec.invert ? 1 : 0, FALSE);
    // Sent from the controls, not from m_rec, so the preview starts with exactly what the dialog
    // shows. This has to follow the SetCheck and SetPos calls above.
    SendAll(m_pCapture, FromControls());
    m_bInitialized = TRUE;
    return TRUE;
}

void CKtVideoEffectDlg::OnEnable() {
    const CKtCheck* enable = Check(IDC_ENABLE);
    EnableControls(enable && enable->GetCheck() ? TRUE : FALSE, FALSE);
    SendAll(m_pCapture, FromControls());
    // EnableControls was told not to redraw, so one repaint here shows the new state of all its
    // controls.
    Invalidate(FALSE);
}

// Does not look at "Enable": this box is disabled through EnableControls while the effects are
// off.
void CKtVideoEffectDlg::OnGreyscale() {
    if (const CKtCheck* c = Check(IDC_GREYSCALE); c && m_pCapture) Send(m_pCapture, kGreyscale, c->GetCheck() != 0, 0);
}

void CKtVideoEffectDlg::OnInvert() {
    if (const CKtCheck* c = Check(IDC_INVERT); c && m_pCapture) Send(m_pCapture, kInvert, c->GetCheck() != 0, 0);
}

LRESULT CKtVideoEffectDlg::OnSliderChanged(WPARAM wParam, LPARAM) {
    auto* slider = reinterpret_cast<CKtSlider*>(wParam);
    if (!slider || !m_pUIManager || !m_pCapture) return 0;
    const int id = slider->GetID();
    if (Slider(id) != slider) return 0;  // a late notice, or another window's slider
    const int v = static_cast<int>(slider->GetPos());
    switch (id) {
    // Unlike SendAll, a neutral position is sent too, switched off. Dragging lightness from 40
    // back to 0 sends it on with 40 and then off with 0; without that second send the engine would
    // keep the last level. For saturation the neutral end is 255.
    case IDC_LIGHTNESS: Send(m_pCapture, kLightness, v > 0, v); break;
    case IDC_SATURATION: Send(m_pCapture, kSaturation, v < 255, v); break;
    case IDC_CONTRAST: Send(m_pCapture, kContrast, v > 0, v); break;
    case IDC_DARKNESS: Send(m_pCapture, kDarkness, v > 0, v); break;
    default: break;
    }
    return 0;
}

// Reads the controls before the base class closes the dialog. After OK, GetRecord returns these
// values; after Cancel it still returns the record loaded by the constructor.
void CKtVideoEffectDlg::OnOK() {
    m_rec = FromControls();
    CKtVideoEffectFile::Write(CKtVideoEffectFile::Path(), m_rec);
    CKtDialogBase::OnOK();
}
