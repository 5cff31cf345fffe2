#pragma once
// Why the graph failed, in words: the first failure's description since the
// last take, naming the file and quoting the library's own text (FFmpeg's
// av_strerror, the C library's strerror). Filters fail on their worker
// threads while the application waits on its own, so the description is
// process-wide; thread-safe.

#include <string>

// Records `text` unless a description is already waiting: the first failure
// is the cause, later ones are its consequences.
void SetErrorDescription(const std::string& text);
// The waiting description (empty if none), and forgets it.
std::string TakeErrorDescription();

// The C library's text for an errno value (FFmpeg's: AvError in
// ffmpeg/FfmpegPtr.h).
std::string ErrnoText(int err);
