/*
 * Connects pins in pairs, agrees on a media type and passes samples downstream. Connect on the
 * output pin tries candidate types through TryConnect, which calls ReceiveConnection on the input
 * pin; both ends ask their filter to check the type and complete the connection. Afterwards
 * Deliver calls the peer's Receive, which hands the sample to the receiving filter. A pin holds
 * only a plain pointer to its peer, so each end has to be disconnected separately.
 */
#include "BasePin.h"

#include "BaseFilter.h"

#include <vector>

namespace {

class TypeEnumerator final : public IEnumMediaTypes {
public:
    explicit TypeEnumerator(std::vector<AM_MEDIA_TYPE> types) : m_types(std::move(types)) {}
    HRESULT Next(std::unique_ptr<AM_MEDIA_TYPE>* type) override {
        if (!type) return E_POINTER;
        if (m_next >= m_types.size()) {
            type->reset();
            return S_FALSE;
        }
        *type = std::make_unique<AM_MEDIA_TYPE>(m_types[m_next++]);
        return S_OK;
    }
    HRESULT Reset() override {
        m_next = 0;
        return S_OK;
    }

private:
    std::vector<AM_MEDIA_TYPE> m_types;
    size_t m_next = 0;
};

}  // namespace

BasePin::BasePin(BaseFilter& filter, std::wstring name, PIN_DIRECTION dir)
    : m_filter(filter), m_name(std::move(name)), m_dir(dir) {}

std::shared_ptr<IPin> BasePin::Shared() {
    // The aliasing constructor gives a pointer to this pin that shares the filter's reference
    // count. The filter must already be owned by a shared_ptr, or shared_from_this throws
    // std::bad_weak_ptr.
    return std::shared_ptr<IPin>(m_filter.shared_from_this(), this);
}

HRESULT BasePin::TryConnect(IPin* receivePin, const AM_MEDIA_TYPE& mt) {
    if (m_filter.CheckMediaType(this, mt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    // The input side connects first; if it refuses, nothing has been recorded on this pin and the
    // next type can be tried.
    HRESULT hr = receivePin->ReceiveConnection(this, &mt);
    if (FAILED(hr)) return hr;
    m_connected = receivePin;
    m_connectedInput = dynamic_cast<IMemInputPin*>(receivePin);
    m_mt = mt;
    hr = m_filter.CompleteConnect(this, receivePin);
    if (FAILED(hr)) {
        // The peer has already accepted the connection, so both ends are undone, which leaves them
        // free for another attempt. BreakConnect thus also runs after a failed CompleteConnect.
        receivePin->Disconnect();
        Disconnect();
        return hr;
    }
    return S_OK;
}

HRESULT BasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) {
    if (!receivePin) return E_POINTER;
    if (m_dir != PINDIR_OUTPUT) return E_UNEXPECTED;
    if (m_connected) return VFW_E_ALREADY_CONNECTED;
    if (m_filter.State() != State_Stopped) return VFW_E_NOT_STOPPED;
    // A given type is the only one tried, and whatever made it fail is reported as no acceptable
    // type.
    if (pmt) return SUCCEEDED(TryConnect(receivePin, *pmt)) ? S_OK : VFW_E_NO_ACCEPTABLE_TYPES;

    // Our own types first, then the ones the receiving pin proposes.
    AM_MEDIA_TYPE mt;
    // Positions count up from 0 until the filter returns something other than S_OK; a filter that
    // does not override GetMediaType offers none, and the loop body never runs.
    for (int i = 0; m_filter.GetMediaType(this, i, &mt) == S_OK; ++i)
        if (SUCCEEDED(TryConnect(receivePin, mt))) return S_OK;
    std::unique_ptr<IEnumMediaTypes> types;
    if (SUCCEEDED(receivePin->EnumMediaTypes(&types))) {
        std::unique_ptr<AM_MEDIA_TYPE> t;
        while (types->Next(&t) == S_OK)
            if (SUCCEEDED(TryConnect(receivePin, *t))) return S_OK;
    }
    return VFW_E_NO_ACCEPTABLE_TYPES;
}

HRESULT BasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) {
    if (!connector || !pmt) return E_POINTER;
    if (m_dir != PINDIR_INPUT) return E_UNEXPECTED;
    if (m_connected) return VFW_E_ALREADY_CONNECTED;
    if (m_filter.State() != State_Stopped) return VFW_E_NOT_STOPPED;
    if (m_filter.CheckMediaType(this, *pmt) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    // Peer and type are stored before CompleteConnect so that the filter can already read them
    // from the pin there.
    m_connected = connector;
    m_mt = *pmt;
    HRESULT hr = m_filter.CompleteConnect(this, connector);
    if (FAILED(hr)) {
        Disconnect();
        return hr;
    }
    return S_OK;
}

HRESULT BasePin::Disconnect() {
    if (!m_connected) return S_FALSE;
    // Called while the peer and the type are still set, so the filter can use them in its cleanup.
    m_filter.BreakConnect(this);
    m_connected = nullptr;
    m_connectedInput = nullptr;
    m_mt = AM_MEDIA_TYPE();
    return S_OK;
}

HRESULT BasePin::ConnectedTo(std::shared_ptr<IPin>* pin) {
    if (!pin) return E_POINTER;
    pin->reset();
    if (!m_connected) return VFW_E_NOT_CONNECTED;
    BasePin* peer = dynamic_cast<BasePin*>(m_connected);
    if (!peer) return E_UNEXPECTED;
    *pin = peer->Shared();
    return S_OK;
}

HRESULT BasePin::ConnectionMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    if (!m_connected) {
        *pmt = AM_MEDIA_TYPE();
        return VFW_E_NOT_CONNECTED;
    }
    *pmt = m_mt;
    return S_OK;
}

