// The converter's job handling (tmp/wavecov.xml beside the program, the
// single-instance lock) and what bad jobs, sources and destinations get.

#include "PelmoraHarness.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

using convtest::Exists;
using convtest::Ffmpeg;
using convtest::ProgramFolder;
using convtest::ReadFile;
using convtest::ReadUtf16File;
using convtest::Utf16File;
using convtest::WriteFile;

namespace {

// Must be the file name the converter itself locks in its runtime folder. With another name the
// test below would hold a lock that nobody asks for.
const char kLockName[] = "{CEF576D1-306E-4392-8F3D-214F31372CF6}";

// The result ends in "/>", which the test with paths outside ASCII relies on when it inserts the
// done attribute. The paths are not escaped.
std::string Job(const std::string& src, const std::string& dst) {
    return "<Wave src=\"" + src + "\" dst=\"" + dst + "\"/>";
}

// A directory iterator gives its entries in no fixed order, so they are sorted to be compared with
// a list.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The codec arguments stand before the path because ffmpeg applies options to the file named after
// them. Without any, ffmpeg picks the codec from the file's extension.
bool MakeSine(const std::string& path, double seconds, const std::vector<std::string>& codec = {}) {
    std::vector<std::string> args = {"-f", "lavfi", "-i", "sine=frequency=440:duration=" + std::to_string(seconds)};
    args.insert(args.end(), codec.begin(), codec.end());
    args.push_back(path);
    return Ffmpeg(args);
}

TEST(ConverterJob, DoneIsWrittenOnceAfterSrcAndDstAndTheRestIsKept) {
    testsupport::Watchdog dog(60, "job");
    ProgramFolder pf;
    const std::string src = pf.Media("in.mp3"), dst = pf.Media("out.wav");
    ASSERT_TRUE(MakeSine(src, 1));
    // The job starts with done="0" in front of src, a comment, an entity and text with double
    // spaces, so that each of them could be lost or changed when the file is written back.
    pf.WriteJob("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<!--from the host-->\r\n<Wave done=\"0\" src=\"" + src +
                "\" dst=\"" + dst + "\"/>\r\n<Other a=\"&amp;b\">  kept text </Other>");
    ASSERT_EQ(pf.Run(), 0);
    EXPECT_TRUE(Exists(dst));
    EXPECT_EQ(pf.Stderr(), "") << "a conversion that works says nothing, FFmpeg included";
    // The old done is gone and the new one stands last in the element, so it occurs once. The
    // entity and the spaces are as before, and a line break now ends the file.
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<!--from the host-->\r\n<Wave src=\"" +
                                 src + "\" dst=\"" + dst + "\" done=\"1\"/>\r\n<Other a=\"&amp;b\">  kept text </Other>\r\n";
    // Compares raw bytes, so the encoding of the file is checked along with its text.
    EXPECT_EQ(ReadFile(pf.JobPath()), Utf16File(expected));
}

TEST(ConverterJob, OnlyTheFirstWaveElementIsConvertedAndMarked) {
    testsupport::Watchdog dog(60, "job");
    ProgramFolder pf;
    const std::string src = pf.Media("in.flac");
    ASSERT_TRUE(MakeSine(src, 1));
    // Both elements name the same good source, so the second one would convert too if it were
    // tried.
    pf.WriteJob(Job(src, pf.Media("first.wav")) + "\r\n" + Job(src, pf.Media("second.wav")));
    ASSERT_EQ(pf.Run(), 0);
    EXPECT_TRUE(Exists(pf.Media("first.wav")));
    EXPECT_FALSE(Exists(pf.Media("second.wav")));
    const std::string text = ReadUtf16File(pf.JobPath());
    // The job was written without an XML declaration, and the converter puts one in front when it
    // writes the file back. The second element comes back without a done attribute.
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<Wave src=\"" + src + "\" dst=\"" +
                        pf.Media("first.wav") + "\" done=\"1\"/>\r\n<Wave src=\"" + src + "\" dst=\"" +
                        pf.Media("second.wav") + "\"/>\r\n");
}

