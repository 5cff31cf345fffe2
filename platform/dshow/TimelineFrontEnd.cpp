/*
 * Decodes one audio stream per timeline group with FFmpeg and pushes the frames out of that
 * group's pin. SetGroupSource opens the file and decoder and fixes the media type while the filter
 * is stopped; the type methods then offer exactly that format to the peer. OnRun starts a thread
 * per connected group, which reads packets, decodes them, trims them to the media times and
 * delivers them. OnStop raises the shared m_stopping flag, joins the threads and rewinds, so file
 * and decoder are touched by one thread at a time.
 */
#include "TimelineFrontEnd.h"

#include "ErrorInfo.h"
#include "Guids.h"
#include "WideString.h"
#include "MediaSample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// How far short of its announced end a stream may stop and still count as
// complete: seconds, and share of the length.
constexpr double kEndTolerance = 0.5;
// The larger allowance wins. A 10 s stream may end 0.5 s early, since 2% is only 0.2 s; a 100 s
// stream may end 2 s early. The two meet at 25 s.
constexpr double kEndToleranceShare = 0.02;
}  // namespace

// The vector gets its final size here. The streaming threads hold references to its elements, so
// it must not be resized later. A negative count gives no pins.
TimelineFrontEnd::TimelineFrontEnd(int groups) : m_groups(static_cast<size_t>(groups > 0 ? groups : 0)) {
    for (size_t i = 0; i < m_groups.size(); ++i) m_groups[i].pin = AddPin(L"Output " + std::to_wstring(i), PINDIR_OUTPUT);
}

// The threads use this object's members, and destroying a joinable std::thread ends the program,
// so they are joined first. Calling OnStop again after an earlier stop is harmless, as joined
// threads are skipped.
TimelineFrontEnd::~TimelineFrontEnd() { OnStop(); }

BasePin* TimelineFrontEnd::GroupPin(int group) const {
    return group >= 0 && static_cast<size_t>(group) < m_groups.size() ? m_groups[static_cast<size_t>(group)].pin
                                                                       : nullptr;
}

// Maps a pin back to its group; null for a pin that belongs to none.
TimelineFrontEnd::Group* TimelineFrontEnd::Find(BasePin* pin) {
    for (auto& g : m_groups)
        if (g.pin == pin) return &g;
    return nullptr;
}

// Works on local file and decoder objects and moves them into the group only at the end. The old
// source is dropped first, so after a failed open or decode the group has no decoder and its pin
// offers no type.
HRESULT TimelineFrontEnd::SetGroupSource(int group, const std::wstring& path, REFTIME mediaStart,
                                         REFTIME mediaStop) {
    if (group < 0 || static_cast<size_t>(group) >= m_groups.size()) return E_INVALIDARG;
    if (State() != State_Stopped) return VFW_E_NOT_STOPPED;
    Group& g = m_groups[static_cast<size_t>(group)];
    // The peer has agreed to the current format, so the source cannot change under a connection.
    if (g.pin->IsConnected()) return VFW_E_ALREADY_CONNECTED;
    g.decoder.reset();
    g.file.reset();
    g.stream = -1;
    g.mt = AM_MEDIA_TYPE();

    auto file = std::make_unique<MediaFile>();
    HRESULT hr = file->Open(path);
    if (FAILED(hr)) return hr;
    g.name = WideToUtf8(path);
    int stream = file->BestAudioStream();
    if (stream < 0) {
        SetErrorDescription("cannot convert " + g.name + ": no audio stream with a decoder");
        return VFW_E_UNSUPPORTED_STREAM;
    }
    AVFormatContext* ctx = file->Context();
    // Lets the demuxer drop packets of the other streams early; Stream still checks the index of
    // each packet it gets.
    for (unsigned i = 0; i < ctx->nb_streams; ++i)
        ctx->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    const AVCodecParameters* par = ctx->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder) return E_OUTOFMEMORY;
    int rc = avcodec_parameters_to_context(decoder.get(), par);
    // Tells the decoder the unit of the packet timestamps, which the codec parameters do not
    // carry.
    decoder->pkt_timebase = ctx->streams[stream]->time_base;
    if (rc >= 0) rc = avcodec_open2(decoder.get(), codec, nullptr);
    if (rc < 0) {
        SetErrorDescription("cannot decode " + g.name + ": " + AvError(rc));
        return VFW_E_UNSUPPORTED_STREAM;
    }
    if (decoder->sample_rate <= 0 || decoder->ch_layout.nb_channels <= 0 || decoder->sample_fmt == AV_SAMPLE_FMT_NONE) {
        SetErrorDescription("cannot decode " + g.name + ": the audio stream has no sample format");
        return VFW_E_UNSUPPORTED_STREAM;
    }

    DECODEDAUDIOFORMAT f;
    f.sampleFormat = decoder->sample_fmt;
    f.sampleRate = decoder->sample_rate;
    f.channels = decoder->ch_layout.nb_channels;
    // Only the native channel order is described by a mask; for other layouts 0 is passed on and
    // just the channel count is known.
    f.channelMask = decoder->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? decoder->ch_layout.u.mask : 0;
    g.mt.majortype = MEDIATYPE_Audio;
    g.mt.subtype = MEDIASUBTYPE_DecodedAudio;
    g.mt.formattype = FORMAT_DecodedAudio;
    g.mt.SetFormat(f);

    LONGLONG duration = file->Duration();
    g.mediaStart = mediaStart;
    g.mediaStop = mediaStop;
    // A stop at (within a millisecond of) or past the file's end means "to
    // the end": durations from container headers are often estimates, and
    // cutting at one would lose or pad audio.
    g.cutAtStop = duration < 0 || mediaStop * 1e7 < static_cast<double>(duration) - 1e4;
    g.announcedEnd = -1;
    // A length guessed from the bit rate cannot prove that a file is truncated, so announcedEnd
    // stays -1 and the check in Stream is skipped for it.
    if (ctx->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
        const AVStream* st = ctx->streams[stream];
        // The stream's own length only: a container's may be that of a
        // longer video.
        if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
            g.announcedEnd = static_cast<double>(st->duration) * av_q2d(st->time_base);
    }
    g.stream = stream;
    g.decoder = std::move(decoder);
    g.file = std::move(file);
    return S_OK;
}

