#include "FileWriter.h"

#include "FileShareTable.h"
#include "MediaSample.h"
#include "WideString.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kBufferSize = 1 << 20;

HRESULT FromErrno(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return STG_E_MEDIUMFULL;
        case EACCES:
        case EPERM:
        case EROFS: return STG_E_ACCESSDENIED;
        case ENOENT:
        case ENOTDIR: return STG_E_PATHNOTFOUND;
        default: return STG_E_WRITEFAULT;
    }
}

}  // namespace

FileWriter::FileWriter() { AddPin(L"in", PINDIR_INPUT); }

FileWriter::~FileWriter() {
    if (m_fd >= 0) ::close(m_fd);
}

HRESULT FileWriter::SetFileName(const wchar_t* fileName, const AM_MEDIA_TYPE*) {
    if (!fileName) return E_POINTER;
    if (State() != State_Stopped) return VFW_E_NOT_STOPPED;
    if (!*fileName) return E_INVALIDARG;
    m_fileName = fileName;
    return S_OK;
}

HRESULT FileWriter::GetCurFile(std::wstring* fileName, AM_MEDIA_TYPE* pmt) {
    if (!fileName) return E_POINTER;
    *fileName = m_fileName;
    if (pmt) *pmt = Pins()[0]->CurrentMediaType();
    return S_OK;
}

HRESULT FileWriter::SetMode(DWORD flags) {
    if (flags & ~AM_FILE_OVERWRITE) return E_INVALIDARG;
    m_mode = flags;
    return S_OK;
}

HRESULT FileWriter::GetMode(DWORD* flags) {
    if (!flags) return E_POINTER;
    *flags = m_mode;
    return S_OK;
}

HRESULT FileWriter::CheckMediaType(BasePin*, const AM_MEDIA_TYPE&) { return S_OK; }

HRESULT FileWriter::OnPause() {
    if (m_fileName.empty()) return E_UNEXPECTED;
    const std::string name = WideToUtf8(m_fileName);
    // Non-blocking, so that a FIFO without a reader fails instead of hanging.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return FromErrno(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || FileShareTable::IsOpenForReading(st.st_dev, st.st_ino)) {
        ::close(fd);
        return STG_E_SHAREVIOLATION;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if ((m_mode & AM_FILE_OVERWRITE) && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
        HRESULT hr = FromErrno(errno);
        ::close(fd);
        return hr;
    }
    m_fd = fd;
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
    m_bufferStart = 0;
    m_failed = false;
    return S_OK;
}

void FileWriter::OnStop() {
    // A stream that did not end: keep what was written, report nothing.
    if (m_fd >= 0) {
        Flush();
        ::close(m_fd);
        m_fd = -1;
    }
    m_buffer.clear();
    m_buffer.shrink_to_fit();
}

HRESULT FileWriter::WriteAt(uint64_t offset, const uint8_t* data, size_t length) {
    while (length > 0) {
        ssize_t n = ::pwrite(m_fd, data, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FromErrno(errno);
        if (n == 0) return STG_E_WRITEFAULT;
        data += n;
        length -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return S_OK;
}

HRESULT FileWriter::Flush() {
    if (m_buffer.empty()) return S_OK;
    HRESULT hr = WriteAt(m_bufferStart, m_buffer.data(), m_buffer.size());
    m_bufferStart += m_buffer.size();
    m_buffer.clear();
    return hr;
}

HRESULT FileWriter::Fail(HRESULT hr) {
    if (!m_failed) {
        m_failed = true;
        NotifyEvent(EC_ERRORABORT, hr, 0);
    }
    return hr;
}

HRESULT FileWriter::Receive(BasePin*, MediaSample* sample) {
    if (m_failed) return STG_E_WRITEFAULT;
    if (m_fd < 0) return VFW_E_WRONG_STATE;
    const auto* data = sample->GetPointer();
    const long length = sample->GetActualDataLength();
    if (length <= 0) return S_OK;
    REFERENCE_TIME start = 0, stop = 0;
    uint64_t offset = m_bufferStart + m_buffer.size();
    if (SUCCEEDED(sample->GetTime(&start, &stop))) {
        if (start < 0) return Fail(E_INVALIDARG);
        offset = static_cast<uint64_t>(start);
    }

    HRESULT hr = S_OK;
    if (offset == m_bufferStart + m_buffer.size()) {
        // Appending: gather small samples into large writes.
        if (m_buffer.size() + static_cast<size_t>(length) > kBufferSize) hr = Flush();
        if (SUCCEEDED(hr)) {
            if (static_cast<size_t>(length) >= kBufferSize) {
                hr = WriteAt(offset, data, static_cast<size_t>(length));
                m_bufferStart = offset + static_cast<uint64_t>(length);
            } else {
                m_buffer.insert(m_buffer.end(), data, data + length);
            }
        }
    } else {
        // Elsewhere in the file (a header rewrite): write it directly.
        hr = Flush();
        if (SUCCEEDED(hr)) hr = WriteAt(offset, data, static_cast<size_t>(length));
    }
    return FAILED(hr) ? Fail(hr) : S_OK;
}

HRESULT FileWriter::Close() {
    HRESULT hr = Flush();
    if (::close(m_fd) != 0 && SUCCEEDED(hr)) hr = FromErrno(errno);
    m_fd = -1;
    return hr;
}

HRESULT FileWriter::EndOfStream(BasePin*) {
    if (m_failed) return STG_E_WRITEFAULT;
    if (m_fd < 0) return VFW_E_WRONG_STATE;
    HRESULT hr = Close();
    if (FAILED(hr)) return Fail(hr);
    NotifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
}
