#pragma once
// A media file opened with libavformat for reading: its container, streams
// and duration. Only regular local files are opened, and the name is never
// interpreted as a URL or a protocol prefix. While open, the file is
// registered as being read (FileShareTable).

#include "DShowTypes.h"
#include "ffmpeg/FfmpegPtr.h"
#include "FileShareTable.h"

#include <memory>
#include <string>

class MediaFile {
public:
    MediaFile();
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    HRESULT Open(const std::wstring& path);
    bool IsOpen() const { return m_ctx != nullptr; }
    AVFormatContext* Context() const { return m_ctx.get(); }

    // The container's duration, else the longest stream's (100 ns); -1 when
    // unknown.
    LONGLONG Duration() const;
    // The stream a player would pick for audio, with a decoder; -1 if none.
    int BestAudioStream() const;
    // Audio or video stream (not a cover picture) that a decoder exists for.
    bool IsPlayable(int stream) const;

    // Media type of a playable stream as decoded.
    static bool DecodedType(const AVStream* stream, AM_MEDIA_TYPE* mt);

private:
    FormatContextPtr m_ctx;
    std::unique_ptr<FileShareTable::Reader> m_reader;
};