HRESULT BasePin::QueryPinInfo(PIN_INFO* info) {
    if (!info) return E_POINTER;
    info->pFilter = &m_filter;
    info->dir = m_dir;
    info->achName = m_name;
    return S_OK;
}

HRESULT BasePin::QueryDirection(PIN_DIRECTION* dir) {
    if (!dir) return E_POINTER;
    *dir = m_dir;
    return S_OK;
}

HRESULT BasePin::QueryId(std::wstring* id) {
    if (!id) return E_POINTER;
    *id = m_name;
    return S_OK;
}

HRESULT BasePin::QueryAccept(const AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    // S_FALSE is a success code, so callers must compare with S_OK rather than use SUCCEEDED.
    return m_filter.CheckMediaType(this, *pmt) == S_OK ? S_OK : S_FALSE;
}

HRESULT BasePin::EnumMediaTypes(std::unique_ptr<IEnumMediaTypes>* types) {
    if (!types) return E_POINTER;
    std::vector<AM_MEDIA_TYPE> list;
    AM_MEDIA_TYPE mt;
    for (int i = 0; m_filter.GetMediaType(this, i, &mt) == S_OK; ++i) list.push_back(mt);
    *types = std::make_unique<TypeEnumerator>(std::move(list));
    return S_OK;
}

HRESULT BasePin::EndOfStream() {
    if (m_dir != PINDIR_INPUT) return E_UNEXPECTED;
    return m_filter.EndOfStream(this);
}

HRESULT BasePin::Receive(MediaSample* sample) {
    if (m_dir != PINDIR_INPUT) return E_UNEXPECTED;
    if (!sample) return E_POINTER;
    // A paused filter accepts samples just as a running one does; only the stopped state turns
    // them away.
    if (m_filter.State() == State_Stopped) return VFW_E_WRONG_STATE;
    return m_filter.Receive(this, sample);
}

HRESULT BasePin::Deliver(MediaSample* sample) {
    // This is also null when the connected peer does not implement IMemInputPin.
    if (!m_connectedInput) return VFW_E_NOT_CONNECTED;
    return m_connectedInput->Receive(sample);
}

HRESULT BasePin::DeliverEndOfStream() {
    if (!m_connected) return VFW_E_NOT_CONNECTED;
    return m_connected->EndOfStream();
}
