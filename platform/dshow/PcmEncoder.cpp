/*
 * Turns incoming audio into interleaved 16-bit PCM, using libswresample unless the samples already
 * have that shape. The input connection determines the one output type offered. OnPause has to run
 * before Receive: it fixes m_outFormat from the connected type and sets up the converter. Receive
 * then forwards or converts each sample, and calls Configure again when a decoded frame's shape
 * differs from m_current. EndOfStream drains the resampler before passing the end on.
 */
#include "PcmEncoder.h"

#include "Guids.h"
#include "MediaSample.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>

namespace {

constexpr uint64_t kWaveSpeakerBits = 0x3FFFF;  // the 18 positions a wave mask names

// The mask counts only if it names exactly as many speakers as there are channels: 0x3F is used
// for six channels, but for two the default layout is taken.
void LayoutFor(int channels, uint64_t mask, AVChannelLayout* layout) {
    if (mask != 0 && av_popcount64(mask) == channels && av_channel_layout_from_mask(layout, mask) == 0) return;
    av_channel_layout_default(layout, channels);
}

AVSampleFormat FromWave(const WAVEFORMATEX& w, bool isFloat) {
    if (isFloat) return w.wBitsPerSample == 32 ? AV_SAMPLE_FMT_FLT : w.wBitsPerSample == 64 ? AV_SAMPLE_FMT_DBL
                                                                                            : AV_SAMPLE_FMT_NONE;
    // 8-bit wave samples are unsigned, the wider ones signed. Other widths, such as 24 bits, have
    // no matching sample format here and make ParseInput refuse the type.
    switch (w.wBitsPerSample) {
        case 8: return AV_SAMPLE_FMT_U8;
        case 16: return AV_SAMPLE_FMT_S16;
        case 32: return AV_SAMPLE_FMT_S32;
        default: return AV_SAMPLE_FMT_NONE;
    }
}

}  // namespace

PcmEncoder::PcmEncoder() {
    m_input = AddPin(L"Input", PINDIR_INPUT);
    m_output = AddPin(L"Output", PINDIR_OUTPUT);
}

// Fills *format only on success, so a caller's value survives a refusal.
bool PcmEncoder::ParseInput(const AM_MEDIA_TYPE& mt, InputFormat* format) {
    if (mt.majortype != MEDIATYPE_Audio) return false;
    InputFormat f;
    if (mt.subtype == MEDIASUBTYPE_DecodedAudio && mt.formattype == FORMAT_DecodedAudio) {
        DECODEDAUDIOFORMAT d;
        if (!mt.GetFormat(&d)) return false;
        f.sampleFormat = d.sampleFormat;
        f.sampleRate = d.sampleRate;
        f.channels = d.channels;
        f.channelMask = d.channelMask;
        // The name lookup gives null for numbers that are no sample format, including the default
        // -1.
        if (!av_get_sample_fmt_name(static_cast<AVSampleFormat>(f.sampleFormat))) return false;
    } else if ((mt.subtype == MEDIASUBTYPE_PCM || mt.subtype == MEDIASUBTYPE_IEEE_FLOAT) &&
               mt.formattype == FORMAT_WaveFormatEx) {
        WAVEFORMATEXTENSIBLE w;
        if (!mt.GetFormat(&w.Format)) return false;
        // The mask needs a second, longer read; if that fails the mask stays 0 and the type is
        // still usable.
        if (w.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && mt.GetFormat(&w)) f.channelMask = w.dwChannelMask;
        f.sampleFormat = FromWave(w.Format, mt.subtype == MEDIASUBTYPE_IEEE_FLOAT);
        f.sampleRate = static_cast<int>(w.Format.nSamplesPerSec);
        f.channels = w.Format.nChannels;
        // Blocks must be packed without padding, since Receive derives sample counts from channels
        // times sample size. Stereo 16-bit needs a block of 4.
        if (f.sampleFormat == AV_SAMPLE_FMT_NONE ||
            w.Format.nBlockAlign != f.channels * (w.Format.wBitsPerSample / 8))
            return false;
    } else {
        return false;
    }
    // The limit of 64 channels matches the plane array in Receive. A wave rate too large for int
    // turns negative in the cast and is refused here.
    if (f.sampleRate <= 0 || f.channels <= 0 || f.channels > 64) return false;
    *format = f;
    return true;
}

