#pragma once
// A pin of a BaseFilter. It forwards type negotiation and data to its
// filter's virtual operations; output pins hand samples on to the connected
// input pin. Owned by its filter; handed out as a shared pointer that keeps
// the filter alive.

#include "Interfaces.h"

#include <memory>
#include <string>

class BaseFilter;

class BasePin final : public IPin, public IMemInputPin {
public:
    BasePin(BaseFilter& filter, std::wstring name, PIN_DIRECTION dir);

    // IPin
    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* pmt) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* pmt) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(std::shared_ptr<IPin>* pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* pmt) override;
    HRESULT QueryPinInfo(PIN_INFO* info) override;
    HRESULT QueryDirection(PIN_DIRECTION* dir) override;
    HRESULT QueryId(std::wstring* id) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* pmt) override;
    HRESULT EnumMediaTypes(std::unique_ptr<IEnumMediaTypes>* types) override;
    HRESULT EndOfStream() override;
    // IMemInputPin
    HRESULT Receive(MediaSample* sample) override;

    // Output side: hand a sample or the end of the stream to the connected
    // input pin.
    HRESULT Deliver(MediaSample* sample);
    HRESULT DeliverEndOfStream();

    bool IsConnected() const { return m_connected != nullptr; }
    const AM_MEDIA_TYPE& CurrentMediaType() const { return m_mt; }
    const std::wstring& Name() const { return m_name; }
    PIN_DIRECTION Direction() const { return m_dir; }
    BaseFilter& Filter() const { return m_filter; }

    // This pin as a shared interface pointer that keeps its filter alive.
    std::shared_ptr<IPin> Shared();

private:
    HRESULT TryConnect(IPin* receivePin, const AM_MEDIA_TYPE& mt);

    BaseFilter& m_filter;
    std::wstring m_name;
    PIN_DIRECTION m_dir;
    IPin* m_connected = nullptr;             // peer pin, owned by its filter
    IMemInputPin* m_connectedInput = nullptr;  // the peer's data entry (output pins)
    AM_MEDIA_TYPE m_mt;
};
