/*
 * Stores which file a source plays and which part of it; RenderEngine reads both back to set up a
 * group.
 */
#include "TimelineSource.h"

HRESULT TimelineSource::SetMediaTimes2(REFTIME start, REFTIME stop) {
    // Refused times leave the previous pair in place, so readers see a finite, ordered range.
    if (!ValidRange(start, stop)) return E_INVALIDARG;
    m_mediaStart = start;
    m_mediaStop = stop;
    return S_OK;
}

HRESULT TimelineSource::GetMediaTimes2(REFTIME* start, REFTIME* stop) {
    if (!start || !stop) return E_POINTER;
    *start = m_mediaStart;
    *stop = m_mediaStop;
    return S_OK;
}

HRESULT TimelineSource::SetMediaName(const wchar_t* name) {
    if (!name) return E_POINTER;
    m_name = name;
    return S_OK;
}

HRESULT TimelineSource::GetMediaName(std::wstring* name) {
    if (!name) return E_POINTER;
    *name = m_name;
    return S_OK;
}