TEST(ConverterJob, PathsOutsideAsciiReachTheFileSystemIntact) {
    testsupport::Watchdog dog(60, "job");
    ProgramFolder pf;
    // Accented letters, a euro sign and a character outside the BMP (a
    // surrogate pair in the UTF-16 job file), with spaces.
    const std::string src = pf.Media("s\xC3\xBC" "d \xE2\x82\xAC.ogg");
    // The source literal above is split after \xBC because the d that follows would be read as one
    // more hex digit. Here an s follows \xA9, which is no hex digit, so one literal will do.
    const std::string dst = pf.Media("r\xC3\xA9sum\xC3\xA9 \xF0\x9F\x8E\xB5.wav");
    ASSERT_TRUE(MakeSine(src, 1, {"-c:a", "libvorbis"}));
    pf.WriteJob(Job(src, dst));
    ASSERT_EQ(pf.Run(), 0);
    EXPECT_TRUE(Exists(dst));
    // Inserting at two characters before the end puts the attribute just in front of "/>".
    EXPECT_EQ(ReadUtf16File(pf.JobPath()), "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n" +
                                               Job(src, dst).insert(Job(src, dst).size() - 2, " done=\"1\"") + "\r\n");
}

TEST(ConverterJob, WithoutAJobFileNothingIsCreated) {
    testsupport::Watchdog dog(60, "job");
    ProgramFolder pf;
    // Having no job is not an error for the exit code: it is 0, and the message on stderr is what
    // tells the cases apart.
    ASSERT_EQ(pf.Run(), 0);
    EXPECT_EQ(pf.Stderr(), "pelmora: no job file " + pf.JobPath() + ": No such file or directory\n");
    EXPECT_EQ(Entries(pf.Path()), (std::vector<std::string>{"pelmora", "tmp"}));
    EXPECT_TRUE(Entries(pf.Path() + "/tmp").empty());
    // The lock file is not created either, so the job file is looked for before the lock is taken.
    EXPECT_TRUE(Entries(pf.RuntimeDir()).empty());
}

TEST(ConverterJob, ASecondConverterEndsWithoutConvertingOrWriting) {
    testsupport::Watchdog dog(60, "job");
    ProgramFolder pf;
    const std::string src = pf.Media("in.mp3"), dst = pf.Media("out.wav");
    ASSERT_TRUE(MakeSine(src, 1));
    pf.WriteJob(Job(src, dst));
    // The file is kept as bytes so that even a rewrite with the same meaning would be noticed.
    const std::string before = ReadFile(pf.JobPath());

    // Another converter holds the lock.
    const std::string lockPath = pf.RuntimeDir() + "/" + kLockName;
    // O_CLOEXEC keeps this descriptor out of the converter started below. An inherited copy would
    // share the lock and hold it after the close here.
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // flock ties the lock to this opening of the file, so the converter, which opens it on its
    // own, meets a conflict. LOCK_NB makes the test fail at once instead of waiting if the lock is
    // already held.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(pf.Run(), 0);
    EXPECT_EQ(pf.Stderr(), "pelmora: another converter is running; the job is left to it\n");
    EXPECT_EQ(ReadFile(pf.JobPath()), before);
    EXPECT_FALSE(Exists(dst));

    // Once it is gone, the job runs.
    close(fd);
    // Closing the descriptor gave up the lock, but the file itself is still in the folder. Its
    // mere existence must not stop a converter.
    ASSERT_EQ(pf.Run(), 0);
    EXPECT_NE(ReadUtf16File(pf.JobPath()).find("done=\"1\""), std::string::npos);
}