bool PcmEncoder::OutputTypeFor(const AM_MEDIA_TYPE& input, AM_MEDIA_TYPE* output) {
    InputFormat in;
    if (!ParseInput(input, &in) || in.channels > 0xFFFF / 2) return false;
    WAVEFORMATEXTENSIBLE w;
    w.Format.nChannels = static_cast<WORD>(in.channels);
    w.Format.nSamplesPerSec = static_cast<DWORD>(in.sampleRate);
    w.Format.wBitsPerSample = 16;
    w.Format.nBlockAlign = static_cast<WORD>(in.channels * 2);
    // Six channels at 48000 Hz give blocks of 12 bytes and 576000 bytes per second.
    w.Format.nAvgBytesPerSec = w.Format.nSamplesPerSec * w.Format.nBlockAlign;
    *output = AM_MEDIA_TYPE();
    output->majortype = MEDIATYPE_Audio;
    output->subtype = MEDIASUBTYPE_PCM;
    output->formattype = FORMAT_WaveFormatEx;
    output->bFixedSizeSamples = TRUE;
    output->lSampleSize = w.Format.nBlockAlign;
    if (in.channels <= 2) {
        w.Format.wFormatTag = WAVE_FORMAT_PCM;
        output->SetFormat(w.Format);
    } else {
        // Speaker positions the wave mask cannot name are left unassigned.
        uint64_t mask = in.channelMask;
        if (mask == 0 || av_popcount64(mask) != in.channels || (mask & ~kWaveSpeakerBits) != 0) mask = 0;
        w.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        // The extension after WAVEFORMATEX takes 22 bytes: 2 for the valid bits, 4 for the mask
        // and 16 for the GUID.
        w.Format.cbSize = 22;
        w.wValidBitsPerSample = 16;
        w.dwChannelMask = static_cast<DWORD>(mask);
        w.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
        output->SetFormat(w);
    }
    return true;
}

HRESULT PcmEncoder::CheckMediaType(BasePin* pin, const AM_MEDIA_TYPE& mt) {
    InputFormat f;
    if (pin == m_input) return ParseInput(mt, &f) ? S_OK : S_FALSE;
    // The output takes only what it offers, and only with the input connected.
    AM_MEDIA_TYPE own;
    if (!m_input->IsConnected() || !OutputTypeFor(m_input->CurrentMediaType(), &own)) return S_FALSE;
    return mt.majortype == own.majortype && mt.subtype == own.subtype && mt.formattype == own.formattype &&
                   mt.format == own.format
               ? S_OK
               : S_FALSE;
}

HRESULT PcmEncoder::GetMediaType(BasePin* pin, int position, AM_MEDIA_TYPE* mt) {
    if (pin != m_output || position != 0 || !m_input->IsConnected()) return S_FALSE;
    return OutputTypeFor(m_input->CurrentMediaType(), mt) ? S_OK : S_FALSE;
}

void PcmEncoder::BreakConnect(BasePin* pin) {
    if (pin == m_input && m_output->IsConnected()) {
        std::shared_ptr<IPin> peer;
        // The peer is disconnected first, because it can no longer be found once m_output has let
        // go. The output cannot outlast the input connection, as its type is derived from the
        // input's.
        if (SUCCEEDED(m_output->ConnectedTo(&peer))) peer->Disconnect();
        m_output->Disconnect();
    }
}

HRESULT PcmEncoder::OnPause() {
    if (!m_input->IsConnected()) return S_OK;
    if (!ParseInput(m_input->CurrentMediaType(), &m_outFormat)) return VFW_E_INVALIDMEDIATYPE;
    m_current = InputFormat();
    m_swr.reset();
    // Configure only ever raises this flag, so each new run has to clear it.
    m_resampled = false;
    return Configure(m_outFormat);
}

void PcmEncoder::OnStop() {
    m_swr.reset();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

HRESULT PcmEncoder::Configure(const InputFormat& in) {
    m_current = in;
    m_passThrough = in.sampleFormat == AV_SAMPLE_FMT_S16 && in.sampleRate == m_outFormat.sampleRate &&
                    in.channels == m_outFormat.channels;
    // A differing channel mask does not prevent pass-through. Dropping the converter also tells
    // Receive and EndOfStream that nothing is left to drain.
    if (m_passThrough) {
        m_swr.reset();
        return S_OK;
    }
    AVChannelLayout inLayout{}, outLayout{};
    LayoutFor(in.channels, in.channelMask, &inLayout);
    LayoutFor(m_outFormat.channels, m_outFormat.channelMask, &outLayout);
    SwrContext* raw = nullptr;
    int rc = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, m_outFormat.sampleRate, &inLayout,
                                 static_cast<AVSampleFormat>(in.sampleFormat), in.sampleRate, 0, nullptr);
    SwrPtr swr(raw);
    // The converter holds its own copies of the layouts, so both are released before the error
    // check.
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || swr_init(swr.get()) < 0) return VFW_E_INVALIDMEDIATYPE;
    // Only a change of rate makes the converter keep samples back between calls.
    if (in.sampleRate != m_outFormat.sampleRate) m_resampled = true;
    m_swr = std::move(swr);
    return S_OK;
}

