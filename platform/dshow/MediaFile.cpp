/*
 * Opens a regular local file with libavformat, probes its streams, and answers questions about
 * length, audio stream and decodability from the resulting context. The queries read m_ctx, so
 * Open has to succeed first; before that, or after a failed Open, they answer -1 or false.
 * DecodedType needs no open file: it turns one stream's codec parameters into a media type.
 */
#include "MediaFile.h"

#include "ErrorInfo.h"
#include "Guids.h"
#include "WideString.h"

#include <cerrno>
#include <sys/stat.h>

extern "C" {
#include <libavutil/channel_layout.h>
}

MediaFile::MediaFile() = default;
MediaFile::~MediaFile() = default;

HRESULT MediaFile::Open(const std::wstring& path) {
    // The old file is let go first, so a failed Open leaves the object closed instead of still on
    // the previous file.
    m_ctx.reset();
    m_reader.reset();
    if (path.empty()) {
        SetErrorDescription("no source file is named");
        return STG_E_FILENOTFOUND;
    }
    const std::string name = WideToUtf8(path);

    // Only regular files: a FIFO or device could block or never end.
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted.
    if (stat(name.c_str(), &st) != 0) {
        SetErrorDescription("cannot open " + name + ": " + ErrnoText(errno));
        if (errno == EACCES) return STG_E_ACCESSDENIED;
        if (errno == ENOTDIR) return STG_E_PATHNOTFOUND;
        return STG_E_FILENOTFOUND;
    }
    if (!S_ISREG(st.st_mode)) {
        SetErrorDescription("cannot open " + name + ": not a regular file");
        return VFW_E_UNKNOWN_FILE_TYPE;
    }

    // "file:" keeps the name from being read as another protocol's URL, and
    // the white list keeps the demuxers from opening anything but files.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    DictionaryPtr optionsOwner;
    AVFormatContext* raw = nullptr;
    const std::string url = "file:" + name;
    int rc = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    // avformat_open_input swaps the dictionary for one holding the entries it did not use, so
    // ownership is taken after the call, ahead of the error return. On failure it frees the
    // context itself.
    optionsOwner.reset(options);
    if (rc < 0) {
        SetErrorDescription("cannot open " + name + ": " + AvError(rc));
        return rc == AVERROR(EACCES) ? STG_E_ACCESSDENIED : VFW_E_UNKNOWN_FILE_TYPE;
    }
    FormatContextPtr ctx(raw);
    rc = avformat_find_stream_info(ctx.get(), nullptr);
    if (rc < 0) {
        SetErrorDescription("cannot read the streams of " + name + ": " + AvError(rc));
        return VFW_E_INVALID_FILE_FORMAT;
    }

    // Members are set only once both steps have succeeded. The reader is registered by device and
    // inode, which stay the same however the path is spelled.
    m_ctx = std::move(ctx);
    m_reader = std::make_unique<FileShareTable::Reader>(st.st_dev, st.st_ino);
    return S_OK;
}

LONGLONG MediaFile::Duration() const {
    if (!m_ctx) return -1;
    // The container counts in microseconds: 2500000 becomes 25000000, or 2.5 s.
    if (m_ctx->duration != AV_NOPTS_VALUE && m_ctx->duration > 0)
        return av_rescale(m_ctx->duration, 10000000, AV_TIME_BASE);
    LONGLONG best = -1;
    for (unsigned i = 0; i < m_ctx->nb_streams; ++i) {
        const AVStream* st = m_ctx->streams[i];
        // Streams of unknown length are passed over. With a time base of 1/44100, 441000 ticks
        // give 100000000, or 10 s.
        if (st->duration == AV_NOPTS_VALUE || st->duration <= 0) continue;
        LONGLONG d = av_rescale_q(st->duration, st->time_base, AVRational{1, 10000000});
        if (d > best) best = d;
    }
    return best;
}

int MediaFile::BestAudioStream() const {
    if (!m_ctx) return -1;
    const AVCodec* decoder = nullptr;
    int index = av_find_best_stream(m_ctx.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    return index >= 0 && decoder ? index : -1;
}

bool MediaFile::IsPlayable(int stream) const {
    if (!m_ctx || stream < 0 || static_cast<unsigned>(stream) >= m_ctx->nb_streams) return false;
    const AVStream* st = m_ctx->streams[stream];
    if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) return false;
    const AVCodecParameters* par = st->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_AUDIO && par->codec_type != AVMEDIA_TYPE_VIDEO) return false;
    return avcodec_find_decoder(par->codec_id) != nullptr;
}

bool MediaFile::DecodedType(const AVStream* stream, AM_MEDIA_TYPE* mt) {
    const AVCodecParameters* par = stream->codecpar;
    *mt = AM_MEDIA_TYPE();
    if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        if (par->sample_rate <= 0 || par->ch_layout.nb_channels <= 0) return false;
        DECODEDAUDIOFORMAT f;
        f.sampleFormat = par->format;
        f.sampleRate = par->sample_rate;
        f.channels = par->ch_layout.nb_channels;
        // The mask is read only in native order; in other orders 0 means no speaker positions are
        // known.
        f.channelMask = par->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? par->ch_layout.u.mask : 0;
        mt->majortype = MEDIATYPE_Audio;
        mt->subtype = MEDIASUBTYPE_DecodedAudio;
        mt->formattype = FORMAT_DecodedAudio;
        mt->SetFormat(f);
        return true;
    }
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
        DECODEDVIDEOFORMAT f;
        f.pixelFormat = par->format;
        f.width = par->width;
        f.height = par->height;
        mt->majortype = MEDIATYPE_Video;
        mt->formattype = FORMAT_DecodedVideo;
        mt->SetFormat(f);
        return true;
    }
    return false;
}
