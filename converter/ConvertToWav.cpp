#include "ConvertToWav.h"

#include "Com.h"
#include "ErrorInfo.h"
#include "WideString.h"
#include "KtProbeGraph.h"

namespace {

// Minimum length of a source worth converting, in seconds.
constexpr REFTIME kMinimumDuration = 0.1;

// Everything but the release of the probe graph. All conversion graph
// objects are locals, released on return.
BOOL Convert(CKtProbeGraph& probe, const std::wstring& source, const std::wstring& destination) {
    // 1. Probe.
    if (FAILED(probe.Open(source))) return FALSE;

    // 2. Duration.
    REFTIME duration = probe.GetDuration();
    if (!probe.HasMediaPosition() || duration < kMinimumDuration) {
        SetErrorDescription("cannot convert " + WideToUtf8(source) + ": it lasts less than 0.1 s");
        return FALSE;
    }

    // 3. Timeline.
    std::shared_ptr<IAMTimeline> timeline;
    if (FAILED(CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, &timeline))) return FALSE;

    // 4. One audio group; the zeroed format leaves the source's own.
    std::shared_ptr<IAMTimelineObj> groupObj;
    std::shared_ptr<IAMTimelineGroup> group;
    if (FAILED(timeline->CreateEmptyNode(&groupObj, TIMELINE_MAJOR_TYPE_GROUP)) ||
        FAILED(QueryInterface(groupObj, &group)))
        return FALSE;
    AM_MEDIA_TYPE groupType;
    groupType.majortype = MEDIATYPE_Audio;
    if (FAILED(group->SetMediaType(&groupType))) return FALSE;
    group->SetOutputFPS(30.0);
    if (FAILED(timeline->AddGroup(groupObj))) return FALSE;

    // 5. A track at the front of the group.
    std::shared_ptr<IAMTimelineObj> trackObj;
    std::shared_ptr<IAMTimelineComp> composition;
    std::shared_ptr<IAMTimelineTrack> track;
    if (FAILED(timeline->CreateEmptyNode(&trackObj, TIMELINE_MAJOR_TYPE_TRACK)) ||
        FAILED(QueryInterface(groupObj, &composition)) || FAILED(composition->VTrackInsBefore(trackObj, 0)) ||
        FAILED(QueryInterface(trackObj, &track)))
        return FALSE;

    // 6. The source, whole.
    std::shared_ptr<IAMTimelineObj> sourceObj;
    std::shared_ptr<IAMTimelineSrc> sourceNode;
    if (FAILED(timeline->CreateEmptyNode(&sourceObj, TIMELINE_MAJOR_TYPE_SOURCE)) ||
        FAILED(QueryInterface(sourceObj, &sourceNode)))
        return FALSE;
    if (FAILED(sourceObj->SetStartStop2(0, duration)) || FAILED(sourceNode->SetMediaTimes2(0, duration)) ||
        FAILED(sourceNode->SetMediaName(source.c_str())))
        return FALSE;
    if (FAILED(track->SrcAdd(sourceObj))) return FALSE;

    // 7. Check the source names (a missing file fails here).
    if (FAILED(timeline->ValidateSourceNames(SFN_VALIDATEF_CHECK | SFN_VALIDATEF_POPUP | SFN_VALIDATEF_REPLACE,
                                             nullptr, 0)))
        return FALSE;

    // 8. Render engine and its graph.
    std::shared_ptr<IRenderEngine> engine;
    std::shared_ptr<IGraphBuilder> graph;
    if (FAILED(CoCreateInstance(CLSID_RenderEngine, nullptr, CLSCTX_INPROC_SERVER, &engine))) return FALSE;
    if (FAILED(engine->SetTimelineObject(timeline))) return FALSE;
    engine->ConnectFrontEnd();
    if (FAILED(engine->GetFilterGraph(&graph))) return FALSE;

    // 9. Encoder and WAV writer.
    CLSID encoderClsid, wavDestClsid;
    std::shared_ptr<IBaseFilter> encoder, wavDest;
    if (FAILED(CLSIDFromString(L"{6A08CF80-0E18-11CF-A24D-0020AFD79767}", &encoderClsid)) ||
        FAILED(CoCreateInstance(encoderClsid, nullptr, CLSCTX_INPROC_SERVER, &encoder)))
        return FALSE;
    if (FAILED(CLSIDFromString(L"{FB785194-4A0F-4EF2-8A3A-11A584916493}", &wavDestClsid)) ||
        FAILED(CoCreateInstance(wavDestClsid, nullptr, CLSCTX_INPROC_SERVER, &wavDest)))
        return FALSE;

