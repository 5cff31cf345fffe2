// The recorder's three settings files: byte layout of the two effect
// records, and the picture-in-picture XML document.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "KtAudioEffectFile.h"
#include "KtPipFile.h"
#include "KtVideoEffectFile.h"
#include "Subprocess.h"
#include "TempDir.h"

namespace {

// Binary mode keeps the bytes exact; a missing file reads as an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file. The temporary stream is destroyed at the end of the statement, so the
// bytes are on file before the caller's next line reads them.
void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Builds the expected bytes independently of the host's byte order: 1000 becomes E8 03 00 00. The
// shifts work on an unsigned copy so that negative values keep their bit pattern.
std::string LittleEndian(const std::vector<int32_t>& values) {
    std::string out;
    for (int32_t v : values) {
        const auto u = static_cast<uint32_t>(v);
        for (int k = 0; k < 4; ++k) out += static_cast<char>(u >> (8 * k));
    }
    return out;
}

// Copies a record into a list that can be compared and printed. `bytes` has to be a multiple of 4,
// otherwise the copy would run past the end of the vector.
std::vector<int32_t> AsValues(const void* rec, size_t bytes) {
    std::vector<int32_t> v(bytes / 4);
    std::memcpy(v.data(), rec, bytes);
    return v;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// A value's position here is its position in the record, 31 values or 124 bytes in all. The tests
// copy this list and change single entries to get what they expect.
const std::vector<int32_t> kAudioDefaults = {0, 100, 0, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 0,
                                             0, 1000, 10, 10, 0, 0, 0, 0, 0, 1, 0, 500, 0, 0, 0, 1000, 8};

}  // namespace

TEST(EffectFiles, AudioRecordBytes) {
    testsupport::TempDir dir;
    const std::string path = dir / "capAE.dat";
    tagKtAudioEffect rec = CKtAudioEffectFile::Defaults();
    ASSERT_TRUE(CKtAudioEffectFile::Write(CString(path), rec));
    EXPECT_EQ(LittleEndian(kAudioDefaults), Slurp(path));

    // One changed value lands at its own offset only.
    rec.pitch = 1250;
    ASSERT_TRUE(CKtAudioEffectFile::Write(CString(path), rec));
    std::vector<int32_t> expected = kAudioDefaults;
    // Value 29 sits at byte 116, so only bytes 116 to 119 may differ, now holding E2 04 00 00.
    // Comparing the whole file catches a change anywhere else.
    expected[29] = 1250;
    EXPECT_EQ(LittleEndian(expected), Slurp(path));

    tagKtAudioEffect back{};
    ASSERT_TRUE(CKtAudioEffectFile::Read(CString(path), back));
    EXPECT_EQ(expected, AsValues(&back, sizeof back));
}

TEST(EffectFiles, AudioRecordShortMissingAndOutOfRange) {
    testsupport::TempDir dir;
    const std::string path = dir / "capAE.dat";

    // Missing: false, record untouched.
    tagKtAudioEffect rec{};
    // A marker that no default has, to show that a failed read leaves the caller's record alone.
    rec.amplifyLevel = 77;
    EXPECT_FALSE(CKtAudioEffectFile::Read(CString(path), rec));
    EXPECT_EQ(77, rec.amplifyLevel);

    // A short file: its whole values, then defaults; a cut value is not half
    // read.
    Spit(path, LittleEndian({1, 250}) + LittleEndian({300}).substr(0, 2));
    // The file holds 10 bytes: 1, 250 and the first half of 300. Those two bytes, 2C 01, would
    // read as 300 if padded with zeros, so the expected default of 0 in the third place proves
    // that the cut value was skipped. The rest must come from the defaults and not from what `rec`
    // held before.
    ASSERT_TRUE(CKtAudioEffectFile::Read(CString(path), rec));
    std::vector<int32_t> expected = kAudioDefaults;
    expected[0] = 1;
    expected[1] = 250;
    EXPECT_EQ(expected, AsValues(&rec, sizeof rec));

    // Out of range: each value brought into its own range.
    std::vector<int32_t> stored = kAudioDefaults;
    struct Case {
        int index;
        int32_t stored, read;
    };
    // Each row gives a position, the stored value and the value expected after reading. A switch
    // turns any non-zero value into 1, so -1 reads as 1 and not as 0. The others move to the
    // nearer limit: level 5000 to 400, a band of -20 to 0 and one of 201 to 200.
    const Case cases[] = {
        {0, -1, 1},      {1, 5000, 400},    {3, -20, 0},    {12, 201, 200},   {13, -3, 0},
        {15, 50, 100},   {16, 20000, 10000}, {17, 0, 10},   {19, 40000, 30000}, {20, -1, 0},
        {23, 0, 1},      {25, 10001, 10000}, {27, -9, 0},  {29, 2500, 2000},
        {30, 64, 32},
    };
    for (const Case& c : cases) stored[c.index] = c.stored;
    Spit(path, LittleEndian(stored));
    ASSERT_TRUE(CKtAudioEffectFile::Read(CString(path), rec));
    const std::vector<int32_t> got = AsValues(&rec, sizeof rec);
    for (const Case& c : cases) EXPECT_EQ(c.read, got[c.index]) << "value " << c.index;

    // Value 30 was already used above for its upper limit of 32, and one file can hold only one
    // value per position, so the lower limit needs a second file.
    stored[30] = 1;  // pitch quality below 8
    Spit(path, LittleEndian(stored));
    ASSERT_TRUE(CKtAudioEffectFile::Read(CString(path), rec));
    EXPECT_EQ(8, rec.pitchQuality);
}

TEST(EffectFiles, VideoRecordBytesShortAndOutOfRange) {
    testsupport::TempDir dir;
    const std::string path = dir / "capVE.dat";
    tagKtVideoEffect rec = CKtVideoEffectFile::Defaults();
    ASSERT_TRUE(CKtVideoEffectFile::Write(CString(path), rec));
    EXPECT_EQ(LittleEndian({0, 0, 255, 0, 0, 0, 0}), Slurp(path));

    rec.enabled = 1;
    rec.greyscale = 1;
    rec.contrast = 40;
    ASSERT_TRUE(CKtVideoEffectFile::Write(CString(path), rec));
    EXPECT_EQ(LittleEndian({1, 0, 255, 40, 0, 1, 0}), Slurp(path));

    // Two whole values and a single stray byte: the third value stays at its default of 255
    // instead of becoming 7.
    Spit(path, LittleEndian({1, 30}) + "\x07");
    tagKtVideoEffect back{};
    ASSERT_TRUE(CKtVideoEffectFile::Read(CString(path), back));
    EXPECT_EQ((std::vector<int32_t>{1, 30, 255, 0, 0, 0, 0}), AsValues(&back, sizeof back));

    Spit(path, LittleEndian({5, -4, 999, 256, -1, 2, -7}));
    ASSERT_TRUE(CKtVideoEffectFile::Read(CString(path), back));
    // The switches 5, 2 and -7 all become 1; the levels are held between 0 and 255, so -4 gives 0
    // and both 999 and 256 give 255.
    EXPECT_EQ((std::vector<int32_t>{1, 0, 255, 255, 0, 1, 1}), AsValues(&back, sizeof back));

    EXPECT_FALSE(CKtVideoEffectFile::Read(CString(dir / "none.dat"), back));
}

TEST(PipFile, WritesRowsAsTheDocument) {
    testsupport::TempDir dir;
    const std::string path = dir / "pipCap.dat";
    // Rows as the list holds them: index, device, X, Y, Width, Height, rate, format.
    const std::vector<std::array<CString, 8>> rows = {
        {L"01", L"Cam B", L"10", L"", L"", L"90", L"", L""},
        {L"02", L"Kamera \u00dc <1> & \u6444\u50cf", L" -4px", L"+7", L"abc", L"33", L"29.97", L"640x480 YUY2"},
    };
    std::vector<tagKtPipItem> items;
    // Empty cells and unreadable ones differ: an empty width becomes 120, but "abc" becomes 0. An
    // empty Y gives 0 and an empty rate gives 1. Text after a number is ignored, so " -4px" gives
    // -4.
    for (const auto& row : rows) items.push_back(CKtPipFile::ItemFromCells(row));
    ASSERT_TRUE(CKtPipFile::Write(CString(path), items));
    // Names are written as UTF-8 with the markup characters escaped, and the rate with six
    // decimals.
    EXPECT_EQ(
        "<PIP>\n"
        "    <item X=\"10\" Y=\"0\" Width=\"120\" Height=\"90\" Framerate=\"1.000000\">\n"
        "        <device>Cam B</device>\n"
        "        <format></format>\n"
        "    </item>\n"
        "    <item X=\"-4\" Y=\"7\" Width=\"0\" Height=\"33\" Framerate=\"29.970000\">\n"
        "        <device>Kamera \xc3\x9c &lt;1&gt; &amp; \xe6\x91\x84\xe5\x83\x8f</device>\n"
        "        <format>640x480 YUY2</format>\n"
        "    </item>\n"
        "</PIP>\n",
        Slurp(path));

    std::vector<tagKtPipItem> back;
    ASSERT_TRUE(CKtPipFile::Read(CString(path), back));
    ASSERT_EQ(2u, back.size());
    // The device name has to survive escaping and encoding in both directions.
    EXPECT_EQ(items[1].device, back[1].device);
    EXPECT_EQ(CString(), back[0].format);
    EXPECT_EQ(CString(L"640x480 YUY2"), back[1].format);
    EXPECT_EQ(-4, back[1].x);
    CString shown;
    shown.Format(L"%3.2lf", back[1].frameRate);
    EXPECT_EQ(CString(L"29.97"), shown);
    shown.Format(L"%3.2lf", back[0].frameRate);
    EXPECT_EQ(CString(L"1.00"), shown);

    // No rows: the file goes away (and a second time is no failure).
    EXPECT_TRUE(CKtPipFile::Write(CString(path), {}));
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(CKtPipFile::Write(CString(path), {}));
}

// Any child of the root counts as an item, whatever its element name. An attribute that is absent
// takes the value of the item before it, while device and format texts start empty for each item.
TEST(PipFile, ReadsAnyRootRepeatsMissingAttributesAndClamps) {
    testsupport::TempDir dir;
    const std::string path = dir / "pipCap.dat";
    Spit(path,
         "<Inserts>\n"
         "  <item X=\"5\" Y=\"6\" Width=\"100\" Height=\"50\" Framerate=\"30\">"
         "<device>A</device><extra/><format>F1</format><device>A2</device></item>\n"
         "  <other Y=\"9\"><format/></other>\n"
         "  <item X=\"99999999\" Width=\"-5\" Framerate=\"nan\"><device>C</device></item>\n"
         "</Inserts>\n");
    std::vector<tagKtPipItem> items;
    ASSERT_TRUE(CKtPipFile::Read(CString(path), items));
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ(CString(L"A2"), items[0].device);  // the later one wins
    EXPECT_EQ(CString(L"F1"), items[0].format);
    EXPECT_EQ(CString(), items[1].device);
    EXPECT_EQ(5, items[1].x);  // repeated
    // This item gives only Y, so its own 9 stands beside the X, width, height and rate carried
    // over from the first.
    EXPECT_EQ(9, items[1].y);
    EXPECT_EQ(100, items[1].width);
    EXPECT_DOUBLE_EQ(30.0, items[1].frameRate);
    EXPECT_EQ(32767, items[2].x);
    // Y comes from the second item and the height of 50 from the first, passed on through the
    // second. The values that are present are limited instead: 99999999 to 32767 and -5 to 0.
    EXPECT_EQ(9, items[2].y);
    EXPECT_EQ(0, items[2].width);
    EXPECT_EQ(50, items[2].height);
    // A rate that is present but not a number reads as 0; it does not fall back on the 30 of the
    // item before.
    EXPECT_DOUBLE_EQ(0.0, items[2].frameRate);

    // First item without attributes reads 0; not XML reads nothing.
    Spit(path, "<PIP><item><device>D</device></item></PIP>");
    // The vector still holds the three earlier items, so a size of 1 shows that a read replaces
    // its contents, and the zeros show that nothing is carried over from the previous file.
    ASSERT_TRUE(CKtPipFile::Read(CString(path), items));
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(0, items[0].width);
    EXPECT_DOUBLE_EQ(0.0, items[0].frameRate);
    Spit(path, "<PIP><item>");
    EXPECT_FALSE(CKtPipFile::Read(CString(path), items));
    // A failed parse also empties the list, so the item read before is gone.
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(CKtPipFile::Read(CString(dir / "none.dat"), items));
}

// German writes a decimal comma, so number formatting or parsing that follows the locale would
// turn 29.97 into "29,970000" or stop reading at the point.
TEST(PipFile, NumbersIgnoreTheProcessLocale) {
    testsupport::TempDir dir;
    // Builds the locale in the temporary folder, so the test does not depend on what the system
    // has installed.
    if (testsupport::Run({"localedef", "-i", "de_DE", "-f", "UTF-8", dir / "de_DE.UTF-8"}) != 0) {
        GTEST_SKIP() << "localedef cannot build de_DE here";
    }
    setenv("LOCPATH", dir.path().c_str(), 1);
    // Copied into a string because a later setlocale call may overwrite the text its result points
    // to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(nullptr, std::setlocale(LC_ALL, "de_DE.UTF-8"));
    const std::string path = dir / "pipCap.dat";
    // The results are only stored here and checked after the locale is restored: a failing ASSERT
    // returns at once and would leave the whole process in the German locale.
    const bool written =
        CKtPipFile::Write(CString(path), {CKtPipFile::ItemFromCells({L"01", L"Cam", L"", L"", L"", L"", L"29.97", L""})});
    std::vector<tagKtPipItem> items;
    const bool read = CKtPipFile::Read(CString(path), items);
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");
    ASSERT_TRUE(written);
    ASSERT_TRUE(read);
    EXPECT_NE(std::string::npos, Slurp(path).find("Framerate=\"29.970000\""));
    ASSERT_EQ(1u, items.size());
    EXPECT_DOUBLE_EQ(29.97, items[0].frameRate);
}

TEST(PipFile, CellNumbers) {
    struct Case {
        const wchar_t* text;
        int value;
    };
    // Leading blanks and a single sign are accepted, then digits up to the first other character.
    // "--3" has no digit after its sign and gives 0; values too large stop at the limits of int.
    // The lowest one is written as a subtraction because 2147483648 does not fit an int literal.
    const Case ints[] = {{L" 12abc", 12}, {L"-5", -5}, {L"+7", 7}, {L"abc", 0}, {L"", 0},
                         {L"--3", 0}, {L"99999999999", 2147483647}, {L"-99999999999", -2147483647 - 1}};
    for (const Case& c : ints) EXPECT_EQ(c.value, CKtPipFile::ParseInt(c.text)) << CString(c.text).ToAnsi();
    struct Real {
        const wchar_t* text;
        double value;
    };
    // The same rules with a decimal point, except that a number too large gives 0 and not the
    // nearest limit: both "inf" and "1e999" must never reach the caller as infinity.
    const Real reals[] = {{L"29.97", 29.97}, {L" 30fps", 30.0}, {L"-1.5", -1.5}, {L".5", 0.5},
                          {L"x", 0.0},       {L"inf", 0.0},     {L"1e999", 0.0}, {L"+-2", 0.0}};
    for (const Real& r : reals) EXPECT_DOUBLE_EQ(r.value, CKtPipFile::ParseReal(r.text)) << CString(r.text).ToAnsi();
}
