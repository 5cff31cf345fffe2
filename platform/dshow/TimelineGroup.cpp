/*
 * Holds a group's output settings and its tracks in priority order. Setters check their input
 * before storing it, so a refused call leaves the old value. RenderEngine reads the media type and
 * walks the tracks by index from 0.
 */
#include "TimelineGroup.h"

#include "Guids.h"

#include "TimelineTrack.h"

HRESULT TimelineGroup::SetMediaType(const AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    if (pmt->majortype != MEDIATYPE_Audio && pmt->majortype != MEDIATYPE_Video) return E_INVALIDARG;
    m_mt = *pmt;
    m_hasType = true;
    return S_OK;
}

HRESULT TimelineGroup::GetMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    // Until SetMediaType has succeeded there is no type to give, and the caller's struct is left
    // untouched.
    if (!m_hasType) return E_UNEXPECTED;
    *pmt = m_mt;
    return S_OK;
}

HRESULT TimelineGroup::SetOutputFPS(double fps) {
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(fps > 0)) return E_INVALIDARG;
    m_fps = fps;
    return S_OK;
}

HRESULT TimelineGroup::GetOutputFPS(double* fps) {
    if (!fps) return E_POINTER;
    *fps = m_fps;
    return S_OK;
}

HRESULT TimelineGroup::VTrackInsBefore(const std::shared_ptr<IAMTimelineObj>& track, long priority) {
    auto node = std::dynamic_pointer_cast<TimelineTrack>(track);
    if (!node) return E_INVALIDARG;
    if (node->m_placed) return E_INVALIDARG;
    // An out-of-range priority appends: with two tracks, -1 and 5 both become 2. A valid one
    // pushes the tracks from that place on back by one.
    if (priority < 0 || static_cast<size_t>(priority) > m_tracks.size()) priority = static_cast<long>(m_tracks.size());
    m_tracks.insert(m_tracks.begin() + priority, track);
    node->m_placed = true;
    return S_OK;
}

HRESULT TimelineGroup::VTrackGetCount(long* count) {
    if (!count) return E_POINTER;
    *count = static_cast<long>(m_tracks.size());
    return S_OK;
}

HRESULT TimelineGroup::GetVTrack(std::shared_ptr<IAMTimelineObj>* track, long which) {
    if (!track) return E_POINTER;
    if (which < 0 || static_cast<size_t>(which) >= m_tracks.size()) return E_INVALIDARG;
    *track = m_tracks[static_cast<size_t>(which)];
    return S_OK;
}
