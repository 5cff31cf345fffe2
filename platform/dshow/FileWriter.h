#pragma once
// The "File Writer Filter": writes the byte stream it receives on "in" to
// a file, each sample at the byte offset its times carry (samples without
// times follow the previous one). The file is opened when the graph pauses
// and closed at the end of the stream; the end of the stream reports
// EC_COMPLETE only once everything is written and the file closed cleanly,
// any failure EC_ERRORABORT with the HRESULT.
//
// Writing is overlapped with the stream: samples are gathered into large
// blocks that an I/O thread writes in order while the upstream filters go
// on producing. At most kMaxPending blocks wait, so memory stays bounded.
//
// Without AM_FILE_OVERWRITE an existing file is written over in place, not
// truncated. A file that a source in this process is reading is never
// opened for writing (STG_E_SHAREVIOLATION).

#include "BaseFilter.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FileWriter final : public BaseFilter, public IFileSinkFilter2 {
public:
    FileWriter();
    ~FileWriter() override;

    // IFileSinkFilter2
    HRESULT SetFileName(const wchar_t* fileName, const AM_MEDIA_TYPE* pmt) override;
    HRESULT GetCurFile(std::wstring* fileName, AM_MEDIA_TYPE* pmt) override;
    HRESULT SetMode(DWORD flags) override;
    HRESULT GetMode(DWORD* flags) override;

    bool IsRenderer() const override { return true; }
    HRESULT CheckMediaType(BasePin* pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT Receive(BasePin* pin, MediaSample* sample) override;
    HRESULT EndOfStream(BasePin* pin) override;

protected:
    HRESULT OnPause() override;
    void OnStop() override;

private:
    struct Block {
        uint64_t offset = 0;
        std::vector<uint8_t> data;
    };
    static constexpr size_t kBlockSize = 1 << 20;
    static constexpr size_t kMaxPending = 3;

    // Streaming thread side.
    HRESULT Submit(uint64_t offset, std::vector<uint8_t>&& data);
    HRESULT SubmitCurrent();
    HRESULT Finish();  // writes everything, stops the I/O thread, closes
    HRESULT Fail(HRESULT hr);
    HRESULT IoError();

    // I/O thread.
    void IoLoop();
    HRESULT WriteAt(uint64_t offset, const uint8_t* data, size_t length);

    std::wstring m_fileName;
    DWORD m_mode = 0;
    int m_fd = -1;

    std::vector<uint8_t> m_current;  // being filled, goes to m_currentStart
    uint64_t m_currentStart = 0;

    std::mutex m_lock;               // guards everything below
    std::condition_variable m_changed;
    std::deque<Block> m_pending;
    std::vector<std::vector<uint8_t>> m_spare;  // written blocks, for reuse
    bool m_writing = false;          // the I/O thread holds a block
    bool m_quit = false;
    HRESULT m_ioResult = S_OK;       // first write failure
    bool m_notified = false;         // EC_ERRORABORT already sent
    std::thread m_io;
};
