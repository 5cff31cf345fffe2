#pragma once
// The main window test fixture on the in-memory backend with the engine's
// test devices: opening the window (timer 1 making the engine), reaching
// its controls, clicking, choosing, waiting for the engine's workers, and
// answering message boxes. Shared by the main window's test programs.

#include "DialogTestSupport.h"

#include "KtCheck.h"
#include "KtComboBox.h"
#include "KtEdit.h"
#include "KtMessageDlg.h"
#include "KtPipFile.h"
#include "KtSlider.h"
#include "OrvaloDlg.h"
#include "OrvaloResources.h"
#include "TempDir.h"
#include "mfc/Utf8.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using dlgtest::ControlRect;
using dlgtest::Script;

namespace {

using D = COrvaloDlg;

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

long long FileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::string Utf8(const CString& s) { return s.ToAnsi(); }

// Answers every message box that opens with `answer` (IDOK, 6 Yes, 7 No)
// and notes its text; the step never finishes, so any number are answered.
// A box that has its result already is one answered before (a new box may
// reuse the old one's handle and address).
class BoxAnswerer {
public:
    explicit BoxAnswerer(int answer)
        : m_answer(answer), m_script({[this] {
              auto* box = dynamic_cast<CKtMessageDlg*>(CWnd::FromHandlePermanent(::FindWindowW(nullptr, L"Tips")));
              if (box && box->IsWindowVisible() && box->GetResult() == IDCANCEL) {
                  texts.push_back(Utf8(box->GetMessageText()));
                  box->SendMessage(WM_COMMAND, m_answer, 0);
              }
              return false;
          }}) {}
    std::vector<std::string> texts;

private:
    int m_answer;
    Script m_script;
};

class MainWindow : public dlgtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // As the program does when its application object is made.
        COrvaloResources::Register();
        setenv("HOME", home.path().c_str(), 1);
        setenv("ORVALO_TEST_DEVICES", "1", 1);
        RemoveSettingsFiles();
    }
    void TearDown() override {
        if (dlg) {
            if (dlg->m_hWnd) dlg->DestroyWindow();
            dlg.reset();
        }
        RemoveSettingsFiles();
        DialogTest::TearDown();
    }
    static void RemoveSettingsFiles() {
        for (const CString& p : {CKtPipFile::Path(), CKtAudioEffectFile::Path(), CKtVideoEffectFile::Path()})
            ::unlink(p.ToAnsi().c_str());
    }

    // Opens the main window; with `engine`, lets timer 1 make the engine.
    void Open(bool engine = true) {
        dlg = std::make_unique<COrvaloDlg>();
        ASSERT_TRUE(dlg->Create(IDD_ORVALO_DIALOG));
        dlg->ShowWindow(SW_SHOW);
        Pump();
        if (engine) {
            Wait(D::EngineDelayMs);
            ASSERT_TRUE(dlg->IsEngineReady());
        }
    }
    CKtUIManager* ui() const { return dlg->GetUIManager(); }
    CKtButton* Ctl(int id, UINT kind) const { return ui()->FindControl(id, kind); }
    CString Text(int id, UINT kind) const {
        CString t;
        if (CKtButton* c = Ctl(id, kind)) c->GetText(t);
        return t;
    }
    void SetText(int id, UINT kind, const std::wstring& text) { Ctl(id, kind)->SetText(text.c_str(), FALSE); }
    bool Enabled(int id, UINT kind) const { return Ctl(id, kind) && Ctl(id, kind)->IsEnabled(); }
    bool Visible(int id, UINT kind) const { return Ctl(id, kind) && Ctl(id, kind)->IsVisible(); }
    bool Checked(int id, UINT kind = CTRLKIND_CHECK) const {
        auto* c = static_cast<CKtCheck*>(Ctl(id, kind));
        return c && c->GetCheck();
    }
    // A user's click in the middle of a control.
    void ClickControl(int id, UINT kind) {
        const RECT r = ControlRect(ui(), id, kind);
        ClickClient(*dlg, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Pump();
    }
    void Command(int id) {
        dlg->SendMessage(WM_COMMAND, id, 0);
        Pump();
    }
    // Chooses an item of a combo box as the user does (text and notification).
    void Choose(CKtComboBox* combo, int index) {
        combo->SetCurSel(index, FALSE);
        dlg->SendMessage(UM_COMBOSELCHANGE, reinterpret_cast<WPARAM>(static_cast<CKtButton*>(combo)), index);
        Pump();
    }
    CKtComboBox* Combo(int id) const { return dlg->Combo(id); }
    std::vector<std::wstring> Items(CKtComboBox* combo) const {
        std::vector<std::wstring> out;
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString t;
            combo->GetLBText(i, t);
            out.push_back(t.str());
        }
        return out;
    }
    // Waits in real time (the engine's workers post to the window) while
    // pumping, until `cond` holds or `ms` pass.
    template <typename F>
    bool PumpUntil(F cond, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Audio mode, recording the tone microphone to `file` as WAV.
    void AudioSetup(const std::string& file) {
        ClickControl(D::IDC_TAB_AUDIO, CTRLKIND_TABLEBUTTON);
        ASSERT_EQ(dlg->GetCaptureMode(), D::ModeAudio);
        CKtComboBox* devices = Combo(D::IDC_AUDIO_DEVICE);
        const auto names = Items(devices);
        const auto tone = std::find(names.begin(), names.end(), L"Test Tone Microphone");
        ASSERT_NE(tone, names.end());
        Choose(devices, static_cast<int>(tone - names.begin()));
        SetText(D::IDC_OUTPUT_FILE, CTRLKIND_EDIT, afx::Utf8ToWide(file));
    }

    testsupport::TempDir home;
    testsupport::TempDir out;
    std::unique_ptr<COrvaloDlg> dlg;
};

}  // namespace
