#pragma once
// The "PCM Encoder": converts the audio it receives to interleaved 16-bit
// PCM at the input's sample rate, with the input's channels. Input: decoded
// frames (MEDIASUBTYPE_DecodedAudio) or interleaved PCM / float
// (FORMAT_WaveFormatEx). Output: MEDIASUBTYPE_PCM, a WAVEFORMATEX for one or
// two channels, a WAVEFORMATEXTENSIBLE with the speaker mask for more.
// Pins "Input" and "Output"; the output connects only once the input is.
//
// Should the decoder change format, rate or channels within the stream,
// the audio is converted to the format fixed at connection time.

#include "BaseFilter.h"
#include "ffmpeg/FfmpegPtr.h"

#include <vector>

class PcmEncoder final : public BaseFilter {
public:
    PcmEncoder();

    HRESULT CheckMediaType(BasePin* pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(BasePin* pin, int position, AM_MEDIA_TYPE* mt) override;
    void BreakConnect(BasePin* pin) override;
    HRESULT Receive(BasePin* pin, MediaSample* sample) override;
    HRESULT EndOfStream(BasePin* pin) override;

    // The output type for a given input type; false if the input is not one
    // this filter converts.
    static bool OutputTypeFor(const AM_MEDIA_TYPE& input, AM_MEDIA_TYPE* output);

protected:
    HRESULT OnPause() override;
    void OnStop() override;

private:
    struct InputFormat {
        int sampleFormat = -1;  // AVSampleFormat
        int sampleRate = 0;
        int channels = 0;
        uint64_t channelMask = 0;
        bool operator==(const InputFormat& o) const {
            return sampleFormat == o.sampleFormat && sampleRate == o.sampleRate && channels == o.channels &&
                   channelMask == o.channelMask;
        }
    };
    static bool ParseInput(const AM_MEDIA_TYPE& mt, InputFormat* format);
    HRESULT Configure(const InputFormat& in);
    HRESULT Convert(const uint8_t* const* planes, int samples);
    HRESULT DeliverOutput(int samples);

    BasePin* m_input;
    BasePin* m_output;
    InputFormat m_outFormat;      // rate, channels and mask of the output
    InputFormat m_current;        // what the converter is set up for
    SwrPtr m_swr;
    bool m_passThrough = false;   // input already interleaved 16-bit, same layout
    bool m_resampled = false;     // the converter may hold samples back
    std::vector<uint8_t> m_buffer;
};
