#pragma once
// What the recorder benchmarks read off a recording and its process: file
// state, CPU time and memory from /proc, and ffprobe's frame count.

#include <string>
#include <sys/types.h>
#include <vector>

namespace benchrecorder {

// Bytes, or -1 when the file is missing.
long long FileSize(const std::string& path);
// A finished AVI: the RIFF chunk's size field covers the whole file.
bool FinishedAvi(const std::string& path);
// utime + stime of a process so far, in seconds (-1 when it is gone).
double CpuSeconds(pid_t pid);
// The same for the process's main thread alone (the UI thread of our programs).
double MainThreadCpuSeconds(pid_t pid);
// VmRSS in KiB (-1 when the process is gone).
long RssKb(pid_t pid);
// Video frames ffprobe decodes from the file's first video stream (-1 on failure).
long FramesInFile(const std::string& path);

// ffmpeg recording an X display as a user would beside our recorder: x11grab
// at w x h and fps, x264 ultrafast, CRF 23, no B-frames, yuv420p, plus
// `extra` output options. stderr is discarded; stdin is a pipe whose write
// end the caller owns ("q" asks ffmpeg to finish). pid is -1 when it cannot
// run (the reason is on stderr once).
struct FfmpegGrab {
    pid_t pid = -1;
    int stdinFd = -1;
};
FfmpegGrab StartFfmpegGrab(const std::string& display, int w, int h, int fps, const std::vector<std::string>& extra,
                           const std::string& file);

}  // namespace benchrecorder
