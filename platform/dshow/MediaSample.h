#pragma once
// One unit of data travelling from an output pin to the connected input pin.
// Samples are handed over synchronously (Receive returns before the sender
// reuses the memory), so a sample never owns what it points at.
//
// Two kinds: a block of bytes (PCM, or a piece of a byte stream whose times
// are byte offsets), or decoded audio frames (MEDIASUBTYPE_DecodedAudio): a
// decoder frame with the range of its samples that belongs to the stream.

#include "DShowTypes.h"

struct AVFrame;

class MediaSample {
public:
    MediaSample(const BYTE* data, long length) : m_data(data), m_length(length) {}
    MediaSample(const AVFrame* frame, int firstSample, int sampleCount)
        : m_frame(frame), m_firstSample(firstSample), m_sampleCount(sampleCount) {}

    // Bytes of the sample (null for decoded frames).
    const BYTE* GetPointer() const { return m_data; }
    long GetActualDataLength() const { return m_length; }

    const AVFrame* GetFrame() const { return m_frame; }
    int GetFirstSample() const { return m_firstSample; }
    int GetSampleCount() const { return m_sampleCount; }

    // Start and stop: 100 ns stream times, or byte offsets on byte streams.
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) const {
        if (!m_timeValid) return VFW_E_NOT_FOUND;
        if (start) *start = m_start;
        if (stop) *stop = m_stop;
        return S_OK;
    }
    void SetTime(REFERENCE_TIME start, REFERENCE_TIME stop) {
        m_start = start;
        m_stop = stop;
        m_timeValid = true;
    }

private:
    const BYTE* m_data = nullptr;
    long m_length = 0;
    const AVFrame* m_frame = nullptr;
    int m_firstSample = 0;
    int m_sampleCount = 0;
    REFERENCE_TIME m_start = 0;
    REFERENCE_TIME m_stop = 0;
    bool m_timeValid = false;
};
