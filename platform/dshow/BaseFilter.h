#pragma once
// Common filter machinery. A filter owns its pins (BasePin); pins forward
// type negotiation and data to the filter's virtual operations, so a
// concrete filter is written as a handful of overrides.
//
// Threads: connections and state changes happen on the application thread
// while the graph is stopped; Receive and EndOfStream run on the streaming
// thread of the upstream source. NotifyEvent is thread-safe.

#include "BasePin.h"
#include "Interfaces.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BaseFilter : public IUnknown, public IBaseFilter, public std::enable_shared_from_this<BaseFilter> {
public:
    BaseFilter();
    ~BaseFilter() override;

    // IBaseFilter
    HRESULT EnumPins(std::unique_ptr<IEnumPins>* pins) override;
    HRESULT FindPin(const wchar_t* id, std::shared_ptr<IPin>* pin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, const wchar_t* name) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;

    // A renderer ends a stream; the graph reports completion once every
    // renderer has signalled EC_COMPLETE.
    virtual bool IsRenderer() const { return false; }
    // Duration of the media this filter plays, if it knows one (100 ns).
    virtual HRESULT GetDuration(LONGLONG*) { return E_NOTIMPL; }

    const std::vector<std::unique_ptr<BasePin>>& Pins() const { return m_pins; }
    FILTER_STATE State() const { return m_state; }

    // Sends an event to the graph (ignored when not in a graph).
    void NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2);

    // Type negotiation, called through the pins.
    virtual HRESULT CheckMediaType(BasePin* pin, const AM_MEDIA_TYPE& mt) = 0;
    // The pin's preferred types, position 0 up; S_FALSE past the last one.
    virtual HRESULT GetMediaType(BasePin*, int, AM_MEDIA_TYPE*) { return S_FALSE; }
    virtual HRESULT CompleteConnect(BasePin*, IPin*) { return S_OK; }
    virtual void BreakConnect(BasePin*) {}

    // Streaming, called through input pins.
    virtual HRESULT Receive(BasePin*, MediaSample*) { return E_UNEXPECTED; }
    virtual HRESULT EndOfStream(BasePin*) { return S_OK; }

protected:
    BasePin* AddPin(const std::wstring& name, PIN_DIRECTION dir);

    // State transitions: from stopped to paused (allocate, open), from
    // paused to running (start streaming), and back to stopped.
    virtual HRESULT OnPause() { return S_OK; }
    virtual HRESULT OnRun() { return S_OK; }
    virtual void OnStop() {}

private:
    std::vector<std::unique_ptr<BasePin>> m_pins;
    std::wstring m_name;
    IFilterGraph* m_graph = nullptr;  // the graph owns this filter, not the reverse
    std::mutex m_eventLock;
    std::atomic<FILTER_STATE> m_state{State_Stopped};  // read by streaming threads
};
