#pragma once
// The "File Writer Filter": writes the byte stream it receives on "in" to
// a file, each sample at the byte offset its times carry (samples without
// times follow the previous one). The file is opened when the graph pauses
// and closed at the end of the stream; the end of the stream reports
// EC_COMPLETE only once everything is written and the file closed cleanly,
// any failure EC_ERRORABORT with the HRESULT.
//
// Without AM_FILE_OVERWRITE an existing file is written over in place, not
// truncated. A file that a source in this process is reading is never
// opened for writing (STG_E_SHAREVIOLATION).

#include "BaseFilter.h"

#include <string>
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
    HRESULT Flush();
    HRESULT WriteAt(uint64_t offset, const uint8_t* data, size_t length);
    HRESULT Close();
    HRESULT Fail(HRESULT hr);

    std::wstring m_fileName;
    DWORD m_mode = 0;
    int m_fd = -1;
    std::vector<uint8_t> m_buffer;  // bytes waiting to go to m_bufferStart
    uint64_t m_bufferStart = 0;
    bool m_failed = false;
};
