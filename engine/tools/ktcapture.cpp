// ktcapture: records with the capture engine from the command line, for tests
// and benchmarks. Prints the lists with --list; after a capture prints one
// line "captured=N encoded=N dropped=N audio_samples=N elapsed=N".

#include "KtCaptureEngine.h"
#include "TextUtil.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set by the signal handler and polled by the capture loop in main, so Ctrl+C leaves the loop and
// the recording is still stopped in order. The handler must do no more than this store, since
// little else is allowed inside a signal handler.
std::atomic<bool> g_interrupted{false};
void OnSignal(int) { g_interrupted = true; }

void Usage() {
    std::fprintf(stderr,
                 "usage: ktcapture [options] [-o FILE]\n"
                 "  --list                        print devices, lines, formats and codecs\n"
                 "  --mode screen|camera|audio    what to record (default screen)\n"
                 "  --preview                     preview only, write nothing\n"
                 "  --rect X,Y,W,H                screen rectangle (default: full screen)\n"
                 "  --fps F                       frame rate\n"
                 "  --no-cursor                   leave the mouse cursor out\n"
                 "  --device NAME  --format TEXT  video device and format (camera mode)\n"
                 "  --audio-device NAME --line L  audio input and line\n"
                 "  --with-audio                  record sound with the picture\n"
                 "  --play                        play the sound to the default output\n"
                 "  --codec NAME|uncompressed     video codec (default \"MJPEG Compressor\")\n"
                 "  --audio-codec NAME            audio codec in AVI (default PCM)\n"
                 "  --output-format avi|wav|wma   audio mode file type (default wav)\n"
                 "  --rate R --channels C --bits B  sound format\n"
                 "  --volume V                    600..1000, 800 unchanged\n"
                 "  --amplify PCT  --echo DELAY_MS:GAIN  --eq PRESET  --pitch P  --bass V\n"
                 "  --sound3d A  --dynamic MAX    audio effects\n"
                 "  --invert --greyscale --lightness N --darkness N --contrast N --saturation N\n"
                 "  --pip DEVICE@X,Y,W,H          picture-in-picture insert (repeatable)\n"
                 "  --resize WxH                  scale the picture\n"
                 "  --duration S                  seconds to record (default 5)\n"
                 "  --pause-at S --pause-for S    pause once\n");
}

// Command-line and terminal text is UTF-8 while the engine takes and returns wide strings; W
// converts on the way in and N on the way out.
std::wstring W(const std::string& s) { return kte::FromUtf8(s); }
std::string N(const std::wstring& s) { return kte::ToUtf8(s); }

// Walks the engine's lists by selecting entries as it goes, so it leaves the last device and
// format selected. main returns straight after it, and a capture should not follow on the same
// engine without setting the devices again.
void List(KtCaptureEngine& e) {
    std::printf("Video devices:\n");
    for (long i = 0; i < e.VideoInputDeviceCount(); ++i) {
        std::wstring name = e.VideoInputDeviceName(i);
        std::printf("  %s\n", N(name).c_str());
        // Formats are read for the selected device, so the order is select, refresh, then count.
        e.SetVideoInputDevice(name);
        e.RefreshVideoFormats();
        for (long f = 0; f < e.VideoFormatCount(); ++f) {
            // The same order one level down: frame rates are refreshed after each format is
            // selected.
            e.SetVideoFormat(e.VideoFormatName(f));
            e.RefreshVideoFrameRates();
            std::string rates;
            for (long r = 0; r < e.VideoFrameRateCount(); ++r) rates += " " + N(e.VideoFrameRateName(r));
            std::printf("    %s:%s\n", N(e.VideoFormatName(f)).c_str(), rates.c_str());
        }
    }
    std::printf("Audio inputs:\n");
    for (long i = 0; i < e.AudioInputDeviceCount(); ++i) {
        std::wstring name = e.AudioInputDeviceName(i);
        std::printf("  %s\n", N(name).c_str());
        e.SetAudioInputDevice(name);
        e.RefreshAudioInputLines();
        for (long l = 0; l < e.AudioInputLineCount(); ++l) std::printf("    line: %s\n", N(e.AudioInputLineName(l)).c_str());
    }
    std::printf("Audio outputs:\n");
    for (long i = 0; i < e.AudioOutputDeviceCount(); ++i) std::printf("  %s\n", N(e.AudioOutputDeviceName(i)).c_str());
    std::printf("Video codecs:\n");
    for (long i = 0; i < e.VideoCodecCount(); ++i) std::printf("  %s\n", N(e.VideoCodecName(i)).c_str());
    std::printf("Audio codecs:\n");
    for (long i = 0; i < e.AudioCodecCount(); ++i) std::printf("  %s\n", N(e.AudioCodecName(i)).c_str());
    std::printf("Equaliser presets:\n");
    for (long i = 0; i < e.AudioEffectEqualizerPresetCount(); ++i)
        std::printf("  %s\n", N(e.AudioEffectEqualizerPresetName(i)).c_str());
}

