#pragma once
// The interfaces of the media graph layer, shaped like the system's so that
// the converter's steps read as they are described. Objects are held by
// std::shared_ptr (the reference count); QueryInterface is a checked cast
// between the interfaces one object implements. A pin handed out shares
// ownership of its filter.

#include "DShowTypes.h"

#include <memory>
#include <string>

class MediaSample;

struct IUnknown {
    virtual ~IUnknown() = default;
};

template <class To, class From>
HRESULT QueryInterface(const std::shared_ptr<From>& from, std::shared_ptr<To>* to) {
    if (!to) return E_POINTER;
    to->reset();
    if (!from) return E_POINTER;
    *to = std::dynamic_pointer_cast<To>(from);
    return *to ? S_OK : E_NOINTERFACE;
}

struct IPin;
struct IBaseFilter;
struct IFilterGraph;

struct PIN_INFO {
    IBaseFilter* pFilter = nullptr;  // not owned
    PIN_DIRECTION dir = PINDIR_INPUT;
    std::wstring achName;
};

struct FILTER_INFO {
    std::wstring achName;
    IFilterGraph* pGraph = nullptr;  // not owned
};

struct IEnumMediaTypes {
    virtual ~IEnumMediaTypes() = default;
    // S_OK with the next type, S_FALSE at the end.
    virtual HRESULT Next(std::unique_ptr<AM_MEDIA_TYPE>* type) = 0;
    virtual HRESULT Reset() = 0;
};

struct IEnumPins {
    virtual ~IEnumPins() = default;
    // S_OK with the next pin, S_FALSE at the end.
    virtual HRESULT Next(std::shared_ptr<IPin>* pin) = 0;
    virtual HRESULT Reset() = 0;
};

struct IPin {
    virtual ~IPin() = default;
    // Output pins: connect to `receivePin`, with `pmt` when given, else with
    // the first type both sides agree on.
    virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) = 0;
    // Input pins: accept a connection from `connector` with that type.
    virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT Disconnect() = 0;
    // VFW_E_NOT_CONNECTED when unconnected.
    virtual HRESULT ConnectedTo(std::shared_ptr<IPin>* pin) = 0;
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
    virtual HRESULT QueryId(std::wstring* id) = 0;
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT EnumMediaTypes(std::unique_ptr<IEnumMediaTypes>* types) = 0;
    virtual HRESULT EndOfStream() = 0;
};

struct IMemInputPin {
    virtual ~IMemInputPin() = default;
    // Called on the streaming thread; the sample is valid during the call.
    virtual HRESULT Receive(MediaSample* sample) = 0;
};

struct IBaseFilter {
    virtual ~IBaseFilter() = default;
    virtual HRESULT EnumPins(std::unique_ptr<IEnumPins>* pins) = 0;
    virtual HRESULT FindPin(const wchar_t* id, std::shared_ptr<IPin>* pin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, const wchar_t* name) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    virtual HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) = 0;
};

