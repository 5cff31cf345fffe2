// The hand-over file and the hand-over to the host on the in-memory backend:
// the file's exact bytes, its atomic replacement, and when the host is
// raised and when it is told.

#include <gtest/gtest.h>

#include "KtHandoverFile.h"
#include "TempDir.h"
#include "Windows.h"
#include "backend/MemoryBackend.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode, zeros included. A file that cannot be opened gives an empty
// string, which never equals the result of Encode, since even an empty text encodes to two bytes.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of the statement, so the content is on disk before
// the function returns. Parent folders are not created; they must exist already.
void Touch(const std::string& path, const std::string& content = "RIFF") {
    std::ofstream(path, std::ios::binary) << content;
}

TEST(HandoverFile, EncodesUtf16LittleEndianWithATerminatingZeroUnit) {
    // The expected bytes carry an explicit length because they contain zeros, which would
    // otherwise end the string early. "/a.avi" has six characters, so 12 bytes plus the two of the
    // terminator make 14. U+1F600 lies beyond 16 bits and becomes the units D83D and DE00, each
    // written low byte first.
    struct Case {
        const wchar_t* text;
        std::string bytes;
    } cases[] = {
        {L"", std::string("\0\0", 2)},
        {L"/a.avi", std::string("/\0a\0.\0a\0v\0i\0\0\0", 14)},
        {L"\u00e9\u4e2d", std::string("\xe9\x00\x2d\x4e\x00\x00", 6)},
        {L"\U0001F600", std::string("\x3d\xd8\x00\xde\x00\x00", 6)},  // a surrogate pair
    };
    for (const Case& c : cases) EXPECT_EQ(CKtHandoverFile::Encode(c.text), c.bytes) << "for " << CString(c.text).ToAnsi();
    // Ten characters take 20 bytes, so the terminating zero unit sits at offset 20 and the total
    // is 22.
    std::string ten = CKtHandoverFile::Encode(L"/tmp/x.avi");
    EXPECT_EQ(ten.size(), 22u);
    EXPECT_EQ(ten.substr(20), std::string("\0\0", 2));
}

TEST(HandoverFile, WriteCreatesTheFolderAndReplacesTheFileWholeLeavingNothingElse) {
    testsupport::TempDir dir;
    std::string path = dir / "tmp/ktcapout.dat";
    ASSERT_FALSE(fs::exists(dir / "tmp"));
    ASSERT_TRUE(CKtHandoverFile::Write(CString(path), L"/home/u/a rather long first recording.avi"));
    EXPECT_EQ(Bytes(path), CKtHandoverFile::Encode(L"/home/u/a rather long first recording.avi"));

    // The second text is deliberately shorter than the first: writing over the old bytes without
    // replacing the file would leave a tail that the comparison catches.
    ASSERT_TRUE(CKtHandoverFile::Write(CString(path), L"/b.avi"));
    EXPECT_EQ(Bytes(path), CKtHandoverFile::Encode(L"/b.avi")) << "the old, longer content is gone";
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir / "tmp")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1) << "no temporary file left behind";
}

TEST(HandoverFile, WriteFailuresLeaveTheOldFileAndSayWhy) {
    testsupport::TempDir dir;
    // The folder is a plain file: nothing can be created in it.
    Touch(dir / "tmp");
    // The message has to name the path concerned, hence the search for "tmp" rather than a mere
    // check that it is not empty.
    std::string error;
    EXPECT_FALSE(CKtHandoverFile::Write(CString(dir / "tmp/ktcapout.dat"), L"/a.avi", &error));
    EXPECT_NE(error.find("tmp"), std::string::npos) << error;

    // The target is a folder: the rename fails and the temporary goes.
    fs::create_directories(dir / "t2/ktcapout.dat/inside");
    EXPECT_FALSE(CKtHandoverFile::Write(CString(dir / "t2/ktcapout.dat"), L"/a.avi", &error));
    // The one entry expected is the ktcapout.dat folder itself; a second one would be a temporary
    // left by the failed rename.
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir / "t2")) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override { mem = &ktwin::UseMemoryBackend(); }
    // A host of 0 means the test added no window, so there is nothing to remove.
    void TearDown() override {
        if (host) mem->RemoveForeignWindow(host);
    }
    ktwin::MemoryBackend* mem = nullptr;
    ktwin::NativeId host = 0;
    testsupport::TempDir dir;
    std::string file() const { return dir / "tmp/ktcapout.dat"; }
};

TEST_F(HandOverTest, WithoutAHostNothingIsWritten) {
    // The recording exists, so the absent host is the only reason left for the result.
    std::string rec = dir / "rec.avi";
    Touch(rec);
    EXPECT_EQ(CKtHandoverFile::HandOver(CString(rec), CString(file())), CKtHandoverFile::Result::NoHost);
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(HandOverTest, TheHostIsRaisedAndToldOnlyWhenTheFileIsInPlace) {
    host = mem->AddForeignWindow(L"Tellara Studio", RECT{100, 100, 400, 300});
    std::string rec = dir / "rec.avi";

    // No recording yet, or it is gone: raised, not told, no file.
    for (const std::string& recording : {std::string(), rec}) {
        // The restore count belongs to the window and grows over the passes, so each pass compares
        // with its own starting value. The first pass has an empty path, the second a path whose
        // file has not been created yet.
        int restores = mem->ForeignRestores(host);
        EXPECT_EQ(CKtHandoverFile::HandOver(CString(recording), CString(file())), CKtHandoverFile::Result::HostRaised);
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_GT(mem->ForeignRestores(host), restores) << "the host comes back all the same";
    }
    EXPECT_TRUE(mem->ForeignMessages(host).empty());

    // The file cannot be written: raised, not told.
    Touch(rec);
    // A plain file named "blocked" stands where the folder should be, so the path below it cannot
    // be created.
    Touch(dir / "blocked");
    std::string error;
    EXPECT_EQ(CKtHandoverFile::HandOver(CString(rec), CString(dir / "blocked/ktcapout.dat"), &error),
              CKtHandoverFile::Result::WriteFailed);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(mem->ForeignMessages(host).empty());

    EXPECT_EQ(CKtHandoverFile::HandOver(CString(rec), CString(file())), CKtHandoverFile::Result::HandedOver);
    EXPECT_EQ(Bytes(file()), CKtHandoverFile::Encode(CString(rec)));
    auto got = mem->ForeignMessages(host);
    // The window is the same one throughout, so a single message also shows that the three
    // attempts before sent none.
    ASSERT_EQ(got.size(), 1u);
    // 0x8378 is WM_APP (0x8000) plus 888 (0x378).
    EXPECT_EQ(got[0].message, 0x8378u);
    EXPECT_EQ(got[0].wParam, 0u);
    EXPECT_EQ(got[0].lParam, 0);
}

}  // namespace
