/*
 * Owns a set of filters, links their pins and drives them through stopped, paused and running.
 * State changes walk the order from DownstreamFirst: receivers start before the filters that feed
 * them, and Stop walks it backwards. Streaming threads report through Notify, which queues events
 * under m_eventLock for WaitForCompletion and GetEvent. Adding, removing, connecting and
 * disconnecting need a stopped graph, so the links do not change while data flows. Duration and
 * video size are answered by asking the filters in turn.
 */
#include "FilterGraph.h"

#include "FileSourceFilter.h"
#include "NullRenderer.h"
#include "Guids.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>

FilterGraph::FilterGraph() = default;

// Filters are shared and may outlive the graph, so their links and their pointer back to it are
// cleared before it goes.
FilterGraph::~FilterGraph() {
    Stop();
    for (auto& e : m_filters) {
        if (BaseFilter* f = Base(e))
            for (auto& pin : f->Pins()) pin->Disconnect();
        e.filter->JoinFilterGraph(nullptr, nullptr);
    }
}

HRESULT FilterGraph::AddFilter(const std::shared_ptr<IBaseFilter>& filter, const wchar_t* name) {
    if (!filter) return E_POINTER;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    for (auto& e : m_filters)
        if (e.filter == filter) return E_INVALIDARG;
    std::wstring unique = name ? name : L"";
    // A taken name gets a counter, starting from the given name on each try: a second "Audio
    // Renderer" becomes "Audio Renderer 0001", a third "Audio Renderer 0002". A null name is
    // treated as empty.
    for (int n = 1; std::any_of(m_filters.begin(), m_filters.end(), [&](const Entry& e) { return e.name == unique; });
         ++n) {
        wchar_t suffix[16];
        std::swprintf(suffix, 16, L" %04d", n);
        unique = std::wstring(name ? name : L"") + suffix;
    }
    m_filters.push_back({filter, unique});
    filter->JoinFilterGraph(this, unique.c_str());
    // S_FALSE is still a success: the filter was added, but under a changed name.
    return unique == (name ? name : L"") ? S_OK : S_FALSE;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter) {
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    for (auto it = m_filters.begin(); it != m_filters.end(); ++it) {
        if (it->filter.get() != filter) continue;
        if (BaseFilter* f = Base(*it)) {
            for (auto& pin : f->Pins()) {
                std::shared_ptr<IPin> peer;
                // Both ends have to let go. The peer is fetched first, while this pin still knows
                // it.
                if (SUCCEEDED(pin->ConnectedTo(&peer))) peer->Disconnect();
                pin->Disconnect();
            }
        }
        filter->JoinFilterGraph(nullptr, nullptr);
        // Erased last, because the entry may hold the final reference to the filter.
        m_filters.erase(it);
        return S_OK;
    }
    return VFW_E_NOT_FOUND;
}

HRESULT FilterGraph::FindFilterByName(const wchar_t* name, std::shared_ptr<IBaseFilter>* filter) {
    if (!name || !filter) return E_POINTER;
    for (auto& e : m_filters) {
        if (e.name == name) {
            *filter = e.filter;
            return S_OK;
        }
    }
    filter->reset();
    return VFW_E_NOT_FOUND;
}

// A pin belongs to the graph if its owner is one of the entries, compared by address. A null pin
// does not belong.
bool FilterGraph::HasFilter(IPin* pin) const {
    PIN_INFO info;
    if (!pin || FAILED(pin->QueryPinInfo(&info))) return false;
    return std::any_of(m_filters.begin(), m_filters.end(),
                       [&](const Entry& e) { return e.filter.get() == info.pFilter; });
}

// Both pins must belong to filters already added, and their order matters: passing the input first
// gives E_INVALIDARG.
HRESULT FilterGraph::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* pmt) {
    if (!out || !in) return E_POINTER;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    if (!HasFilter(out) || !HasFilter(in)) return VFW_E_NOT_FOUND;
    PIN_DIRECTION dOut, dIn;
    out->QueryDirection(&dOut);
    in->QueryDirection(&dIn);
    if (dOut != PINDIR_OUTPUT || dIn != PINDIR_INPUT) return E_INVALIDARG;
    return out->Connect(in, pmt);
}

