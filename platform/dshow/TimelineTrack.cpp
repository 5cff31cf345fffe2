/*
 * Keeps a track's sources sorted by start time and free of overlap at the moment each is added, so
 * index order is playing order.
 */
#include "TimelineTrack.h"

#include "TimelineSource.h"

HRESULT TimelineTrack::SrcAdd(const std::shared_ptr<IAMTimelineObj>& source) {
    auto node = std::dynamic_pointer_cast<TimelineSource>(source);
    if (!node) return E_INVALIDARG;
    // A source already on a track, this one or another, cannot be added again.
    if (node->m_placed) return E_INVALIDARG;
    REFTIME start, stop;
    node->GetStartStop2(&start, &stop);
    // Sources on a track may not overlap; keep them ordered by start time.
    auto at = m_sources.begin();
    for (; at != m_sources.end(); ++at) {
        REFTIME s, e;
        (*at)->GetStartStop2(&s, &e);
        // Ends are exclusive: next to a source at 0-5, a new one at 5-8 fits, but one at 4-8 is
        // refused.
        if (start < e && s < stop) return E_INVALIDARG;
        if (s >= stop) break;
    }
    // Reached only when no overlap was found; without a later source this appends.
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
