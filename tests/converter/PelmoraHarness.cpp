/*
 * Prepares the inputs of a converter run, starts the converter and reads back what it leaves
 * behind. A job goes from UTF-8 to UTF-16LE bytes on disk under the private program folder, and
 * Run then starts the copied binary with a runtime directory of its own. Its stderr goes to a file
 * beside the test's media, so it can be read after the process has ended. Output files can be
 * checked either at chunk level with ParseWav or as samples through ffmpeg. The byte readers
 * assemble little-endian values by hand, so results do not depend on the host's byte order.
 */
#include "PelmoraHarness.h"

#include "utf8/Utf8.h"

#include <fcntl.h>

#include "Subprocess.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace convtest {

std::string Utf16File(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    std::u16string units;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c;
        i += ktutf8::Decode(utf8, i, &c);
        if (c >= 0x10000) {
            // Code points above 0xFFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600: its
            // top ten bits, 0x3D, give D83D and its low ten bits, 0x200, give DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    for (char16_t u : units) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}

std::string ReadUtf16File(const std::string& path) {
    std::string bytes = ReadFile(path);
    // An unreadable file arrives here as an empty string, so it gives the same empty result as a
    // file without the mark.
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return {};
    std::string out;
    // Requiring i + 1 to be in range leaves a trailing odd byte out.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        char32_t c = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t lo = static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
            // Reverses the split in Utf16File: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra step of 2 below keeps the low unit from being read again as a character.
            c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        }
        ktutf8::Append(out, c);
    }
    return out;
}

// A file that cannot be opened yields an empty string, so callers cannot tell it from an empty
// file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Exists(const std::string& path) {
    std::error_code ec;
    // The error_code overload returns false where the other one would throw, for instance when a
    // parent folder may not be searched.
    return std::filesystem::exists(path, ec);
}

bool Ffmpeg(const std::vector<std::string>& args) {
    // The caller's arguments follow these global options, so they can hold inputs, codecs and
    // output in ffmpeg's usual order. -nostdin keeps ffmpeg from consuming the test's standard
    // input.
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::Run(argv) == 0;
}

std::vector<int16_t> DecodeS16(const std::string& path) {
    std::string pcm;
    testsupport::Run({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-f", "s16le", "-acodec",
                      "pcm_s16le", "-"},
                     &pcm);
    // Two bytes make one sample, low byte first; 00 80 becomes -32768. Channels stay interleaved,
    // so a stereo file yields two entries per frame.
    std::vector<int16_t> samples(pcm.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(static_cast<unsigned char>(pcm[2 * i]) |
                                          (static_cast<unsigned char>(pcm[2 * i + 1]) << 8));
    return samples;
}

namespace {
// Does no bounds check: four bytes must exist from `at`. The casts to unsigned char stop sign
// extension, and the top byte is widened to uint32_t first because shifting it by 24 as an int
// could reach the sign bit.
uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8) |
                                 (static_cast<unsigned char>(b[at + 2]) << 16) |
                                 (static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24));
}
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
uint64_t U64(const std::string& b, size_t at) { return U32(b, at) | (static_cast<uint64_t>(U32(b, at + 4)) << 32); }
}  // namespace

WavInfo ParseWav(const std::string& b) {
    WavInfo w;
    if (b.size() < 12 || b.compare(8, 4, "WAVE") != 0) return w;
    // RF64 is the 64-bit form of RIFF; its real sizes are in a ds64 chunk because the 32-bit
    // fields cannot hold them.
    w.rf64 = b.compare(0, 4, "RF64") == 0;
    if (!w.rf64 && b.compare(0, 4, "RIFF") != 0) return w;
    w.riffSize = U32(b, 4);
    bool haveFmt = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string id = b.substr(at, 4);
        uint64_t size = U32(b, at + 4);
        if (id == "ds64" && at + 8 + 24 <= b.size()) {
            w.riffSize = U64(b, at + 8);
            w.dataSize = U64(b, at + 16);
        } else if (id == "fmt " && at + 8 + 16 <= b.size()) {
            w.formatTag = U16(b, at + 8);
            w.channels = U16(b, at + 10);
            w.sampleRate = U32(b, at + 12);
            // The byte rate at +16 and the block align at +20 are passed over.
            w.bitsPerSample = U16(b, at + 22);
            if (w.formatTag == 0xFFFE && size >= 40) w.channelMask = U32(b, at + 28);
            haveFmt = true;
        } else if (id == "data") {
            // For RF64 the size already taken from ds64 must survive, as the chunk's own 32-bit
            // field is not the real length.
            if (!w.rf64) w.dataSize = size;
            w.dataOffset = at + 8;
            // A data chunk that comes before fmt still reports its offset, but the result stays
            // invalid.
            w.valid = haveFmt;
            return w;
        }
        // Chunks are padded to an even length: one of 5 bytes advances by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return w;
}

ProgramFolder::ProgramFolder() {
    std::filesystem::copy_file(PELMORA_PATH, m_dir / "pelmora");
    // WriteJob opens its file in this folder, and an ofstream does not create missing directories.
    std::filesystem::create_directory(m_dir / "tmp");
}

int ProgramFolder::Run(int seconds) const {
    const std::string exe = m_dir / "pelmora";
    std::vector<std::string> env;
    // The inherited entry is dropped before the private one is added, since with two entries of
    // one name the child might pick up the wrong one.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(*e);
    env.push_back("XDG_RUNTIME_DIR=" + m_runtime.path());
    std::vector<char*> envp;
    // These pointers refer to the strings inside env, so env must be complete by now; a later
    // push_back could move them.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    pid_t pid = -1;
    const std::string errPath = m_media / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opened in the child as descriptor 2. O_TRUNC makes each run start with an empty file, so
    // Stderr() shows the latest run only.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends soon and reaps the child
            // instead of leaving a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Death by a signal gives -1, the same value as a failed spawn or a timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace convtest