struct IFilterGraph {
    virtual ~IFilterGraph() = default;
    virtual HRESULT AddFilter(const std::shared_ptr<IBaseFilter>& filter, const wchar_t* name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT FindFilterByName(const wchar_t* name, std::shared_ptr<IBaseFilter>* filter) = 0;
    virtual HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT Disconnect(IPin* pin) = 0;
};

struct IGraphBuilder : IFilterGraph {
    // Connects two pins directly with a type they agree on.
    virtual HRESULT Connect(IPin* out, IPin* in) = 0;
    // Builds a playback graph for a media file.
    virtual HRESULT RenderFile(const wchar_t* file, const wchar_t* playList) = 0;
};

struct IMediaControl {
    virtual ~IMediaControl() = default;
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(long msTimeout, FILTER_STATE* state) = 0;
};

struct IMediaEventEx {
    virtual ~IMediaEventEx() = default;
    // Blocks until the graph reports completion, an error abort or a user
    // abort (then S_OK and that code), or the time-out passes (E_ABORT).
    virtual HRESULT WaitForCompletion(long msTimeout, long* evCode) = 0;
    virtual HRESULT GetEvent(long* evCode, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) = 0;
    virtual HRESULT FreeEventParams(long evCode, LONG_PTR param1, LONG_PTR param2) = 0;
    virtual HRESULT SetNotifyWindow(OAHWND window, long msg, LONG_PTR instance) = 0;
};

struct IMediaEventSink {
    virtual ~IMediaEventSink() = default;
    // Thread-safe: filters call it from their streaming threads.
    virtual HRESULT Notify(long evCode, LONG_PTR param1, LONG_PTR param2) = 0;
};

struct IMediaSeeking {
    virtual ~IMediaSeeking() = default;
    virtual HRESULT GetDuration(LONGLONG* duration) = 0;  // 100 ns
};

struct IMediaPosition {
    virtual ~IMediaPosition() = default;
    virtual HRESULT get_Duration(REFTIME* length) = 0;  // seconds
    virtual HRESULT put_Rate(double rate) = 0;
    virtual HRESULT get_Rate(double* rate) = 0;
};

struct IVideoWindow {
    virtual ~IVideoWindow() = default;
    virtual HRESULT put_AutoShow(long autoShow) = 0;
    virtual HRESULT put_Owner(OAHWND owner) = 0;
    virtual HRESULT put_Visible(long visible) = 0;
    virtual HRESULT get_Visible(long* visible) = 0;
};

struct IBasicVideo {
    virtual ~IBasicVideo() = default;
    virtual HRESULT GetVideoSize(long* width, long* height) = 0;
};

struct IBasicAudio {
    virtual ~IBasicAudio() = default;
    virtual HRESULT put_Volume(long volume) = 0;
    virtual HRESULT get_Volume(long* volume) = 0;
};

struct IFileSinkFilter {
    virtual ~IFileSinkFilter() = default;
    virtual HRESULT SetFileName(const wchar_t* fileName, const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT GetCurFile(std::wstring* fileName, AM_MEDIA_TYPE* pmt) = 0;
};

struct IFileSinkFilter2 : IFileSinkFilter {
    virtual HRESULT SetMode(DWORD flags) = 0;
    virtual HRESULT GetMode(DWORD* flags) = 0;
};

// Timeline (editing) interfaces.
struct IMediaLocator;
struct IAMTimelineObj;

struct IAMTimeline {
    virtual ~IAMTimeline() = default;
    virtual HRESULT CreateEmptyNode(std::shared_ptr<IAMTimelineObj>* obj, TIMELINE_MAJOR_TYPE type) = 0;
    virtual HRESULT AddGroup(const std::shared_ptr<IAMTimelineObj>& group) = 0;
    virtual HRESULT GetGroupCount(long* count) = 0;
    virtual HRESULT GetGroup(std::shared_ptr<IAMTimelineObj>* group, long which) = 0;
    // Checks that every source's media file exists. Without a media
    // locator there is nothing to replace a missing name with, and no
    // dialog is ever shown here.
    virtual HRESULT ValidateSourceNames(long flags, IMediaLocator* locator, LONG_PTR notifyEvent) = 0;
};

struct IAMTimelineObj {
    virtual ~IAMTimelineObj() = default;
    virtual HRESULT GetTimelineType(TIMELINE_MAJOR_TYPE* type) = 0;
    virtual HRESULT SetStartStop2(REFTIME start, REFTIME stop) = 0;
    virtual HRESULT GetStartStop2(REFTIME* start, REFTIME* stop) = 0;
};

struct IAMTimelineGroup {
    virtual ~IAMTimelineGroup() = default;
    virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT GetMediaType(AM_MEDIA_TYPE* pmt) = 0;
    virtual HRESULT SetOutputFPS(double fps) = 0;
    virtual HRESULT GetOutputFPS(double* fps) = 0;
};

struct IAMTimelineComp {
    virtual ~IAMTimelineComp() = default;
    // Inserts a track before the given priority (-1: at the end).
    virtual HRESULT VTrackInsBefore(const std::shared_ptr<IAMTimelineObj>& track, long priority) = 0;
    virtual HRESULT VTrackGetCount(long* count) = 0;
    virtual HRESULT GetVTrack(std::shared_ptr<IAMTimelineObj>* track, long which) = 0;
};

struct IAMTimelineTrack {
    virtual ~IAMTimelineTrack() = default;
    virtual HRESULT SrcAdd(const std::shared_ptr<IAMTimelineObj>& source) = 0;
    virtual HRESULT GetSourcesCount(long* count) = 0;
    virtual HRESULT GetSource(std::shared_ptr<IAMTimelineObj>* source, long which) = 0;
};

struct IAMTimelineSrc {
    virtual ~IAMTimelineSrc() = default;
    virtual HRESULT SetMediaTimes2(REFTIME start, REFTIME stop) = 0;
    virtual HRESULT GetMediaTimes2(REFTIME* start, REFTIME* stop) = 0;
    virtual HRESULT SetMediaName(const wchar_t* name) = 0;
    virtual HRESULT GetMediaName(std::wstring* name) = 0;
};

struct IRenderEngine {
    virtual ~IRenderEngine() = default;
    virtual HRESULT SetTimelineObject(const std::shared_ptr<IAMTimeline>& timeline) = 0;
    virtual HRESULT GetTimelineObject(std::shared_ptr<IAMTimeline>* timeline) = 0;
    // Builds the graph that plays the timeline up to one output pin per group.
    virtual HRESULT ConnectFrontEnd() = 0;
    virtual HRESULT GetFilterGraph(std::shared_ptr<IGraphBuilder>* graph) = 0;
    virtual HRESULT GetGroupOutputPin(long group, std::shared_ptr<IPin>* pin) = 0;
};
