/*
 * Builds an editing timeline in memory: a caller creates loose nodes, fills them and adds groups,
 * which can then be read back by index. Sources are reached through their tracks and tracks
 * through their groups, so the name check walks group, track and source in that order. The
 * timeline shares ownership of its groups with whoever else holds them.
 */
#include "AMTimeline.h"

#include "WideString.h"

#include <sys/stat.h>

HRESULT AMTimeline::CreateEmptyNode(std::shared_ptr<IAMTimelineObj>* obj, TIMELINE_MAJOR_TYPE type) {
    if (!obj) return E_POINTER;
    switch (type) {
        case TIMELINE_MAJOR_TYPE_GROUP: *obj = std::make_shared<TimelineGroup>(); return S_OK;
        case TIMELINE_MAJOR_TYPE_TRACK: *obj = std::make_shared<TimelineTrack>(); return S_OK;
        case TIMELINE_MAJOR_TYPE_SOURCE: *obj = std::make_shared<TimelineSource>(); return S_OK;
        default: obj->reset(); return E_NOTIMPL;  // no compositions, effects or transitions here
    }
}

HRESULT AMTimeline::AddGroup(const std::shared_ptr<IAMTimelineObj>& group) {
    auto node = std::dynamic_pointer_cast<TimelineGroup>(group);
    if (!node) return E_INVALIDARG;
    // A group needs its media type before it is added, and m_placed keeps one group from being
    // added twice.
    if (!node->HasMediaType() || node->m_placed) return E_INVALIDARG;
    m_groups.push_back(group);
    node->m_placed = true;
    return S_OK;
}

HRESULT AMTimeline::GetGroupCount(long* count) {
    if (!count) return E_POINTER;
    *count = static_cast<long>(m_groups.size());
    return S_OK;
}

HRESULT AMTimeline::GetGroup(std::shared_ptr<IAMTimelineObj>* group, long which) {
    if (!group) return E_POINTER;
    if (which < 0 || static_cast<size_t>(which) >= m_groups.size()) return E_INVALIDARG;
    *group = m_groups[static_cast<size_t>(which)];
    return S_OK;
}

HRESULT AMTimeline::ValidateSourceNames(long flags, IMediaLocator*, LONG_PTR) {
    // Without the check flag no name is looked at and the call succeeds; the other flags and the
    // locator have no effect.
    if (!(flags & SFN_VALIDATEF_CHECK)) return S_OK;
    for (auto& g : m_groups) {
        auto comp = std::dynamic_pointer_cast<IAMTimelineComp>(g);
        long tracks = 0;
        comp->VTrackGetCount(&tracks);
        for (long t = 0; t < tracks; ++t) {
            std::shared_ptr<IAMTimelineObj> trackObj;
            comp->GetVTrack(&trackObj, t);
            auto track = std::dynamic_pointer_cast<IAMTimelineTrack>(trackObj);
            long sources = 0;
            track->GetSourcesCount(&sources);
            for (long s = 0; s < sources; ++s) {
                std::shared_ptr<IAMTimelineObj> srcObj;
                track->GetSource(&srcObj, s);
                std::wstring name;
                std::dynamic_pointer_cast<IAMTimelineSrc>(srcObj)->GetMediaName(&name);
                struct stat st {};
                // The walk ends at the first source whose name is empty or fails stat. The file is
                // not opened, so its content may still prove unusable.
                if (name.empty() || stat(WideToUtf8(name).c_str(), &st) != 0) return VFW_E_NOT_FOUND;
            }
        }
    }
    return S_OK;
}