// No filter registry to search here: a connection is made directly, with a
// type both pins accept, or not at all.
HRESULT FilterGraph::Connect(IPin* out, IPin* in) {
    HRESULT hr = ConnectDirect(out, in, nullptr);
    // The two type mismatches become one general answer; other errors, such as VFW_E_NOT_STOPPED,
    // pass through unchanged.
    if (hr == VFW_E_NO_ACCEPTABLE_TYPES || hr == VFW_E_TYPE_NOT_ACCEPTED) return VFW_E_CANNOT_CONNECT;
    return hr;
}

HRESULT FilterGraph::Disconnect(IPin* pin) {
    if (!pin) return E_POINTER;
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    return pin->Disconnect();
}

// Builds a source and gives each of its pins a NullRenderer. A renderer that cannot be connected
// is taken out again, and if none connects the source goes too, so a failed call leaves none of
// its filters behind.
HRESULT FilterGraph::RenderFile(const wchar_t* file, const wchar_t*) {
    if (!file) return E_POINTER;
    auto source = std::make_shared<FileSourceFilter>();
    HRESULT hr = source->Load(file);
    if (FAILED(hr)) return hr;
    if (source->Pins().empty()) return VFW_E_CANNOT_RENDER;
    AddFilter(source, file);
    size_t rendered = 0;
    for (auto& pin : source->Pins()) {
        AM_MEDIA_TYPE mt;
        source->GetMediaType(pin.get(), 0, &mt);
        auto renderer = std::make_shared<NullRenderer>();
        // Streams of the same kind ask for the same name here; AddFilter makes the names distinct.
        AddFilter(renderer, mt.majortype == MEDIATYPE_Audio ? L"Audio Renderer" : L"Video Renderer");
        if (SUCCEEDED(Connect(pin.get(), renderer->Pins()[0].get()))) ++rendered;
        else RemoveFilter(renderer.get());
    }
    if (rendered == 0) {
        RemoveFilter(source.get());
        return VFW_E_CANNOT_RENDER;
    }
    // VFW_S_PARTIAL_RENDER is a success code: with two of three streams connected SUCCEEDED still
    // holds, so a caller who needs them all must compare with S_OK.
    return rendered == source->Pins().size() ? S_OK : VFW_S_PARTIAL_RENDER;
}

// A depth-first walk that lists a filter after the filters its outputs lead to. For source ->
// writer, visiting the source first visits the writer, giving writer, source, in whatever order
// they were added.
std::vector<IBaseFilter*> FilterGraph::DownstreamFirst() const {
    std::vector<IBaseFilter*> order;
    std::set<IBaseFilter*> visited;
    std::function<void(IBaseFilter*)> visit = [&](IBaseFilter* f) {
        // Stops a filter reached along two paths from being listed twice, and ends the walk if
        // connections form a loop.
        if (!visited.insert(f).second) return;
        // Filters not derived from BaseFilter show no pins here, so nothing is followed beyond
        // them.
        if (auto* base = dynamic_cast<BaseFilter*>(f)) {
            for (auto& pin : base->Pins()) {
                if (pin->Direction() != PINDIR_OUTPUT) continue;
                std::shared_ptr<IPin> peer;
                PIN_INFO info;
                if (SUCCEEDED(pin->ConnectedTo(&peer)) && SUCCEEDED(peer->QueryPinInfo(&info)))
                    visit(info.pFilter);
            }
        }
        order.push_back(f);
    };
    for (auto& e : m_filters) visit(e.filter.get());
    return order;
}

