/*
 * Runs the stopped, paused and running states of a filter and keeps its pins, leaving the real
 * work to the OnPause, OnRun and OnStop hooks. A start from stopped passes through Pause, so
 * OnPause has succeeded before OnRun is called. JoinFilterGraph sets the graph pointer, and
 * NotifyEvent uses it to reach the event sink.
 */
#include "BaseFilter.h"

#include <cwchar>

namespace {

class PinEnumerator final : public IEnumPins {
public:
    explicit PinEnumerator(std::vector<std::shared_ptr<IPin>> pins) : m_pins(std::move(pins)) {}
    HRESULT Next(std::shared_ptr<IPin>* pin) override {
        if (!pin) return E_POINTER;
        if (m_next >= m_pins.size()) {
            pin->reset();
            return S_FALSE;
        }
        *pin = m_pins[m_next++];
        return S_OK;
    }
    HRESULT Reset() override {
        m_next = 0;
        return S_OK;
    }

private:
    std::vector<std::shared_ptr<IPin>> m_pins;
    size_t m_next = 0;
};

}  // namespace

BaseFilter::BaseFilter() = default;
BaseFilter::~BaseFilter() = default;

BasePin* BaseFilter::AddPin(const std::wstring& name, PIN_DIRECTION dir) {
    m_pins.push_back(std::make_unique<BasePin>(*this, name, dir));
    return m_pins.back().get();
}

HRESULT BaseFilter::EnumPins(std::unique_ptr<IEnumPins>* pins) {
    if (!pins) return E_POINTER;
    std::vector<std::shared_ptr<IPin>> list;
    // Each shared pin also keeps this filter alive, so the list stays valid after the caller lets
    // go of the filter.
    for (auto& p : m_pins) list.push_back(p->Shared());
    *pins = std::make_unique<PinEnumerator>(std::move(list));
    return S_OK;
}

HRESULT BaseFilter::FindPin(const wchar_t* id, std::shared_ptr<IPin>* pin) {
    if (!id || !pin) return E_POINTER;
    pin->reset();
    for (auto& p : m_pins) {
        if (p->Name() == id) {
            *pin = p->Shared();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT BaseFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info) return E_POINTER;
    info->achName = m_name;
    info->pGraph = m_graph;
    return S_OK;
}

HRESULT BaseFilter::JoinFilterGraph(IFilterGraph* graph, const wchar_t* name) {
    std::lock_guard<std::mutex> lock(m_eventLock);
    m_graph = graph;
    m_name = graph && name ? name : L"";
    return S_OK;
}

void BaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
    IMediaEventSink* sink;
    {
        std::lock_guard<std::mutex> lock(m_eventLock);
        // The sink is looked up under the lock but called after its release, so a handler may call
        // back into JoinFilterGraph or NotifyEvent without deadlocking.
        sink = dynamic_cast<IMediaEventSink*>(m_graph);
    }
    if (sink) sink->Notify(code, param1, param2);
}

HRESULT BaseFilter::Stop() {
    if (m_state != State_Stopped) OnStop();
    m_state = State_Stopped;
    return S_OK;
}

HRESULT BaseFilter::Pause() {
    if (m_state == State_Stopped) {
        HRESULT hr = OnPause();
        if (FAILED(hr)) {
            // The state is still stopped here, so Stop() would skip the hook; OnStop is called
            // directly to undo a partly done OnPause.
            OnStop();
            return hr;
        }
    }
    m_state = State_Paused;
    return S_OK;
}

HRESULT BaseFilter::Run(REFERENCE_TIME) {
    if (m_state == State_Stopped) {
        HRESULT hr = Pause();
        if (FAILED(hr)) return hr;
    }
    if (m_state == State_Paused) {
        // Set before OnRun so that a thread started there already sees the running state.
        m_state = State_Running;
        HRESULT hr = OnRun();
        if (FAILED(hr)) {
            // The state is no longer stopped, so this does reach OnStop.
            Stop();
            return hr;
        }
    }
    return S_OK;
}

HRESULT BaseFilter::GetState(DWORD, FILTER_STATE* state) {
    if (!state) return E_POINTER;
    *state = m_state;
    return S_OK;
}