// Reads X,Y,W,H into v[0] to v[3]. False if fewer than four numbers are found, but those read
// before the stop are already stored, so callers go by the result and not by v. Text after the
// fourth number is not looked at.
bool ParseRect(const std::string& s, long v[4]) {
    return std::sscanf(s.c_str(), "%ld,%ld,%ld,%ld", &v[0], &v[1], &v[2], &v[3]) == 4;
}

}  // namespace

// Parses the options, sets up the engine, starts it, waits in a polling loop, then stops it and
// prints the counts. Exit codes: 0 for success, --list and --help, 1 when the capture does not
// start, 2 for a command line it rejects, 3 when the statistics carry an error.
int main(int argc, char** argv) {
    if (argc < 2) {
        Usage();
        return 2;
    }
    std::string mode = "screen", output, codec = "MJPEG Compressor", audioCodec = "PCM", outputFormat = "wav";
    std::string device, format, audioDevice, line, eqPreset;
    bool preview = false, list = false, cursor = true, withAudio = false, play = false;
    bool haveRect = false, invert = false, grey = false;
    long rect[4] = {0, 0, 0, 0};
    // An fps of 0 means not given: screen capture then uses 30, while the camera setting receives
    // the 0 itself. A negative pauseAt means no pause.
    double fps = 0, duration = 5, pauseAt = -1, pauseFor = 0;
    long rate = 48000, channels = 2, bits = 16, volume = 800;
    // -1 marks an option that was not given, so 0 remains a usable value. echoGain needs no marker
    // because echoDelay decides whether the echo is set.
    long amplify = -1, echoDelay = -1, echoGain = 0, pitch = -1, bass = -1, sound3d = -1, dynamic = -1;
    // These defaults are the neutral values: the tests further down skip an effect whose value is
    // still 0, or 255 for saturation.
    long lightness = 0, darkness = 0, contrast = 0, saturation = 255;
    long resizeW = 0, resizeH = 0;
    struct Pip {
        std::string device;
        long r[4];
    };
    std::vector<Pip> pips;

    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the current option and moves i past it, so the loop does not
        // read the value as an option. Any text is accepted, including one that starts with a
        // dash, which lets negative numbers through.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "ktcapture: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--list") list = true;
        else if (a == "--mode") mode = next();
        else if (a == "--preview") preview = true;
        else if (a == "--rect") haveRect = ParseRect(next(), rect);
        else if (a == "--fps") fps = std::atof(next().c_str());
        else if (a == "--no-cursor") cursor = false;
        else if (a == "--device") device = next();
        else if (a == "--format") format = next();
        else if (a == "--audio-device") audioDevice = next();
        else if (a == "--line") line = next();
        else if (a == "--with-audio") withAudio = true;
        else if (a == "--play") play = true;
        else if (a == "--codec") codec = next();
        else if (a == "--audio-codec") audioCodec = next();
        else if (a == "--output-format") outputFormat = next();
        else if (a == "--rate") rate = std::atol(next().c_str());
        else if (a == "--channels") channels = std::atol(next().c_str());
        else if (a == "--bits") bits = std::atol(next().c_str());
        else if (a == "--volume") volume = std::atol(next().c_str());
        else if (a == "--amplify") amplify = std::atol(next().c_str());
        else if (a == "--echo") std::sscanf(next().c_str(), "%ld:%ld", &echoDelay, &echoGain);
        else if (a == "--eq") eqPreset = next();
        else if (a == "--pitch") pitch = std::atol(next().c_str());
        else if (a == "--bass") bass = std::atol(next().c_str());
        else if (a == "--sound3d") sound3d = std::atol(next().c_str());
        else if (a == "--dynamic") dynamic = std::atol(next().c_str());
        else if (a == "--invert") invert = true;
        else if (a == "--greyscale") grey = true;
        else if (a == "--lightness") lightness = std::atol(next().c_str());
        else if (a == "--darkness") darkness = std::atol(next().c_str());
        else if (a == "--contrast") contrast = std::atol(next().c_str());
        else if (a == "--saturation") saturation = std::atol(next().c_str());
        else if (a == "--resize") std::sscanf(next().c_str(), "%ldx%ld", &resizeW, &resizeH);
        else if (a == "--pip") {
            std::string v = next();
            // The last @ splits the text, so a device name may contain one itself:
            // "cam@desk@10,10,160,120" gives the device "cam@desk" and the rectangle
            // 10,10,160,120.
            size_t at = v.rfind('@');
            Pip p{v.substr(0, at), {}};
            // The npos test must come first: npos + 1 wraps to 0, and ParseRect would be given the
            // whole text.
            if (at == std::string::npos || !ParseRect(v.substr(at + 1), p.r)) {
                std::fprintf(stderr, "ktcapture: --pip wants DEVICE@X,Y,W,H\n");
                return 2;
            }
            pips.push_back(p);
        } else if (a == "--duration") duration = std::atof(next().c_str());
        else if (a == "--pause-at") pauseAt = std::atof(next().c_str());
        else if (a == "--pause-for") pauseFor = std::atof(next().c_str());
        else if (a == "-o") output = next();
        else if (a == "-h" || a == "--help") { Usage(); return 0; }
        else {
            std::fprintf(stderr, "ktcapture: unknown option %s\n", a.c_str());
            Usage();
            return 2;
        }
    }

    // Past a file size limit, writes must fail with EFBIG instead of ending the
    // process, so the recording can be finished (the limit stands in for a full disk).
    std::signal(SIGXFSZ, SIG_IGN);
    KtCaptureEngine e;
    // Handled before the output check, so --list works without -o.
    if (list) {
        List(e);
        return 0;
    }
    if (!preview && output.empty()) {
        std::fprintf(stderr, "ktcapture: -o FILE is needed to record\n");
        return 2;
    }

    // The effect chain the recorder builds: amplify, equaliser, dynamic
    // amplify, echo, 3D sound, bass boost, pitch.
    e.ClearAudioEffects();
    e.SetAudioEffectsEnabled(true);
    // The position in this list is the index the calls below use: type 0 is effect 0, type 6 is
    // effect 1, and so on up to type 13 as effect 6. Reordering the list means renumbering those
    // calls. Each effect is enabled only if its option was given.
    for (long type : {0L, 6L, 4L, 5L, 15L, 18L, 13L}) e.AudioEffectAdd(type, false);
    // The percentage is passed in hundredths: --amplify 150 becomes 15000.
    if (amplify >= 0) { e.AudioEffectAmplify(0, amplify * 100, false); e.AudioEffectEnable(0, true); }
    if (!eqPreset.empty()) { e.AudioEffectEqualizerPresetApply(1, W(eqPreset)); e.AudioEffectEnable(1, true); }
    if (dynamic >= 0) { e.AudioEffectDynamicAmplify(2, 100, dynamic, 100); e.AudioEffectEnable(2, true); }
    // The option gives the delay first, the call takes the gain first: --echo 300:50 passes 50,
    // then 300.
    if (echoDelay >= 0) { e.AudioEffectEcho(3, echoGain, echoDelay, false, false, 1); e.AudioEffectEnable(3, true); }
    if (sound3d >= 0) { e.AudioEffectSound3D(4, sound3d); e.AudioEffectEnable(4, true); }
    if (bass >= 0) { e.AudioEffectTrueBass(5, 200, false, bass); e.AudioEffectEnable(5, true); }
    if (pitch >= 0) { e.AudioEffectPitch(6, 9, pitch, 8, false); e.AudioEffectEnable(6, true); }

    e.ClearVideoEffects();
    e.SetVideoEffectsEnabled(true);
    if (lightness > 0) e.VideoEffectSet(11, 0, 0, true, 18, lightness, L"");
    // Only values below 255 set this effect: 128 is passed on, 255 or more leaves the picture as
    // it is.
    if (saturation < 255) e.VideoEffectSet(12, 0, 0, true, 26, saturation, L"");
    if (contrast > 0) e.VideoEffectSet(13, 0, 0, true, 5, contrast, L"");
    if (darkness > 0) e.VideoEffectSet(14, 0, 0, true, 6, darkness, L"");
    // Greyscale and invert are set on every run, with the option itself as the on/off argument,
    // unlike the four above, which are left out when neutral.
    e.VideoEffectSet(15, 0, 0, grey, 16, 0, L"");
    e.VideoEffectSet(16, 0, 0, invert, 17, 0, L"");

    e.ClearPipSources();
    // An insert whose device is not found only prints a warning; the capture goes on without it.
    for (const auto& p : pips)
        if (!e.AddPipSource(W(p.device), L"", true, 0, L"", p.r[0], p.r[1], p.r[2], p.r[3]))
            std::fprintf(stderr, "ktcapture: no video device \"%s\" for the insert\n", p.device.c_str());

    const bool audioMode = mode == "audio";
    const bool cameraMode = mode == "camera";
    if (!audioMode && !cameraMode && mode != "screen") {
        std::fprintf(stderr, "ktcapture: unknown mode %s\n", mode.c_str());
        return 2;
    }
    // Each kind has an even number for recording, and preview is the next one up: camera 0 and 1,
    // audio 2 and 3, screen 4 and 5.
    long engineMode = audioMode ? 2 : cameraMode ? 0 : 4;
    if (preview) engineMode += 1;
    e.SetMode(engineMode);
    // 0 is used only for a preview with a picture; every recording, and audio in either form, gets
    // 3.
    e.SetRendererMode(audioMode || !preview ? 3 : 0);
    e.SetAudioInputDeviceEnabled(true);
    if (!audioDevice.empty()) e.SetAudioInputDevice(W(audioDevice));
    else if (e.AudioInputDeviceCount() > 0) e.SetAudioInputDevice(e.AudioInputDeviceName(0));
    e.SetAudioInputLine(W(line));
    // Audio mode records sound without --with-audio; the other modes need it. Playback is a
    // separate switch, so --play does not cause sound to be recorded.
    e.SetAudioRecordEnabled(audioMode || withAudio);
    e.SetAudioPlaybackEnabled(play);
    e.SetAudioCodecEnabled(true);
    e.SetAudioCodec(W(audioCodec));
    e.SetAudioChannels(channels);
    e.SetAudioBitsPerSample(bits);
    e.SetAudioSampleRate(rate);
    // "uncompressed" is this tool's own word, caught here so that it is not passed on as a codec
    // name.
    if (codec == "uncompressed") {
        e.SetVideoCodecEnabled(false);
    } else {
        e.SetVideoCodecEnabled(true);
        e.SetVideoCodec(W(codec));
    }
    e.SetScreenFullScreen(!haveRect);
    if (haveRect) {
        e.SetScreenLeft(rect[0]);
        e.SetScreenTop(rect[1]);
        // The engine takes edges, the option gives a size: --rect 100,50,640,480 sets right to 740
        // and bottom to 530.
        e.SetScreenRight(rect[0] + rect[2]);
        e.SetScreenBottom(rect[1] + rect[3]);
    }
    e.SetScreenFrameRate(fps > 0 ? fps : 30);
    e.SetScreenCaptureCursor(cursor);
    if (!device.empty()) e.SetVideoInputDevice(W(device));
    else if (e.VideoInputDeviceCount() > 0) e.SetVideoInputDevice(e.VideoInputDeviceName(0));
    e.SetVideoFormat(W(format));
    e.SetVideoFormatUseBest(format.empty());
    e.SetVideoFrameRate(fps);
    // Both sizes must be positive. "--resize 640" fills in only the width, the height stays 0 and
    // the picture is not scaled.
    e.SetVideoResizeEnabled(resizeW > 0 && resizeH > 0);
    e.SetVideoResizeMode(1);
    e.SetVideoResizeWidth(resizeW);
    e.SetVideoResizeHeight(resizeH);
    // --output-format counts in audio mode only: wma gives 5, avi 0, and any other text 4, as the
    // default wav does. Screen and camera use 0.
    e.SetOutputFormat(audioMode ? (outputFormat == "wma" ? 5 : outputFormat == "avi" ? 0 : 4) : 0);
    e.SetOutputFile(W(output));
    e.SetVolume(volume);
    e.SetPreviewSize(preview ? 640 : 0, preview ? 360 : 0);

    // Installed before the start, so a signal that arrives while the engine is starting is kept
    // and ends the loop at its first test.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::atomic<bool> stoppedByItself{false};
    // The handler only reports the reason and raises the flag; the loop then ends and StopCapture
    // still runs on the main thread.
    e.SetStoppedHandler([&](const std::string& reason) {
        std::fprintf(stderr, "ktcapture: recording stopped: %s\n", reason.c_str());
        stoppedByItself = true;
    });

    e.StartCapture();
    // Whether the start worked is read from the engine's state, and the reason from LastError.
    if (!e.IsCapturing()) {
        std::fprintf(stderr, "ktcapture: cannot start: %s\n", e.LastError().c_str());
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    auto since = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    bool paused = false, resumed = false;
    // Once the pause has begun, its length is added to the limit so that it does not eat into the
    // recording. With --duration 5 --pause-at 2 --pause-for 3, the loop pauses at 2 s, resumes at
    // 5 s and ends at 8 s, leaving 5 s recorded. A pause set at or after the duration is not
    // reached.
    while (!g_interrupted && !stoppedByItself && since() < duration + (resumed || paused ? pauseFor : 0)) {
        if (pauseAt >= 0 && !paused && since() >= pauseAt) {
            e.PauseCapture();
            paused = true;
        }
        // paused stays true after the resume, which is why resumed is a flag of its own: together
        // they allow one pause and one resume. With a pause length of 0 both happen in the same
        // pass.
        if (paused && !resumed && since() >= pauseAt + pauseFor) {
            e.ResumeCapture();
            resumed = true;
        }
        // Sets how late a pause, a resume or the end can be noticed: about 10 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Reached however the loop ended, and before Stats, so the counts are those after the stop.
    e.StopCapture();
    KtCaptureStats s = e.Stats();
    // Printed to standard output even when an error follows, so a script gets the counts either
    // way; the error text goes to standard error.
    std::printf("captured=%lld encoded=%lld dropped=%lld audio_samples=%lld elapsed=%ld\n",
                static_cast<long long>(s.framesCaptured), static_cast<long long>(s.framesEncoded),
                static_cast<long long>(s.framesDropped), static_cast<long long>(s.audioSamplesWritten), e.ElapsedSeconds());
    if (!s.error.empty()) {
        std::fprintf(stderr, "ktcapture: %s\n", s.error.c_str());
        return 3;
    }
    return 0;
}
