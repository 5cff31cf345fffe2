#include "PelmoraApp.h"

#include "Com.h"
#include "ConvertToWav.h"
#include "ErrorInfo.h"
#include "KtXmlDocument.h"
#include "ProgramFolder.h"
#include "SingleInstance.h"
#include "WideString.h"
#include "Utf16.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

CPelmoraApp theApp;

namespace {
const char kMutexName[] = "{CEF576D1-306E-4392-8F3D-214F31372CF6}";

std::wstring AttributeText(const CKtXmlNode* element, std::u16string_view name) {
    const CKtXmlAttribute* a = element->FindAttribute(name);
    return a ? Utf16ToWide(a->value.View()) : std::wstring();
}

// The converter's one way to say why it did nothing or failed: one line on
// stderr. The job file and the exit status stay as the host expects them.
void Report(const std::string& text) { std::fprintf(stderr, "pelmora: %s\n", text.c_str()); }
}  // namespace

BOOL AfxOleInit() { return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) ? TRUE : FALSE; }

BOOL CPelmoraApp::InitInstance() {
    // The job file; without one there is nothing to do.
    const std::string folder = GetProgramFolder();
    if (folder.empty()) {
        Report("cannot find the program's folder");
        return FALSE;
    }
    const std::string jobPath = folder + "tmp/wavecov.xml";
    struct stat st {};
    if (stat(jobPath.c_str(), &st) != 0) {
        Report("no job file " + jobPath + ": " + std::strerror(errno));
        return FALSE;
    }

    CKtXmlDocument document;
    if (!document.Load(jobPath)) {
        Report("cannot read the job file " + jobPath + ": " + document.ErrorText());
        return FALSE;
    }
    CKtXmlNode* wave = document.FindElement(u"Wave");
    if (!wave) {
        Report("the job file " + jobPath + " has no Wave element");
        return FALSE;
    }
    const std::wstring source = AttributeText(wave, u"src");
    const std::wstring destination = AttributeText(wave, u"dst");

    // Another converter at work: leave the job to it, untouched.
    SingleInstance mutex(kMutexName);
    if (mutex.AlreadyExists()) {
        Report("another converter is running; the job is left to it");
        return FALSE;
    }
    if (!AfxOleInit()) return FALSE;

    const BOOL result = ConvertToWav(source, destination);
    if (!result) {
        const std::string why = TakeErrorDescription();
        Report(why.empty() ? "cannot convert " + WideToUtf8(source) + " to " + WideToUtf8(destination) : why);
    }

    wave->SetAttribute(u"done", result ? u"1" : u"0");
    if (!document.Save(jobPath)) Report("cannot write the job file " + jobPath + ": " + document.ErrorText());
    return FALSE;
}
