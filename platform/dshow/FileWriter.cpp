/*
 * Turns incoming samples into positioned file writes done on a second thread. Receive gathers
 * bytes in m_current, SubmitCurrent and Submit move them to m_pending, and IoLoop takes them off
 * and writes them. m_changed signals both ways: work or quitting to the I/O thread, room or
 * failure back to the streaming thread. A write failure stays in m_ioResult, where the next
 * Receive, Submit or Finish picks it up. OnPause opens the file and starts the thread; Finish
 * undoes both and runs from EndOfStream or, if the stream did not end, from OnStop.
 */
#include "FileWriter.h"

#include "ErrorInfo.h"
#include "FileShareTable.h"
#include "MediaSample.h"
#include "WideString.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folds errno values into the storage errors callers expect: a full disk, an exceeded quota and a
// file grown too big all become STG_E_MEDIUMFULL. Unlisted values count as a write fault.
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

FileWriter::~FileWriter() { OnStop(); }

HRESULT FileWriter::SetFileName(const wchar_t* fileName, const AM_MEDIA_TYPE*) {
    if (!fileName) return E_POINTER;
    if (State() != State_Stopped) return VFW_E_NOT_STOPPED;
    if (!*fileName) {
        SetErrorDescription("no destination file is named");
        return E_INVALIDARG;
    }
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

// Takes any type, because the bytes are copied to the file without being interpreted.
HRESULT FileWriter::CheckMediaType(BasePin*, const AM_MEDIA_TYPE&) { return S_OK; }

HRESULT FileWriter::OnPause() {
    if (m_fileName.empty()) return E_UNEXPECTED;
    const std::string name = WideToUtf8(m_fileName);
    // Non-blocking, so that a FIFO without a reader fails instead of hanging.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int err = errno;
        SetErrorDescription("cannot write " + name + ": " + ErrnoText(err));
        return FromErrno(err);
    }
    struct stat st {};
    // Device and inode identify the file whatever path or hard link led to it. The open above does
    // not truncate, so a file refused here keeps its contents.
    if (fstat(fd, &st) != 0 || FileShareTable::IsOpenForReading(st.st_dev, st.st_ino)) {
        ::close(fd);
        SetErrorDescription("cannot write " + name + ": it is the file being read");
        return STG_E_SHAREVIOLATION;
    }
    // Back to blocking mode, so that a slow target makes a write wait instead of failing with
    // EAGAIN.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Pipes and devices cannot be truncated, so overwriting applies to regular files alone.
    if ((m_mode & AM_FILE_OVERWRITE) && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) {
        HRESULT hr = FromErrno(errno);
        SetErrorDescription("cannot write " + name + ": " + ErrnoText(errno));
        ::close(fd);
        return hr;
    }
    m_fd = fd;
    m_current.clear();
    m_current.reserve(kBlockSize);
    m_currentStart = 0;
    m_pending.clear();
    m_writing = false;
    m_quit = false;
    m_ioResult = S_OK;
    m_notified = false;
    // Started last: the thread reads m_fd without the lock, which works because m_fd is set before
    // this and reset only after the join in Finish.
    m_io = std::thread([this] { IoLoop(); });
    return S_OK;
}

void FileWriter::OnStop() {
    // A stream that did not end: keep what was written, report nothing.
    if (m_fd >= 0) Finish();
    // Assigning a new vector gives the block's memory back; clear would keep the capacity.
    m_current = std::vector<uint8_t>();
    std::lock_guard<std::mutex> lock(m_lock);
    m_spare.clear();
}

void FileWriter::IoLoop() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || !m_pending.empty(); });
        // Quitting does not cut the queue short: the loop gets here only after the blocks queued
        // before it are handled.
        if (m_pending.empty()) return;  // quitting, nothing left
        Block block = std::move(m_pending.front());
        m_pending.pop_front();
        m_writing = true;
        // Blocks are still taken off the queue after a failure, so that it empties and Finish can
        // join the thread.
        const bool skip = FAILED(m_ioResult);  // after a failure nothing more is written
        lock.unlock();
        HRESULT hr = skip ? S_OK : WriteAt(block.offset, block.data.data(), block.data.size());
        // clear keeps the capacity, which is what makes the buffer worth passing back through
        // m_spare.
        block.data.clear();
        lock.lock();
        m_writing = false;
        if (m_spare.size() < kMaxPending) m_spare.push_back(std::move(block.data));
        if (FAILED(hr) && SUCCEEDED(m_ioResult)) {
            m_ioResult = hr;
            if (!m_notified) {
                m_notified = true;
                // The notification leaves this class, so m_lock is not held during it; m_notified
                // is already set, which keeps Fail from sending a second one.
                lock.unlock();
                NotifyEvent(EC_ERRORABORT, hr, 0);  // wake the application at once
                lock.lock();
            }
        }
        m_changed.notify_all();
    }
}

