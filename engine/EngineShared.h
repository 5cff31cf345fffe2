#pragma once
#include "AudioEffectSettings.h"
#include "KtCaptureEngine.h"
#include "VideoEffectSettings.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace kte {

// What the engine and its running session share: the live-changeable effect
// settings and volume, the preview and snapshot sizes, the newest preview
// picture and the owner's handlers. Thread-safe where marked.
struct EngineShared {
    AudioEffectSettings audioEffects;  // thread-safe
    VideoEffectSettings videoEffects;  // thread-safe
    std::atomic<long> volume{800};
    std::atomic<int> previewWidth{0}, previewHeight{0};
    std::atomic<int> snapshotWidth{222}, snapshotHeight{40};

    // Set by the owner while idle only; called from worker threads.
    std::function<void()> onPreview;
    std::function<void(const KtImage&)> onImageReady;
    std::function<void(const std::string&)> onStopped;

    // Stores the newest preview picture and tells the owner. Any thread.
    void PublishPreview(KtImage&& image);
    void PublishSnapshot(const KtImage& image);
    bool CopyPreview(KtImage& out) const;
    void ClearPreview();

    // The linear gain for a SetVolume value: 800 = 1.0, 20 steps per dB.
    static float VolumeGain(long volume);

private:
    mutable std::mutex m_previewMutex;
    KtImage m_preview;
    bool m_hasPreview = false;
};

}  // namespace kte
