#pragma once
#include "BaseFilter.h"

// Takes any stream and discards it; the end of its stream completes it.
class NullRenderer final : public BaseFilter {
public:
    NullRenderer();
    bool IsRenderer() const override { return true; }
    HRESULT CheckMediaType(BasePin*, const AM_MEDIA_TYPE&) override { return S_OK; }
    HRESULT Receive(BasePin*, MediaSample*) override { return S_OK; }
    HRESULT EndOfStream(BasePin*) override;
};
