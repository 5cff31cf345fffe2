/*
 * Hands pictures from the worker threads to the owner and turns a volume value into a gain. One
 * mutex guards the newest preview picture and its flag, so a reader gets a whole picture or none.
 */
#include "EngineShared.h"

#include <cmath>

namespace kte {

void EngineShared::PublishPreview(KtImage&& image) {
    {
        std::lock_guard<std::mutex> lock(m_previewMutex);
        m_preview = std::move(image);
        m_hasPreview = true;
    }
    // Called after the lock is released, so the handler may call CopyPreview without a deadlock.
    if (onPreview) onPreview();
}

void EngineShared::PublishSnapshot(const KtImage& image) {
    if (onImageReady) onImageReady(image);
}

bool EngineShared::CopyPreview(KtImage& out) const {
    std::lock_guard<std::mutex> lock(m_previewMutex);
    if (!m_hasPreview) return false;
    out = m_preview;
    return true;
}

void EngineShared::ClearPreview() {
    std::lock_guard<std::mutex> lock(m_previewMutex);
    m_preview = KtImage{};
    m_hasPreview = false;
}

float EngineShared::VolumeGain(long volume) {
    if (volume <= 0) return 0.0f;
    // The first division gives dB, the second the exponent: 1200 is +20 dB, a gain of 10.
    return static_cast<float>(std::pow(10.0, (static_cast<double>(volume) - 800.0) / 20.0 / 20.0));
}

}  // namespace kte
