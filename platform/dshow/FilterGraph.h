#pragma once
// The filter graph manager: holds the filters, connects pins, runs and
// stops the graph, collects events and answers for the graph's duration.
//
// Threads: called from the application thread; Notify also from streaming
// threads. Events are queued under a lock and wake WaitForCompletion.

#include "BaseFilter.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FilterGraph final : public IUnknown,
                          public IGraphBuilder,
                          public IMediaControl,
                          public IMediaEventEx,
                          public IMediaEventSink,
                          public IMediaSeeking,
                          public IMediaPosition,
                          public IVideoWindow,
                          public IBasicVideo,
                          public IBasicAudio {
public:
    FilterGraph();
    ~FilterGraph() override;

    // IFilterGraph / IGraphBuilder
    HRESULT AddFilter(const std::shared_ptr<IBaseFilter>& filter, const wchar_t* name) override;
    HRESULT RemoveFilter(IBaseFilter* filter) override;
    HRESULT FindFilterByName(const wchar_t* name, std::shared_ptr<IBaseFilter>* filter) override;
    HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* pmt) override;
    HRESULT Disconnect(IPin* pin) override;
    HRESULT Connect(IPin* out, IPin* in) override;
    HRESULT RenderFile(const wchar_t* file, const wchar_t* playList) override;

    // IMediaControl
    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT GetState(long msTimeout, FILTER_STATE* state) override;

    // IMediaEventEx
    HRESULT WaitForCompletion(long msTimeout, long* evCode) override;
    HRESULT GetEvent(long* evCode, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) override;
    HRESULT FreeEventParams(long, LONG_PTR, LONG_PTR) override { return S_OK; }
    HRESULT SetNotifyWindow(OAHWND window, long msg, LONG_PTR instance) override;

    // IMediaEventSink
    HRESULT Notify(long evCode, LONG_PTR param1, LONG_PTR param2) override;

    // IMediaSeeking / IMediaPosition
    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT get_Duration(REFTIME* length) override;
    HRESULT put_Rate(double rate) override;
    HRESULT get_Rate(double* rate) override;

    // IVideoWindow: there is no video window here; the settings are kept.
    HRESULT put_AutoShow(long autoShow) override;
    HRESULT put_Owner(OAHWND owner) override;
    HRESULT put_Visible(long visible) override;
    HRESULT get_Visible(long* visible) override;

    // IBasicVideo / IBasicAudio
    HRESULT GetVideoSize(long* width, long* height) override;
    HRESULT put_Volume(long volume) override;
    HRESULT get_Volume(long* volume) override;

private:
    struct Entry {
        std::shared_ptr<IBaseFilter> filter;
        std::wstring name;
    };
    struct Event {
        long code;
        LONG_PTR param1;
        LONG_PTR param2;
    };

    BaseFilter* Base(const Entry& e) const { return dynamic_cast<BaseFilter*>(e.filter.get()); }
    // Filters ordered so that every filter comes after all filters it
    // delivers to (renderers first).
    std::vector<IBaseFilter*> DownstreamFirst() const;
    bool HasFilter(IPin* pin) const;

    std::vector<Entry> m_filters;
    FILTER_STATE m_state = State_Stopped;

    std::mutex m_eventLock;
    std::condition_variable m_eventSignal;
    std::deque<Event> m_events;
    bool m_completionSeen = false;
    long m_completionCode = 0;
    int m_renderers = 0;
    int m_renderersComplete = 0;

    double m_rate = 1.0;
    long m_autoShow = -1;  // OATRUE
    OAHWND m_owner = 0;
    long m_visible = 0;
    long m_volume = 0;
    OAHWND m_notifyWindow = 0;
};
