#pragma once
// Helpers for running the real converter: a private program folder with a
// copy of the binary and an empty tmp/, job files in UTF-16, media made
// with the ffmpeg command line, and 16-bit samples decoded by ffmpeg.

#include "TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace convtest {

// UTF-8 text as UTF-16LE bytes after an FF FE byte-order mark.
std::string Utf16File(const std::string& utf8);
// The text of a UTF-16LE file with BOM as UTF-8 (empty if it is not one).
std::string ReadUtf16File(const std::string& path);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// Runs ffmpeg (quiet, overwriting) with these arguments; true on success.
bool Ffmpeg(const std::vector<std::string>& args);
// The file's first audio stream decoded by ffmpeg to interleaved 16-bit.
std::vector<int16_t> DecodeS16(const std::string& path);

struct WavInfo {
    bool valid = false;
    bool rf64 = false;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
    uint32_t channelMask = 0;
    uint64_t riffSize = 0;
    uint64_t dataSize = 0;
    uint64_t dataOffset = 0;
};
// Parses the chunks of a RIFF/RF64 WAVE file.
WavInfo ParseWav(const std::string& bytes);

class ProgramFolder {
public:
    ProgramFolder();
    const std::string& Path() const { return m_dir.path(); }
    std::string JobPath() const { return m_dir / "tmp/wavecov.xml"; }
    // Where a test keeps its media and outputs (outside the program folder).
    std::string Media(const std::string& name) const { return m_media / name; }
    // The folder the converter's lock lives in ($XDG_RUNTIME_DIR).
    std::string RuntimeDir() const { return m_runtime.path(); }

    void WriteJob(const std::string& utf8Xml) const { WriteFile(JobPath(), Utf16File(utf8Xml)); }
    // Runs the converter to its end (killed after `seconds`); exit status or
    // -1. What it printed on stderr is kept for Stderr().
    int Run(int seconds = 60) const;
    std::string Stderr() const { return ReadFile(m_media / "stderr.txt"); }

private:
    testsupport::TempDir m_dir;
    testsupport::TempDir m_media;
    testsupport::TempDir m_runtime;
};

}  // namespace convtest
