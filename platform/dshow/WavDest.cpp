/*
 * Wraps incoming PCM or float audio in a WAV file and sends it downstream as a byte stream. Each
 * output sample carries its byte offsets as its times, so the receiver can write out of order. A
 * header with zero length goes first, the data follows behind it, and EndOfStream sends the header
 * again at offset 0 with the real size. OnPause must run before the first sample, as it sets the
 * header size that data offsets build on.
 */
#include "WavDest.h"

#include "Guids.h"
#include "MediaSample.h"
#include "WaveHeader.h"

WavDest::WavDest() : m_riffLimit(WaveHeader::kRiffLimit) {
    m_input = AddPin(L"In", PINDIR_INPUT);
    m_output = AddPin(L"Out", PINDIR_OUTPUT);
}

HRESULT WavDest::CheckMediaType(BasePin* pin, const AM_MEDIA_TYPE& mt) {
    if (pin == m_input) {
        WAVEFORMATEX w;
        if (mt.majortype != MEDIATYPE_Audio || mt.formattype != FORMAT_WaveFormatEx || !mt.GetFormat(&w))
            return S_FALSE;
        if (mt.subtype != MEDIASUBTYPE_PCM && mt.subtype != MEDIASUBTYPE_IEEE_FLOAT) return S_FALSE;
        // The block size must match whole bytes per sample: 24-bit stereo needs 2 * ((24 + 7) / 8)
        // = 6.
        if (w.nChannels == 0 || w.nSamplesPerSec == 0 || w.wBitsPerSample == 0 ||
            w.nBlockAlign != w.nChannels * ((w.wBitsPerSample + 7) / 8))
            return S_FALSE;
        return S_OK;
    }
    // The output depends on the input's format for its header, so the input has to be connected
    // first.
    if (!m_input->IsConnected()) return S_FALSE;
    return mt.majortype == MEDIATYPE_Stream && (mt.subtype == MEDIASUBTYPE_WAVE || mt.subtype == GUID_NULL) ? S_OK
                                                                                                         : S_FALSE;
}

HRESULT WavDest::GetMediaType(BasePin* pin, int position, AM_MEDIA_TYPE* mt) {
    if (pin != m_output || position != 0 || !m_input->IsConnected()) return S_FALSE;
    *mt = AM_MEDIA_TYPE();
    mt->majortype = MEDIATYPE_Stream;
    mt->subtype = MEDIASUBTYPE_WAVE;
    return S_OK;
}

void WavDest::BreakConnect(BasePin* pin) {
    // Losing the input takes the output connection down too, on both ends.
    if (pin == m_input && m_output->IsConnected()) {
        std::shared_ptr<IPin> peer;
        if (SUCCEEDED(m_output->ConnectedTo(&peer))) peer->Disconnect();
        m_output->Disconnect();
    }
}

HRESULT WavDest::OnPause() {
    m_dataBytes = 0;
    m_headerSent = false;
    m_headerSize = WaveHeader::Size(m_input->CurrentMediaType());
    return S_OK;
}

HRESULT WavDest::DeliverAt(uint64_t offset, const BYTE* data, size_t length) {
    MediaSample out(data, static_cast<long>(length));
    out.SetTime(static_cast<REFERENCE_TIME>(offset), static_cast<REFERENCE_TIME>(offset + length));
    return m_output->Deliver(&out);
}

HRESULT WavDest::SendHeader(uint64_t dataBytes) {
    std::vector<uint8_t> header = WaveHeader::Build(m_input->CurrentMediaType(), dataBytes, m_riffLimit);
    return DeliverAt(0, header.data(), header.size());
}

HRESULT WavDest::Receive(BasePin*, MediaSample* sample) {
    if (!m_output->IsConnected()) return VFW_E_NOT_CONNECTED;
    if (!m_headerSent) {
        HRESULT hr = SendHeader(0);
        if (FAILED(hr)) return hr;
        m_headerSent = true;
    }
    const long length = sample->GetActualDataLength();
    if (length <= 0) return S_OK;
    // The offset counts from the file's start. With a 44-byte header and 1,000 bytes already sent,
    // the next block starts at 1,044.
    HRESULT hr = DeliverAt(m_headerSize + m_dataBytes, sample->GetPointer(), static_cast<size_t>(length));
    if (FAILED(hr)) return hr;
    // Advanced only after a successful delivery, so the final header counts just the bytes passed
    // on.
    m_dataBytes += static_cast<uint64_t>(length);
    return S_OK;
}

HRESULT WavDest::EndOfStream(BasePin*) {
    HRESULT hr = S_OK;
    // RIFF chunks are padded to an even length, but the pad byte is not part of the chunk size, so
    // m_dataBytes stays unchanged.
    if ((m_dataBytes & 1) != 0) {
        static const BYTE kPad = 0;
        hr = DeliverAt(m_headerSize + m_dataBytes, &kPad, 1);
    }
    if (SUCCEEDED(hr)) hr = SendHeader(m_dataBytes);
    if (FAILED(hr)) {
        NotifyEvent(EC_ERRORABORT, hr, 0);
        return hr;
    }
    m_headerSent = true;
    return m_output->DeliverEndOfStream();
}