// Job files the converter cannot use: it ends without touching them.
TEST(ConverterFailure, UnusableJobFilesAreLeftUntouched) {
    testsupport::Watchdog dog(60, "job");
    ProgramFolder pf;
    const std::string src = pf.Media("in.mp3"), dst = pf.Media("out.wav");
    ASSERT_TRUE(MakeSine(src, 1));
    const std::string job = Job(src, dst);
    struct Case {
        const char* name;
        std::string bytes;
        std::string says;  // the converter's one line on stderr, after "pelmora: "
    };
    const std::string unreadable = "cannot read the job file " + pf.JobPath() + ": ";
    const std::string noWave = "the job file " + pf.JobPath() + " has no Wave element";
    // Element names are matched by exact case and at the top level, so <wave> and a nested Wave
    // both count as none. In the Latin-1 case the byte E9 is followed by a quote, which UTF-8 does
    // not allow. The random bytes are given with their length because they contain a zero, and FF
    // FE is a UTF-16 byte order mark with no text after it.
    const Case cases[] = {
        {"random bytes", std::string("\x93\xF1\x07\xC4\x00\xAA\x12\xFF\x80\x3C", 10),
         unreadable + "neither UTF-16 nor valid UTF-8"},
        {"not UTF-8 (Latin-1)", "<Wave src=\"caf\xE9\" dst=\"" + dst + "\"/>", unreadable + "neither UTF-16 nor valid UTF-8"},
        {"no Wave element", "<wave src=\"" + src + "\" dst=\"" + dst + "\"/>", noWave},
        {"Wave only nested", "<Jobs>" + job + "</Jobs>", noWave},
        {"unclosed element", "<Wave src=\"" + src + "\" dst=\"" + dst + "\">", unreadable + "an element is not closed"},
        {"end tag first", "</Wave>" + job, unreadable + "end tag without a start tag at character 0"},
        {"two bytes", "\xFF\xFE", unreadable + "too short for an XML document"},
        {"empty", "", unreadable + "too short for an XML document"},
        {"tab after the element name", "<Wave\tsrc=\"" + src + "\" dst=\"" + dst + "\"/>", noWave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(pf.JobPath(), c.bytes);
        ASSERT_EQ(pf.Run(), 0);
        EXPECT_EQ(pf.Stderr(), "pelmora: " + c.says + "\n");
        // Not even done="0" is written: a file that could not be understood keeps its exact bytes.
        EXPECT_EQ(ReadFile(pf.JobPath()), c.bytes);
        EXPECT_FALSE(Exists(dst));
    }
    // A job file that cannot be read at all.
    std::filesystem::remove(pf.JobPath());
    // A folder in place of the file exists but cannot be read as one, so this gives "not a regular
    // file" and not the message for a missing job.
    std::filesystem::create_directory(pf.JobPath());
    ASSERT_EQ(pf.Run(), 0);
    EXPECT_EQ(pf.Stderr(), "pelmora: " + unreadable + "not a regular file\n");
    std::filesystem::remove(pf.JobPath());
    EXPECT_TRUE(Entries(pf.RuntimeDir()).empty()) << "the lock is taken only for a job";
}

// Sources and destinations that cannot give a WAV file: done="0", nothing
// crashes or hangs, and no source is harmed.
TEST(ConverterFailure, BadSourcesAndDestinationsEndWithDoneZero) {
    testsupport::Watchdog dog(120, "failures");
    ProgramFolder pf;
    const std::string good = pf.Media("good.mp3");
    ASSERT_TRUE(MakeSine(good, 3));
    const std::string goodBytes = ReadFile(good);

    const std::string truncated = pf.Media("truncated.mp3");
    // Two fifths of a 3 second file is well above the 0.1 s minimum, so this source opens and
    // starts converting, and the failure comes in the middle of the run.
    WriteFile(truncated, goodBytes.substr(0, goodBytes.size() * 2 / 5));
    const std::string empty = pf.Media("empty.mp3");
    WriteFile(empty, "");
    const std::string random = pf.Media("random.mp3");
    // 64 KB from a generator with a fixed start value, so each run tests the same bytes. The top 8
    // bits are used because the low bits of such a generator repeat after short periods. The
    // multiplication wraps, which is well defined for uint32_t.
    std::string noise(64 * 1024, '\0');
    uint32_t x = 12345;
    for (char& ch : noise) ch = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    WriteFile(random, noise);
    const std::string videoOnly = pf.Media("video.mp4");
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=duration=1:size=64x48", "-c:v", "mpeg4", videoOnly}));
    const std::string tooShort = pf.Media("short.wav");
    // Half of the 0.1 s that a source must last.
    ASSERT_TRUE(MakeSine(tooShort, 0.05));
    const std::string sameFile = pf.Media("same.mp3");
    WriteFile(sameFile, goodBytes);
    // This folder serves as a source in one case and as a destination in another.
    std::filesystem::create_directory(pf.Media("adir"));

    const std::string out = pf.Media("out.wav");
    struct Case {
        const char* name;
        std::string job;
        // False demands that out.wav is absent after the run, while true skips that check.
        bool dstMayExist;  // a run that started may leave a partial file
        std::string says;  // part of the one line on stderr: what failed and the library's words
    };
    // Failures found before any output is made must leave no file: a source that cannot be opened,
    // has no audio or is too short, or a name that is missing. /dev/full can be opened but refuses
    // each write with "No space left on device", which tests a full disk without filling one.
    const Case cases[] = {
        {"missing source", Job(pf.Media("nothere.mp3"), out), false,
         "cannot open " + pf.Media("nothere.mp3") + ": No such file or directory"},
        {"empty source", Job(empty, out), false, "cannot open " + empty + ": "},
        {"random bytes", Job(random, out), false, "cannot open " + random + ": "},
        {"truncated source", Job(truncated, out), true, "cannot convert " + truncated + ": the stream ends at"},
        {"no audio stream", Job(videoOnly, out), false, "cannot convert " + videoOnly + ": no audio stream"},
        {"shorter than 0.1 s", Job(tooShort, out), false, "cannot convert " + tooShort + ": it lasts less than 0.1 s"},
        {"source is a folder", Job(pf.Media("adir"), out), false,
         "cannot open " + pf.Media("adir") + ": not a regular file"},
        {"no src attribute", "<Wave dst=\"" + out + "\"/>", false, "no source file is named"},
        {"no dst attribute", "<Wave src=\"" + good + "\"/>", false, "no destination file is named"},
        {"destination folder missing", Job(good, pf.Media("nofolder/out.wav")), false,
         "cannot write " + pf.Media("nofolder/out.wav") + ": No such file or directory"},
        {"destination is a folder", Job(good, pf.Media("adir")), true,
         "cannot write " + pf.Media("adir") + ": Is a directory"},
        {"disk full", Job(good, "/dev/full"), true, "cannot write /dev/full: No space left on device"},
        {"destination is the source", Job(sameFile, sameFile), true,
         "cannot write " + sameFile + ": it is the file being read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The truncated case may leave a partial out.wav, which would make the later cases fail
        // their check that there is none.
        std::filesystem::remove(out);
        pf.WriteJob(c.job);
        ASSERT_EQ(pf.Run(30), 0);
        const std::string text = ReadUtf16File(pf.JobPath());
        // Each of these jobs could be read, so unlike an unusable job file it is written back with
        // the mark for failure.
        EXPECT_NE(text.find("done=\"0\""), std::string::npos) << text;
        if (!c.dstMayExist) {
            EXPECT_FALSE(Exists(out));
        }
        const std::string said = pf.Stderr();
        // rfind with start position 0 can match at the very beginning and nowhere else, so this
        // tests how the text starts.
        EXPECT_EQ(said.rfind("pelmora: ", 0), 0u) << said;
        // A single line break means that the media library's own messages do not reach stderr
        // beside the converter's line.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
    // Checked after all cases, since good.mp3 was the source for several failing destinations.
    EXPECT_EQ(ReadFile(good), goodBytes);
    EXPECT_EQ(ReadFile(sameFile), goodBytes) << "a source converted onto itself must survive";
    // The folder named as a destination must not have been replaced by a file or removed.
    EXPECT_TRUE(std::filesystem::is_directory(pf.Media("adir")));
}

}  // namespace
