/*
 * Creates the layer's objects by comparing the class identifier with each known one in turn. Every
 * successful call makes a new object, so two requests for a filter graph give two separate graphs.
 */
#include "Com.h"

#include "AMTimeline.h"
#include "FileWriter.h"
#include "FilterGraph.h"
#include "PcmEncoder.h"
#include "RenderEngine.h"
#include "WavDest.h"

extern "C" {
#include <libavutil/log.h>
}

HRESULT CoInitializeEx(void*, DWORD) {
    av_log_set_level(AV_LOG_QUIET);
    return S_OK;
}

void CoUninitialize() {}

std::shared_ptr<IUnknown> CreateObjectOfClass(const CLSID& clsid) {
    if (clsid == CLSID_FilterGraph) return std::make_shared<FilterGraph>();
    if (clsid == CLSID_AMTimeline) return std::make_shared<AMTimeline>();
    if (clsid == CLSID_RenderEngine) return std::make_shared<RenderEngine>();
    if (clsid == CLSID_ACMWrapper) return std::make_shared<PcmEncoder>();
    if (clsid == CLSID_WavDest) return std::make_shared<WavDest>();
    if (clsid == CLSID_FileWriter) return std::make_shared<FileWriter>();
    // CoCreateInstance turns this null into REGDB_E_CLASSNOTREG.
    return nullptr;
}
