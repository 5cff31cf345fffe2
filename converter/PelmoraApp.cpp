#include "PelmoraApp.h"

#include "Com.h"
#include "ConvertToWav.h"
#include "KtXmlDocument.h"
#include "ProgramFolder.h"
#include "SingleInstance.h"
#include "Utf16.h"

#include <sys/stat.h>

CPelmoraApp theApp;

namespace {
const char kMutexName[] = "{CEF576D1-306E-4392-8F3D-214F31372CF6}";

std::wstring AttributeText(const CKtXmlNode* element, std::u16string_view name) {
    const CKtXmlAttribute* a = element->FindAttribute(name);
    return a ? Utf16ToWide(a->value.View()) : std::wstring();
}
}  // namespace

BOOL AfxOleInit() { return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) ? TRUE : FALSE; }

BOOL CPelmoraApp::InitInstance() {
    // The job file; without one there is nothing to do.
    const std::string folder = GetProgramFolder();
    if (folder.empty()) return FALSE;
    const std::string jobPath = folder + "tmp/wavecov.xml";
    struct stat st {};
    if (stat(jobPath.c_str(), &st) != 0) return FALSE;

    CKtXmlDocument document;
    if (!document.Load(jobPath)) return FALSE;
    CKtXmlNode* wave = document.FindElement(u"Wave");
    if (!wave) return FALSE;
    const std::wstring source = AttributeText(wave, u"src");
    const std::wstring destination = AttributeText(wave, u"dst");

    // Another converter at work: leave the job to it, untouched.
    SingleInstance mutex(kMutexName);
    if (mutex.AlreadyExists()) return FALSE;
    if (!AfxOleInit()) return FALSE;

    const BOOL result = ConvertToWav(source, destination);

    wave->SetAttribute(u"done", result ? u"1" : u"0");
    document.Save(jobPath);
    return FALSE;
}