// Gives the longest group's play length in 100 ns units, and E_NOTIMPL when no group has a file.
HRESULT TimelineFrontEnd::GetDuration(LONGLONG* duration) {
    if (!duration) return E_POINTER;
    bool known = false;
    for (auto& g : m_groups) {
        if (!g.file) continue;
        LONGLONG d = static_cast<LONGLONG>(std::llround((g.mediaStop - g.mediaStart) * 1e7));
        // The file's duration is known here, because SetGroupSource sets cutAtStop when it is
        // negative. A 10 s file played from 2 s to its end gives 80,000,000.
        if (!g.cutAtStop) d = g.file->Duration() - static_cast<LONGLONG>(std::llround(g.mediaStart * 1e7));
        if (!known || d > *duration) *duration = d;
        known = true;
    }
    return known ? S_OK : E_NOTIMPL;
}

HRESULT TimelineFrontEnd::GetMediaType(BasePin* pin, int position, AM_MEDIA_TYPE* mt) {
    Group* g = Find(pin);
    if (!g || !g->decoder || position != 0) return S_FALSE;
    *mt = g->mt;
    return S_OK;
}

// Accepts only the decoder's own format, compared down to the format data, since nothing is
// converted here.
HRESULT TimelineFrontEnd::CheckMediaType(BasePin* pin, const AM_MEDIA_TYPE& mt) {
    Group* g = Find(pin);
    if (!g || !g->decoder) return S_FALSE;
    return mt.majortype == g->mt.majortype && mt.subtype == g->mt.subtype && mt.formattype == g->mt.formattype &&
                   mt.format == g->mt.format
               ? S_OK
               : S_FALSE;
}

HRESULT TimelineFrontEnd::OnRun() {
    // Must be cleared before the threads start, or they would see the flag of the previous stop
    // and quit at once.
    m_stopping = false;
    for (auto& g : m_groups)
        if (g.decoder && g.pin->IsConnected()) g.thread = std::thread([this, &g] { Stream(g); });
    return S_OK;
}

void TimelineFrontEnd::OnStop() {
    m_stopping = true;
    // Every thread is joined before any seek, because the threads use the same format and decoder
    // contexts.
    for (auto& g : m_groups)
        if (g.thread.joinable()) g.thread.join();
    // Rewind for a later run.
    for (auto& g : m_groups) {
        if (!g.file) continue;
        av_seek_frame(g.file->Context(), -1, 0, AVSEEK_FLAG_BACKWARD);
        // A decoder that has been drained to its end takes no more packets until it is flushed.
        // Flushing also drops frames left over from before the seek.
        avcodec_flush_buffers(g.decoder.get());
    }
}