// Passes an explicit offset to pwrite, so header rewrites need no seek. A partial write is
// continued: if 4,096 of 10,000 bytes go out, the loop goes on with 5,904 bytes at offset + 4,096.
HRESULT FileWriter::WriteAt(uint64_t offset, const uint8_t* data, size_t length) {
    while (length > 0) {
        ssize_t n = ::pwrite(m_fd, data, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            SetErrorDescription("cannot write " + WideToUtf8(m_fileName) + ": " + ErrnoText(err));
            return FromErrno(err);
        }
        if (n == 0) {
            SetErrorDescription("cannot write " + WideToUtf8(m_fileName) + ": nothing was written");
            return STG_E_WRITEFAULT;
        }
        data += n;
        length -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return S_OK;
}

HRESULT FileWriter::Submit(uint64_t offset, std::vector<uint8_t>&& data) {
    std::unique_lock<std::mutex> lock(m_lock);
    // Back pressure: with three blocks queued the streaming thread sleeps here. A failure ends the
    // wait as well.
    m_changed.wait(lock, [this] { return m_pending.size() < kMaxPending || FAILED(m_ioResult); });
    if (FAILED(m_ioResult)) return m_ioResult;
    m_pending.push_back(Block{offset, std::move(data)});
    m_changed.notify_all();
    return S_OK;
}

HRESULT FileWriter::SubmitCurrent() {
    if (m_current.empty()) return S_OK;
    const uint64_t start = m_currentStart;
    // Advanced before the move, while the size is still known. A full block at 0 makes the next
    // one start at 1,048,576; a partial block of 1,000 bytes makes it start at 1,000.
    m_currentStart += m_current.size();
    HRESULT hr = Submit(start, std::move(m_current));
    std::lock_guard<std::mutex> lock(m_lock);
    // If Submit failed, the bytes are still in m_current and are dropped by this replacement.
    if (!m_spare.empty()) {
        m_current = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        m_current = std::vector<uint8_t>();
    }
    m_current.clear();
    m_current.reserve(kBlockSize);
    return hr;
}

HRESULT FileWriter::IoError() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ioResult;
}

// Shares m_notified with IoLoop, so whichever thread meets the failure first sends the one
// EC_ERRORABORT of this run.
HRESULT FileWriter::Fail(HRESULT hr) {
    bool notify;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        notify = !m_notified;
        m_notified = true;
    }
    if (notify) NotifyEvent(EC_ERRORABORT, hr, 0);
    return hr;
}

HRESULT FileWriter::Receive(BasePin*, MediaSample* sample) {
    if (m_fd < 0) return VFW_E_WRONG_STATE;
    if (HRESULT hr = IoError(); FAILED(hr)) return hr;
    const auto* data = sample->GetPointer();
    const long length = sample->GetActualDataLength();
    if (length <= 0) return S_OK;
    const uint64_t end = m_currentStart + m_current.size();
    uint64_t offset = end;
    REFERENCE_TIME start = 0, stop = 0;
    // The start time is a byte offset here, not a time. Without one the sample is appended.
    if (SUCCEEDED(sample->GetTime(&start, &stop))) {
        if (start < 0) return Fail(E_INVALIDARG);
        offset = static_cast<uint64_t>(start);
    }

    HRESULT hr = S_OK;
    if (offset == end) {
        // Appending: gather into large blocks.
        size_t done = 0;
        while (SUCCEEDED(hr) && done < static_cast<size_t>(length)) {
            // Tops the block up to exactly kBlockSize. With 1,048,000 bytes held, a 1,000-byte
            // sample gives 576 to this block, which is submitted, and 424 to the next.
            size_t take = std::min(static_cast<size_t>(length) - done, kBlockSize - m_current.size());
            m_current.insert(m_current.end(), data + done, data + done + take);
            done += take;
            if (m_current.size() >= kBlockSize) hr = SubmitCurrent();
        }
    } else {
        // Elsewhere in the file (a header rewrite): after what is gathered.
        hr = SubmitCurrent();
        // Copied, since the write happens after this call returns. The append position does not
        // move: a 44-byte rewrite at offset 0 after 5,000 bytes leaves it at 5,000.
        if (SUCCEEDED(hr)) hr = Submit(offset, std::vector<uint8_t>(data, data + length));
    }
    return FAILED(hr) ? Fail(hr) : S_OK;
}

HRESULT FileWriter::Finish() {
    HRESULT hr = SubmitCurrent();
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_quit = true;
        m_changed.notify_all();
    }
    if (m_io.joinable()) m_io.join();
    // Read after the join, because the last blocks may fail only while the thread drains the
    // queue.
    if (SUCCEEDED(hr)) hr = IoError();
    // close can report a delayed write error, so its result counts unless an earlier failure is
    // already known.
    if (::close(m_fd) != 0 && SUCCEEDED(hr)) {
        hr = FromErrno(errno);
        SetErrorDescription("cannot write " + WideToUtf8(m_fileName) + ": " + ErrnoText(errno));
    }
    m_fd = -1;
    return hr;
}

HRESULT FileWriter::EndOfStream(BasePin*) {
    if (m_fd < 0) return VFW_E_WRONG_STATE;
    HRESULT hr = Finish();
    if (FAILED(hr)) return Fail(hr);
    NotifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
}
