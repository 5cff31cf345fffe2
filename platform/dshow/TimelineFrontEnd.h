#pragma once
// The front end the render engine builds for a timeline: one output pin
// per group ("Output 0", ...), each delivering the decoded audio of the
// group's source from its media start to its media stop. A media stop at or
// past the end of the file plays the file to its end. Decoded frames go out
// as they come from the decoder (MEDIASUBTYPE_DecodedAudio); converting
// them to a fixed PCM format is the job of a converter downstream.
//
// A stream that ends clearly before the length its file announces for it
// (a truncated file) ends with an error, not a normal end: only a stream
// length read from the file's headers counts, not an estimate from the bit
// rate nor the container's length.
//
// Threads: one streaming thread per connected group, started by Run and
// joined by Stop. The end of the stream, or an error (EC_ERRORABORT with
// the HRESULT), is reported through the pins and the graph's events.

#include "BaseFilter.h"
#include "ffmpeg/FfmpegPtr.h"
#include "MediaFile.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class TimelineFrontEnd final : public BaseFilter {
public:
    explicit TimelineFrontEnd(int groups);
    ~TimelineFrontEnd() override;

    // Makes `group` play the best audio stream of `path` between the media
    // times (seconds). VFW_E_UNSUPPORTED_STREAM when the file has no audio
    // that can be decoded.
    HRESULT SetGroupSource(int group, const std::wstring& path, REFTIME mediaStart, REFTIME mediaStop);
    BasePin* GroupPin(int group) const;

    HRESULT GetDuration(LONGLONG* duration) override;
    HRESULT CheckMediaType(BasePin* pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT GetMediaType(BasePin* pin, int position, AM_MEDIA_TYPE* mt) override;

protected:
    HRESULT OnRun() override;
    void OnStop() override;

private:
    struct Group {
        BasePin* pin = nullptr;
        std::unique_ptr<MediaFile> file;
        std::string name;  // the file's path, for failure descriptions
        int stream = -1;
        CodecContextPtr decoder;
        AM_MEDIA_TYPE mt;
        REFTIME mediaStart = 0;
        REFTIME mediaStop = 0;
        bool cutAtStop = false;
        double announcedEnd = -1;  // seconds the stream says it lasts; -1 unknown or estimated
        std::thread thread;
    };
    Group* Find(BasePin* pin);
    void Stream(Group& g);

    std::vector<Group> m_groups;
    std::atomic<bool> m_stopping{false};
};
