/*
 * Implements the timeline tree: sources carry a file name and two time ranges, tracks hold sources
 * sorted by start time, and groups hold tracks by priority together with an output type. Children
 * are attached through SrcAdd and VTrackInsBefore, which check the node's kind and its m_placed
 * flag so that no node is placed twice. Readers then walk down by count and index.
 */
#include "TimelineNodes.h"

#include "Guids.h"

#include <algorithm>
#include <cmath>

namespace {
// Both ends must be finite. Equal ends pass, so 3 to 3 is valid while 3 to 2 is not.
bool ValidRange(REFTIME start, REFTIME stop) {
    return std::isfinite(start) && std::isfinite(stop) && start >= 0 && stop >= start;
}
}  // namespace

HRESULT TimelineNode::GetTimelineType(TIMELINE_MAJOR_TYPE* type) {
    if (!type) return E_POINTER;
    *type = m_type;
    return S_OK;
}

HRESULT TimelineNode::SetStartStop2(REFTIME start, REFTIME stop) {
    // Checked before either field is written, so a refused range leaves the old pair whole.
    if (!ValidRange(start, stop)) return E_INVALIDARG;
    m_start = start;
    m_stop = stop;
    return S_OK;
}

HRESULT TimelineNode::GetStartStop2(REFTIME* start, REFTIME* stop) {
    if (!start || !stop) return E_POINTER;
    *start = m_start;
    *stop = m_stop;
    return S_OK;
}

// Sets the part of the file to play, in seconds. It is kept apart from the place on the timeline,
// and the two lengths are not compared.
HRESULT TimelineSource::SetMediaTimes2(REFTIME start, REFTIME stop) {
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

HRESULT TimelineTrack::SrcAdd(const std::shared_ptr<IAMTimelineObj>& source) {
    // The cast gives null both for a null pointer and for a node of another kind, so either is
    // refused.
    auto node = std::dynamic_pointer_cast<TimelineSource>(source);
    if (!node) return E_INVALIDARG;
    if (node->m_placed) return E_INVALIDARG;
    REFTIME start, stop;
    // The timeline range is read at this moment, so it has to be set before the source is added;
    // an unset one counts as 0 to 0.
    node->GetStartStop2(&start, &stop);
    // Sources on a track may not overlap; keep them ordered by start time.
    auto at = m_sources.begin();
    for (; at != m_sources.end(); ++at) {
        REFTIME s, e;
        (*at)->GetStartStop2(&s, &e);
        // Touching ranges do not overlap. With 0-5 and 10-15 on the track, 5-10 passes both tests
        // and goes between them, while 4-6 is refused at the first.
        if (start < e && s < stop) return E_INVALIDARG;
        // The list is sorted, so the first source starting at or after the new stop marks the
        // place, and later ones cannot overlap.
        if (s >= stop) break;
    }
    m_sources.insert(at, source);
    node->m_placed = true;
    return S_OK;
}

HRESULT TimelineTrack::GetSourcesCount(long* count) {
    if (!count) return E_POINTER;
    *count = static_cast<long>(m_sources.size());
    return S_OK;
}

HRESULT TimelineTrack::GetSource(std::shared_ptr<IAMTimelineObj>* source, long which) {
    if (!source) return E_POINTER;
    if (which < 0 || static_cast<size_t>(which) >= m_sources.size()) return E_INVALIDARG;
    *source = m_sources[static_cast<size_t>(which)];
    return S_OK;
}

HRESULT TimelineGroup::SetMediaType(const AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    // Only audio and video are accepted here, though RenderEngine loads sources for audio groups
    // alone.
    if (pmt->majortype != MEDIATYPE_Audio && pmt->majortype != MEDIATYPE_Video) return E_INVALIDARG;
    m_mt = *pmt;
    m_hasType = true;
    return S_OK;
}

HRESULT TimelineGroup::GetMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    if (!m_hasType) return E_UNEXPECTED;
    *pmt = m_mt;
    return S_OK;
}

HRESULT TimelineGroup::SetOutputFPS(double fps) {
    // The negated test also catches NaN, for which every comparison is false.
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
    // A negative or too large priority means the end of the list; a priority equal to the size is
    // already that place.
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
    // Indexes run from 0 to count minus 1. A bad one leaves the caller's pointer as it was.
    if (which < 0 || static_cast<size_t>(which) >= m_tracks.size()) return E_INVALIDARG;
    *track = m_tracks[static_cast<size_t>(which)];
    return S_OK;
}
