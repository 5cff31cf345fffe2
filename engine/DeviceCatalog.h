#pragma once
#include "DeviceInfo.h"

#include <string>
#include <vector>

namespace kte {

// The devices the engine offers: PulseAudio sources (with their ports as
// lines) and sinks, V4L2 capture devices, and with ORVALO_TEST_DEVICES=1 the
// test camera and tone microphone. Listed on demand; used from the owner's
// thread only.
class DeviceCatalog {
public:
    static bool TestDevicesEnabled();

    void RefreshAudio();
    void RefreshVideo();

    const std::vector<AudioInputInfo>& AudioInputs() const { return m_audioInputs; }
    const std::vector<AudioOutputInfo>& AudioOutputs() const { return m_audioOutputs; }
    const std::vector<VideoDeviceInfo>& VideoDevices() const { return m_videoDevices; }

    // By listed name or PulseAudio name, ignoring case; nullptr if unknown.
    const AudioInputInfo* FindAudioInput(const std::string& name) const;
    const AudioOutputInfo* FindAudioOutput(const std::string& name) const;
    const VideoDeviceInfo* FindVideoDevice(const std::string& name) const;

private:
    std::vector<AudioInputInfo> m_audioInputs;
    std::vector<AudioOutputInfo> m_audioOutputs;
    std::vector<VideoDeviceInfo> m_videoDevices;
};

}  // namespace kte