HRESULT FilterGraph::Pause() {
    if (m_state == State_Paused) return S_OK;
    // Only a start from the stopped state clears events and recounts renderers. Pausing a running
    // graph keeps both, so completions already reported still count. The count is ready before any
    // filter starts and can report.
    if (m_state == State_Stopped) {
        std::lock_guard<std::mutex> lock(m_eventLock);
        m_events.clear();
        m_completionSeen = false;
        m_renderersComplete = 0;
        m_renderers = 0;
        for (auto& e : m_filters)
            if (BaseFilter* f = Base(e); f && f->IsRenderer()) ++m_renderers;
    }
    for (IBaseFilter* f : DownstreamFirst()) {
        HRESULT hr = f->Pause();
        if (FAILED(hr)) {
            Stop();
            return hr;
        }
    }
    m_state = State_Paused;
    return S_OK;
}

HRESULT FilterGraph::Run() {
    if (m_state == State_Running) return S_OK;
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
    {
        std::lock_guard<std::mutex> lock(m_eventLock);
        // Without renderers nothing counts towards completion, so the event is queued here and
        // WaitForCompletion does not hang.
        if (m_renderers == 0) {
            m_events.push_back({EC_COMPLETE, S_OK, 0});
            m_eventSignal.notify_all();
        }
    }
    m_state = State_Running;
    for (IBaseFilter* f : DownstreamFirst()) {
        hr = f->Run(0);
        if (FAILED(hr)) {
            Stop();
            return hr;
        }
    }
    return S_OK;
}

HRESULT FilterGraph::Stop() {
    if (m_state == State_Stopped) return S_OK;
    // Sources first, so that no streaming thread delivers into a stopped
    // filter.
    std::vector<IBaseFilter*> order = DownstreamFirst();
    // The reverse of a downstream-first order puts a sender ahead of its receivers.
    for (auto it = order.rbegin(); it != order.rend(); ++it) (*it)->Stop();
    m_state = State_Stopped;
    return S_OK;
}

HRESULT FilterGraph::GetState(long, FILTER_STATE* state) {
    if (!state) return E_POINTER;
    *state = m_state;
    return S_OK;
}

HRESULT FilterGraph::Notify(long evCode, LONG_PTR param1, LONG_PTR param2) {
    std::lock_guard<std::mutex> lock(m_eventLock);
    if (evCode == EC_COMPLETE) {
        // One completion for the graph, once every renderer has finished.
        if (++m_renderersComplete < m_renderers) return S_OK;
    }
    // Other codes skip the counting, so an EC_ERRORABORT ends the wait even while renderers are
    // unfinished.
    m_events.push_back({evCode, param1, param2});
    m_eventSignal.notify_all();
    return S_OK;
}

// Looks for the first ending event but leaves it queued, so GetEvent can still fetch it. A graph
// that is not running gives VFW_E_WRONG_STATE, and a timeout gives E_ABORT with *evCode at 0.
HRESULT FilterGraph::WaitForCompletion(long msTimeout, long* evCode) {
    if (!evCode) return E_POINTER;
    *evCode = 0;
    if (m_state != State_Running) return VFW_E_WRONG_STATE;
    std::unique_lock<std::mutex> lock(m_eventLock);
    auto ended = [&] {
        for (const Event& e : m_events) {
            if (e.code == EC_COMPLETE || e.code == EC_ERRORABORT || e.code == EC_USERABORT) {
                m_completionCode = e.code;
                return true;
            }
        }
        return false;
    };
    // A timeout of -1 becomes INFINITE through the cast to DWORD.
    if (static_cast<DWORD>(msTimeout) == INFINITE) {
        m_eventSignal.wait(lock, ended);
    } else if (!m_eventSignal.wait_for(lock, std::chrono::milliseconds(msTimeout), ended)) {
        return E_ABORT;
    }
    *evCode = m_completionCode;
    return S_OK;
}