// Body of a group's streaming thread. Position is counted from the decoded samples, not from
// timestamps, so trimming starts from zero on each run and relies on the rewind in OnStop.
void TimelineFrontEnd::Stream(Group& g) {
    AVFormatContext* ctx = g.file->Context();
    AVCodecContext* dec = g.decoder.get();
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame) {
        NotifyEvent(EC_ERRORABORT, E_OUTOFMEMORY, 0);
        return;
    }

    // Position of the next decoded sample, in seconds from the stream's
    // start: whole seconds plus samples at the current rate.
    double baseSeconds = 0;
    int64_t samplesAtRate = 0;
    int rate = dec->sample_rate;
    int64_t delivered = 0;
    bool reachedStop = false;

    auto fail = [&](HRESULT hr) { NotifyEvent(EC_ERRORABORT, hr, 0); };

    // Hands the decoder's pending frames on; false when streaming must end.
    auto drain = [&]() -> bool {
        for (;;) {
            int rc = avcodec_receive_frame(dec, frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            // The position does not move for a skipped frame, as its sample count is not known.
            if (rc == AVERROR_INVALIDDATA) continue;  // a damaged frame is skipped, as players do
            if (rc < 0) {
                SetErrorDescription("cannot decode " + g.name + ": " + AvError(rc));
                fail(VFW_E_INVALID_FILE_FORMAT);
                return false;
            }
            const int n = frame->nb_samples;
            // Samples counted at the old rate are turned into seconds before the rate changes.
            // After 96,000 samples at 48,000 Hz the base grows by 2 s and the count restarts at 0.
            if (frame->sample_rate > 0 && frame->sample_rate != rate) {
                baseSeconds += static_cast<double>(samplesAtRate) / rate;
                samplesAtRate = 0;
                rate = frame->sample_rate;
            }
            const double t = baseSeconds + static_cast<double>(samplesAtRate) / rate;
            samplesAtRate += n;
            int first = 0, last = n;
            // Skips samples before the media start. At 48,000 Hz, with the frame at 0.99 s and a
            // start of 1.0 s, first is 480; a frame wholly before the start is clamped to n and so
            // delivers nothing.
            if (g.mediaStart > t) first = static_cast<int>(std::min<double>(n, std::llround((g.mediaStart - t) * rate)));
            // The stop falls inside or before this frame. With t at 2.0 s, a stop at 2.01 s and
            // 48,000 Hz, last is 480. The clamp to 0 covers a stop that lies before the frame.
            if (g.cutAtStop && g.mediaStop < t + static_cast<double>(n) / rate) {
                last = static_cast<int>(std::max<double>(0, std::llround((g.mediaStop - t) * rate)));
                reachedStop = true;
            }
            // An empty range is not delivered, yet its samples have already been counted in the
            // position above.
            if (last > first) {
                MediaSample sample(frame.get(), first, last - first);
                HRESULT hr = g.pin->Deliver(&sample);
                av_frame_unref(frame.get());
                if (FAILED(hr)) {
                    fail(hr);
                    return false;
                }
                delivered += last - first;
            } else {
                av_frame_unref(frame.get());
            }
            if (reachedStop) return true;
        }
    };

    for (;;) {
        // Checked once per packet, so a stop takes effect after the current packet has been
        // decoded and delivered.
        if (m_stopping) return;  // stopped from outside: no event
        int rc = av_read_frame(ctx, packet.get());
        if (rc == AVERROR_EOF) break;
        if (rc < 0) {
            SetErrorDescription("cannot read " + g.name + ": " + AvError(rc));
            fail(rc == AVERROR(EIO) ? STG_E_READFAULT : VFW_E_INVALID_FILE_FORMAT);
            return;
        }
        if (packet->stream_index != g.stream) {
            av_packet_unref(packet.get());
            continue;
        }
        rc = avcodec_send_packet(dec, packet.get());
        if (rc == AVERROR(EAGAIN)) {
            // The decoder wants its output taken first; then the packet again.
            if (!drain()) return;
            rc = avcodec_send_packet(dec, packet.get());
        }
        av_packet_unref(packet.get());
        // A damaged packet is passed over like a damaged frame; other decoder errors end the
        // stream.
        if (rc < 0 && rc != AVERROR_INVALIDDATA) {
            SetErrorDescription("cannot decode " + g.name + ": " + AvError(rc));
            fail(VFW_E_INVALID_FILE_FORMAT);
            return;
        }
        if (!drain()) return;
        if (reachedStop) break;
    }
    if (!reachedStop) {
        // A null packet marks the end of input, so the decoder releases the frames it still holds
        // back. After a media stop they would lie past the cut and are not needed.
        avcodec_send_packet(dec, nullptr);
        if (!drain()) return;
    }
    if (delivered == 0) {
        // Nothing decodable in the whole stream.
        SetErrorDescription("cannot decode " + g.name + ": " + AvError(AVERROR_INVALIDDATA));
        fail(VFW_E_INVALID_FILE_FORMAT);
        return;
    }
    // The stream must have reached the end it was asked to play to (give or
    // take container rounding and codec delay); if it stopped well short,
    // the file is cut off.
    const double target = g.cutAtStop ? g.mediaStop : g.announcedEnd;
    const double end = baseSeconds + static_cast<double>(samplesAtRate) / rate;
    // A target of -1 means no trustworthy length, so nothing is checked. With a target of 100 s,
    // an end at 97 s fails and one at 99 s passes.
    if (!reachedStop && target > 0 && end < target - std::max(kEndTolerance, kEndToleranceShare * target)) {
        char text[128];
        std::snprintf(text, sizeof text, ": the stream ends at %.2f s of the %.2f s it announces", end, target);
        SetErrorDescription("cannot convert " + g.name + text);
        fail(VFW_E_FILE_TOO_SHORT);
        return;
    }
    g.pin->DeliverEndOfStream();
}