    // 10. The PCM encoder in the graph, with its pins.
    if (FAILED(graph->AddFilter(encoder, L"PCM Encoder"))) return FALSE;
    std::shared_ptr<IPin> encoderIn = FindPin(encoder, L"Input", PINDIR_INPUT);
    std::shared_ptr<IPin> encoderOut = FindPin(encoder, L"Output", PINDIR_OUTPUT);

    // 11. The WAV writer in the graph, with its pins.
    if (FAILED(graph->AddFilter(wavDest, L"WAV Dest"))) return FALSE;
    std::shared_ptr<IPin> wavIn = FindPin(wavDest, L"In", PINDIR_INPUT);
    std::shared_ptr<IPin> wavOut = FindPin(wavDest, L"Out", PINDIR_OUTPUT);

    // 12. Front end to encoder, when the group pin is free and offers audio.
    std::shared_ptr<IPin> groupPin;
    if (SUCCEEDED(engine->GetGroupOutputPin(0, &groupPin)) && groupPin && encoderIn) {
        std::shared_ptr<IPin> connected;
        PIN_DIRECTION direction;
        std::unique_ptr<IEnumMediaTypes> types;
        if (groupPin->ConnectedTo(&connected) == VFW_E_NOT_CONNECTED && SUCCEEDED(groupPin->QueryDirection(&direction)) &&
            direction == PINDIR_OUTPUT && SUCCEEDED(groupPin->EnumMediaTypes(&types))) {
            std::unique_ptr<AM_MEDIA_TYPE> type;
            while (types->Next(&type) == S_OK) {
                if (type->majortype == MEDIATYPE_Audio) {
                    graph->Connect(groupPin.get(), encoderIn.get());
                    break;
                }
            }
        }
    }

    // 13. Encoder to WAV writer.
    if (encoderOut && wavIn) graph->Connect(encoderOut.get(), wavIn.get());

    // 14. File writer.
    std::shared_ptr<IBaseFilter> writer;
    std::shared_ptr<IFileSinkFilter2> sink;
    if (FAILED(CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_ALL, &writer))) return FALSE;
    if (FAILED(graph->AddFilter(writer, L"File Writer Filter"))) return FALSE;
    if (FAILED(QueryInterface(writer, &sink))) return FALSE;
    if (FAILED(sink->SetFileName(destination.c_str(), nullptr)) || FAILED(sink->SetMode(AM_FILE_OVERWRITE)))
        return FALSE;

    // 15. WAV writer to file writer.
    std::shared_ptr<IPin> writerIn = FindPin(writer, L"in", PINDIR_INPUT);
    if (!wavOut || !writerIn || FAILED(graph->Connect(wavOut.get(), writerIn.get()))) return FALSE;

    // 16. Run to the end. Only a normal completion counts: an error in
    // mid-stream (a decode or read failure, a full disk) is a failure.
    std::shared_ptr<IMediaEventEx> events;
    std::shared_ptr<IMediaControl> control;
    if (FAILED(QueryInterface(graph, &events)) || FAILED(QueryInterface(graph, &control))) return FALSE;
    if (FAILED(control->Run())) return FALSE;
    long eventCode = 0;
    HRESULT hr = events->WaitForCompletion(static_cast<long>(INFINITE), &eventCode);
    control->Stop();
    return SUCCEEDED(hr) && eventCode == EC_COMPLETE ? TRUE : FALSE;
}

}  // namespace

std::shared_ptr<IPin> FindPin(const std::shared_ptr<IBaseFilter>& filter, const wchar_t* name,
                              PIN_DIRECTION direction) {
    std::unique_ptr<IEnumPins> pins;
    if (!filter || !name || FAILED(filter->EnumPins(&pins))) return nullptr;
    std::shared_ptr<IPin> first, pin;
    while (pins->Next(&pin) == S_OK) {
        PIN_DIRECTION d;
        if (FAILED(pin->QueryDirection(&d)) || d != direction) continue;
        if (!first) first = pin;
        PIN_INFO info;
        if (SUCCEEDED(pin->QueryPinInfo(&info)) && info.achName == name) return pin;
    }
    return first;
}

BOOL ConvertToWav(const std::wstring& source, const std::wstring& destination) {
    CKtProbeGraph probe;
    BOOL result = Convert(probe, source, destination);
    // 17. The conversion graph is gone; now the probe graph.
    probe.Close();
    return result;
}