// Removes the oldest event, unlike WaitForCompletion, which will not find a completion already
// taken here. A timeout of 0 polls; negative values other than -1 do the same.
HRESULT FilterGraph::GetEvent(long* evCode, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) {
    if (!evCode || !param1 || !param2) return E_POINTER;
    std::unique_lock<std::mutex> lock(m_eventLock);
    auto any = [&] { return !m_events.empty(); };
    if (static_cast<DWORD>(msTimeout) == INFINITE) m_eventSignal.wait(lock, any);
    else if (!m_eventSignal.wait_for(lock, std::chrono::milliseconds(msTimeout < 0 ? 0 : msTimeout), any))
        return E_ABORT;
    Event e = m_events.front();
    m_events.pop_front();
    *evCode = e.code;
    *param1 = e.param1;
    *param2 = e.param2;
    return S_OK;
}

HRESULT FilterGraph::SetNotifyWindow(OAHWND window, long, LONG_PTR) {
    m_notifyWindow = window;
    return S_OK;
}

// The longest duration wins: filters reporting 50,000,000 and 80,000,000 give 80,000,000. Filters
// that cannot tell are passed over, and if none can the result is E_NOTIMPL with 0.
HRESULT FilterGraph::GetDuration(LONGLONG* duration) {
    if (!duration) return E_POINTER;
    *duration = 0;
    bool known = false;
    for (auto& e : m_filters) {
        LONGLONG d;
        // The known flag lets a first duration of 0 count as an answer, though it is not greater
        // than the initial 0.
        if (BaseFilter* f = Base(e); f && SUCCEEDED(f->GetDuration(&d)) && (!known || d > *duration)) {
            *duration = d;
            known = true;
        }
    }
    return known ? S_OK : E_NOTIMPL;
}

HRESULT FilterGraph::get_Duration(REFTIME* length) {
    if (!length) return E_POINTER;
    LONGLONG d;
    HRESULT hr = GetDuration(&d);
    *length = SUCCEEDED(hr) ? static_cast<double>(d) / 1e7 : 0.0;
    return hr;
}

HRESULT FilterGraph::put_Rate(double rate) {
    if (rate <= 0) return E_INVALIDARG;
    m_rate = rate;
    return S_OK;
}

HRESULT FilterGraph::get_Rate(double* rate) {
    if (!rate) return E_POINTER;
    *rate = m_rate;
    return S_OK;
}

HRESULT FilterGraph::put_AutoShow(long autoShow) {
    m_autoShow = autoShow;
    return S_OK;
}
HRESULT FilterGraph::put_Owner(OAHWND owner) {
    m_owner = owner;
    return S_OK;
}
HRESULT FilterGraph::put_Visible(long visible) {
    m_visible = visible;
    return S_OK;
}
HRESULT FilterGraph::get_Visible(long* visible) {
    if (!visible) return E_POINTER;
    *visible = m_visible;
    return S_OK;
}

// Takes the size from the first connected renderer pin carrying decoded video. The format type is
// checked before GetFormat, as it tells how the format block is laid out. A graph with audio alone
// gives E_NOINTERFACE.
HRESULT FilterGraph::GetVideoSize(long* width, long* height) {
    if (!width || !height) return E_POINTER;
    for (auto& e : m_filters) {
        BaseFilter* f = Base(e);
        if (!f || !f->IsRenderer()) continue;
        for (auto& pin : f->Pins()) {
            const AM_MEDIA_TYPE& mt = pin->CurrentMediaType();
            DECODEDVIDEOFORMAT v;
            if (pin->IsConnected() && mt.majortype == MEDIATYPE_Video && mt.formattype == FORMAT_DecodedVideo &&
                mt.GetFormat(&v)) {
                *width = v.width;
                *height = v.height;
                return S_OK;
            }
        }
    }
    return E_NOINTERFACE;
}

HRESULT FilterGraph::put_Volume(long volume) {
    // Volume is an attenuation in hundredths of a decibel: 0 is full volume and -10000 is silence.
    if (volume > 0 || volume < -10000) return E_INVALIDARG;
    m_volume = volume;
    return S_OK;
}
HRESULT FilterGraph::get_Volume(long* volume) {
    if (!volume) return E_POINTER;
    *volume = m_volume;
    return S_OK;
}
