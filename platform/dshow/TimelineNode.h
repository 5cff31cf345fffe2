#pragma once
// Nodes of an editing timeline: groups (one output stream each, with its
// media type), tracks inside a group, and sources on a track (a media file,
// the part of it to play, and where on the timeline it plays). A node is
// made by AMTimeline::CreateEmptyNode and owned through shared pointers by
// whatever holds it; parents own their children.

#include "Interfaces.h"

class TimelineNode : public IUnknown, public IAMTimelineObj {
public:
    explicit TimelineNode(TIMELINE_MAJOR_TYPE type) : m_type(type) {}

    HRESULT GetTimelineType(TIMELINE_MAJOR_TYPE* type) override;
    HRESULT SetStartStop2(REFTIME start, REFTIME stop) override;
    HRESULT GetStartStop2(REFTIME* start, REFTIME* stop) override;

    // Set when the node is placed: a node belongs to at most one parent.
    bool m_placed = false;

protected:
    // Finite, not negative, stop not before start.
    static bool ValidRange(REFTIME start, REFTIME stop);

private:
    TIMELINE_MAJOR_TYPE m_type;
    REFTIME m_start = 0;
    REFTIME m_stop = 0;
};