HRESULT PcmEncoder::DeliverOutput(int samples) {
    if (samples <= 0) return S_OK;
    // Counts are per channel: 1024 stereo samples make 4096 bytes. The sample points into
    // m_buffer, which the next Convert overwrites, and carries no times.
    MediaSample out(m_buffer.data(), samples * m_outFormat.channels * 2);
    return m_output->Deliver(&out);
}

// Null planes with 0 samples drain the converter. The room asked for is an upper bound that
// includes samples held back earlier, so the output of one call fits in the buffer.
HRESULT PcmEncoder::Convert(const uint8_t* const* planes, int samples) {
    int room = swr_get_out_samples(m_swr.get(), samples);
    if (room < 0) return E_FAIL;
    size_t bytes = static_cast<size_t>(room) * static_cast<size_t>(m_outFormat.channels) * 2;
    if (m_buffer.size() < bytes) m_buffer.resize(bytes);
    uint8_t* out = m_buffer.data();
    int produced = swr_convert(m_swr.get(), &out, room, const_cast<const uint8_t**>(planes), samples);
    if (produced < 0) return E_FAIL;
    return DeliverOutput(produced);
}

HRESULT PcmEncoder::Receive(BasePin*, MediaSample* sample) {
    if (!m_output->IsConnected()) return VFW_E_NOT_CONNECTED;
    InputFormat in = m_current;
    const uint8_t* planes[AV_NUM_DATA_POINTERS > 64 ? AV_NUM_DATA_POINTERS : 64] = {};
    int samples = 0;

    if (const AVFrame* frame = sample->GetFrame()) {
        in.sampleFormat = frame->format;
        // A frame without a rate is taken to continue at the current one.
        in.sampleRate = frame->sample_rate > 0 ? frame->sample_rate : m_current.sampleRate;
        in.channels = frame->ch_layout.nb_channels;
        in.channelMask = frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? frame->ch_layout.u.mask : 0;
        if (in.channels <= 0 || in.channels > 64) return VFW_E_INVALIDMEDIATYPE;
        const auto fmt = static_cast<AVSampleFormat>(frame->format);
        const int bytesPerSample = av_get_bytes_per_sample(fmt);
        const int first = sample->GetFirstSample();
        samples = sample->GetSampleCount();
        if (bytesPerSample <= 0 || first < 0 || samples < 0 || first + samples > frame->nb_samples)
            return E_INVALIDARG;
        // Planar audio has one plane per channel, so the offset skips samples of that channel
        // alone; packed audio skips whole blocks. With first = 100, packed 16-bit stereo starts at
        // byte 400. extended_data also reaches planes beyond the fixed data array.
        if (av_sample_fmt_is_planar(fmt)) {
            for (int c = 0; c < in.channels; ++c)
                planes[c] = frame->extended_data[c] + static_cast<size_t>(first) * bytesPerSample;
        } else {
            planes[0] = frame->extended_data[0] + static_cast<size_t>(first) * bytesPerSample * in.channels;
        }
    } else {
        const int block = m_current.channels * av_get_bytes_per_sample(static_cast<AVSampleFormat>(m_current.sampleFormat));
        planes[0] = sample->GetPointer();
        // Byte samples keep the current format, and only whole blocks count: 10 bytes of 16-bit
        // stereo give 2 samples.
        samples = block > 0 ? sample->GetActualDataLength() / block : 0;
    }

    // Frames whose channel mask changes but whose sample layout does not
    // still pass straight through.
    if (!(in == m_current)) {
        bool sameShape = in.sampleFormat == m_current.sampleFormat && in.sampleRate == m_current.sampleRate &&
                         in.channels == m_current.channels;
        if (!sameShape) {
            // Configure replaces the converter, so the tail it holds must go out first, or it
            // would be lost.
            if (m_swr && m_resampled) {
                HRESULT hr = Convert(nullptr, 0);
                if (FAILED(hr)) return hr;
            }
            HRESULT hr = Configure(in);
            if (FAILED(hr)) return hr;
        }
    }
    // Checked after the switch, so even an empty frame can bring in a new shape.
    if (samples == 0) return S_OK;

    if (m_passThrough) {
        // Forwards the sender's memory without copying, which works because delivery finishes
        // before Receive returns.
        MediaSample out(planes[0], samples * in.channels * 2);
        return m_output->Deliver(&out);
    }
    return Convert(planes, samples);
}

HRESULT PcmEncoder::EndOfStream(BasePin*) {
    if (m_swr && m_resampled) {
        // Push out what the resampler still holds.
        HRESULT hr = Convert(nullptr, 0);
        if (FAILED(hr)) {
            // When draining fails, the graph is told of the abort and no end of stream goes
            // downstream.
            NotifyEvent(EC_ERRORABORT, hr, 0);
            return hr;
        }
    }
    return m_output->DeliverEndOfStream();
}
