/*
 * Builds the lists of audio inputs, audio outputs and cameras, and finds entries in them by name.
 * A refresh gathers devices in local vectors, adds the test devices if they are enabled, makes the
 * names unique and only then moves the result into the members that the finders search. The
 * finders return pointers into those vectors, so a later refresh of the same kind invalidates
 * them.
 */
#include "DeviceCatalog.h"

#include "PulseConnection.h"
#include "TestPatternCamera.h"
#include "TextUtil.h"
#include "ToneMicrophone.h"
#include "V4l2Camera.h"

#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <set>

namespace kte {

const VideoFormatInfo* VideoDeviceInfo::PickFormat(const std::string& formatName, bool useBest) const {
    if (formats.empty()) return nullptr;
    if (useBest) {
        const VideoFormatInfo* best = &formats[0];
        // Compares areas in 64 bits to avoid int overflow; the strict comparison keeps the first
        // of several equally large formats.
        for (const auto& f : formats)
            if (static_cast<int64_t>(f.width) * f.height > static_cast<int64_t>(best->width) * best->height) best = &f;
        return best;
    }
    for (const auto& f : formats)
        if (EqualsNoCase(f.name, formatName)) return &f;
    // An unknown or empty name falls back to the first format instead of failing.
    return &formats[0];
}

bool DeviceCatalog::TestDevicesEnabled() {
    const char* v = std::getenv("ORVALO_TEST_DEVICES");
    // Unset, empty and "0" mean off; any other value means on.
    return v && *v && std::strcmp(v, "0") != 0;
}

namespace {

// Gives each name a unique form: the second "X" becomes "X #2".
void MakeUnique(std::vector<std::string*> names) {
    std::set<std::string> seen;
    // Names are compared in lower case, because the finders ignore case as well. "Mic", "mic",
    // "Mic" become "Mic", "mic #2", "Mic #3".
    auto key = [](const std::string& s) {
        std::wstring w = FromUtf8(s);
        for (auto& c : w) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        return ToUtf8(w);
    };
    for (std::string* n : names) {
        const std::string base = *n;
        int k = 1;
        while (seen.count(key(*n))) *n = base + " #" + std::to_string(++k);
        seen.insert(key(*n));
    }
}

struct PulseLists {
    std::vector<AudioInputInfo> inputs;
    std::vector<AudioOutputInfo> outputs;
};

void OnSource(pa_context*, const pa_source_info* info, int eol, void* user) {
    // PulseAudio calls this once per source and a last time with eol set and no info.
    if (eol || !info) return;
    auto* lists = static_cast<PulseLists*>(user);
    AudioInputInfo in;
    in.pulseName = info->name ? info->name : "";
    in.name = info->description && *info->description ? info->description : in.pulseName;
    for (uint32_t i = 0; i < info->n_ports; ++i) {
        const pa_source_port_info* p = info->ports[i];
        if (!p) continue;
        // A line and its port are pushed together, so equal indexes in lines and portNames belong
        // together.
        in.lines.push_back(p->description && *p->description ? p->description : p->name);
        in.portNames.push_back(p->name ? p->name : "");
    }
    // This placeholder gets no entry in portNames, so that list can be shorter than lines.
    if (in.lines.empty()) in.lines.push_back("Default");
    lists->inputs.push_back(std::move(in));
}

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* user) {
    if (eol || !info) return;
    auto* lists = static_cast<PulseLists*>(user);
    AudioOutputInfo out;
    out.pulseName = info->name ? info->name : "";
    out.name = info->description && *info->description ? info->description : out.pulseName;
    lists->outputs.push_back(std::move(out));
}

}  // namespace

void DeviceCatalog::RefreshAudio() {
    PulseLists lists;
    // The callbacks write to lists through a raw pointer; pulse is declared after it and is
    // therefore destroyed first.
    PulseConnection pulse("Orvalo device list");
    // Without a connection the PulseAudio entries are simply absent and the refresh still replaces
    // the old lists.
    if (pulse.Connect(2000)) {
        pulse.Wait(pa_context_get_source_info_list(pulse.Context(), OnSource, &lists), 2000);
        pulse.Wait(pa_context_get_sink_info_list(pulse.Context(), OnSink, &lists), 2000);
    }
    if (TestDevicesEnabled()) {
        AudioInputInfo tone;
        tone.name = ToneMicrophone::kDeviceName;
        tone.lines = {ToneMicrophone::kLineTone, ToneMicrophone::kLineBeeps};
        tone.tone = true;
        lists.inputs.push_back(std::move(tone));
    }
    std::vector<std::string*> names;
    for (auto& i : lists.inputs) names.push_back(&i.name);
    MakeUnique(names);
    // Inputs and outputs are made unique separately, so an input and an output may share a name.
    names.clear();
    for (auto& o : lists.outputs) names.push_back(&o.name);
    MakeUnique(names);
    m_audioInputs = std::move(lists.inputs);
    m_audioOutputs = std::move(lists.outputs);
}

void DeviceCatalog::RefreshVideo() {
    std::vector<VideoDeviceInfo> devices = V4l2Camera::ListDevices();
    if (TestDevicesEnabled()) devices.push_back(TestPatternCamera::Info());
    std::vector<std::string*> names;
    for (auto& d : devices) names.push_back(&d.name);
    MakeUnique(names);
    m_videoDevices = std::move(devices);
}

const AudioInputInfo* DeviceCatalog::FindAudioInput(const std::string& name) const {
    for (const auto& d : m_audioInputs)
        if (EqualsNoCase(d.name, name) || (!d.pulseName.empty() && EqualsNoCase(d.pulseName, name))) return &d;
    return nullptr;
}

const AudioOutputInfo* DeviceCatalog::FindAudioOutput(const std::string& name) const {
    for (const auto& d : m_audioOutputs)
        if (EqualsNoCase(d.name, name) || EqualsNoCase(d.pulseName, name)) return &d;
    return nullptr;
}

const VideoDeviceInfo* DeviceCatalog::FindVideoDevice(const std::string& name) const {
    for (const auto& d : m_videoDevices)
        if (EqualsNoCase(d.name, name)) return &d;
    return nullptr;
}

}  // namespace kte
