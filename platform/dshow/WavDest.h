#pragma once
// The "WAV Dest" writer: takes PCM on "In" and delivers the bytes of a WAV
// file on "Out" as a byte stream, each sample stamped with its byte offset
// in the file. A provisional header (sizes 0) goes out with the first data,
// the final header (WaveHeader: RIFF, or RF64 past the 32-bit limit) is
// rewritten at offset 0 at the end of the stream. The output connects only
// once the input is.

#include "BaseFilter.h"

class WavDest final : public BaseFilter {
public:
    WavDest();

    // The largest RIFF size kept as plain RIFF (WaveHeader::kRiffLimit).
    void SetRiffLimit(uint64_t limit) { m_riffLimit = limit; }

    HRESULT CheckMediaType(BasePin* pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(BasePin* pin, int position, AM_MEDIA_TYPE* mt) override;
    void BreakConnect(BasePin* pin) override;
    HRESULT Receive(BasePin* pin, MediaSample* sample) override;
    HRESULT EndOfStream(BasePin* pin) override;

protected:
    HRESULT OnPause() override;

private:
    HRESULT DeliverAt(uint64_t offset, const BYTE* data, size_t length);
    HRESULT SendHeader(uint64_t dataBytes);

    BasePin* m_input;
    BasePin* m_output;
    uint64_t m_riffLimit;
    uint64_t m_dataBytes = 0;
    size_t m_headerSize = 0;
    bool m_headerSent = false;
};
