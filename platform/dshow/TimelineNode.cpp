/*
 * Keeps the type and timeline range shared by all node kinds, and supplies the range check that
 * derived nodes can use for their own times.
 */
#include "TimelineNode.h"

#include <cmath>

bool TimelineNode::ValidRange(REFTIME start, REFTIME stop) {
    // Infinity and NaN are refused explicitly; an empty range, with stop equal to start, is
    // allowed.
    return std::isfinite(start) && std::isfinite(stop) && start >= 0 && stop >= start;
}

HRESULT TimelineNode::GetTimelineType(TIMELINE_MAJOR_TYPE* type) {
    if (!type) return E_POINTER;
    *type = m_type;
    return S_OK;
}

HRESULT TimelineNode::SetStartStop2(REFTIME start, REFTIME stop) {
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
