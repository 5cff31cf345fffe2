/*
 * Discards its input and reports EC_COMPLETE when the stream ends.
 */
#include "NullRenderer.h"

NullRenderer::NullRenderer() { AddPin(L"In", PINDIR_INPUT); }

HRESULT NullRenderer::EndOfStream(BasePin*) {
    NotifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
}
