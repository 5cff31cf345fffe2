/*
 * Passes the path of a recording to the host program through a small file and a window message.
 * HandOver finds the host's window by its title and raises it, then has Write store the path as
 * zero-terminated UTF-16, and posts the message last. Write fills a temporary file beside the
 * target and renames it into place, so a reader finds either the former file or the complete new
 * one.
 */
#include "KtHandoverFile.h"

#include "Message.h"
#include "Process.h"
#include "mfc/ProgramFolder.h"
#include "Window.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Low byte first whatever the machine's byte order: 0x20AC is stored as AC 20.
void PutUnit(std::string& out, uint32_t unit) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

// Reads errno, so it must directly follow the failed call. In Write the message is built before
// the TempFile destructor runs, whose calls could change errno.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

// Closes a descriptor and removes the temporary file unless released.
class TempFile {
public:
    TempFile(int fd, std::string name) : m_fd(fd), m_name(std::move(name)) {}
    ~TempFile() {
        if (m_fd >= 0) close(m_fd);
        if (!m_name.empty()) unlink(m_name.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    int fd() const { return m_fd; }
    const std::string& name() const { return m_name; }
    // The descriptor is given up before the result is known, so the destructor does not close it a
    // second time even when close reports an error.
    int Close() { return close(std::exchange(m_fd, -1)); }
    void Release() { m_name.clear(); }

private:
    int m_fd;
    std::string m_name;
};

}  // namespace

CString CKtHandoverFile::Path() { return GetProgramPath(L"tmp\\ktcapout.dat"); }

std::string CKtHandoverFile::Encode(const CString& recording) {
    std::string out;
    out.reserve(static_cast<size_t>(recording.GetLength()) * 2 + 2);
    for (wchar_t ch : recording.str()) {
        uint32_t c = static_cast<uint32_t>(ch);
        // Lone surrogates and values past the Unicode range have no valid UTF-16 form and become
        // the replacement character.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c >= 0x10000) {
            // For example, 0x1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            c -= 0x10000;
            PutUnit(out, 0xD800 | (c >> 10));
            PutUnit(out, 0xDC00 | (c & 0x3FF));
        } else {
            PutUnit(out, c);
        }
    }
    PutUnit(out, 0);
    return out;
}

bool CKtHandoverFile::Write(const CString& path, const CString& recording, std::string* error) {
    std::string target = path.ToAnsi();
    std::string folder = target.substr(0, target.rfind('/') == std::string::npos ? 0 : target.rfind('/'));
    if (folder.empty()) folder = ".";
    // The host normally provides the folder; make it when it is missing.
    if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return Fail(error, "cannot create " + folder);

    // The temporary file sits in the target's folder because rename cannot move a file across file
    // systems.
    std::string pattern = target + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) return Fail(error, "cannot create a file in " + folder);
    TempFile temp(fd, pattern);
    fchmod(fd, 0644);  // mkstemp makes it private; the host runs as another program

    std::string bytes = Encode(recording);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(temp.fd(), bytes.data() + done, bytes.size() - done);
        // A signal may interrupt the call before anything is written, which is no failure. A short
        // write continues from the new offset.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(error, "cannot write " + temp.name());
        done += static_cast<size_t>(n);
    }
    // Closed before the rename, since close can still report a failed write and the former file
    // must then stay in place.
    if (temp.Close() != 0) return Fail(error, "cannot write " + temp.name());
    if (rename(temp.name().c_str(), target.c_str()) != 0) return Fail(error, "cannot replace " + target);
    // The temporary name is gone after the rename, so the destructor must have nothing to remove.
    temp.Release();
    return true;
}

CKtHandoverFile::Result CKtHandoverFile::HandOver(const CString& recording, const CString& path, std::string* error) {
    HWND host = FindWindowW(nullptr, kHostTitle);
    if (!host) return Result::NoHost;
    ShowWindow(host, SW_RESTORE);
    SetForegroundWindow(host);
    // The host has already been brought forward here, even when there is no recording to pass on.
    if (recording.IsEmpty() || !PathFileExistsW(recording)) return Result::HostRaised;
    // The host reads the file when the message comes: post only once the
    // whole file is in place.
    if (!Write(path, recording, error)) return Result::WriteFailed;
    PostMessageW(host, kHandOverMessage, 0, 0);
    return Result::HandedOver;
}
