// The clipboard functions on the in-memory backend: opening rules, who
// owns the data handles, both text formats and emptying.

#include "Windows.h"
#include "backend/MemoryBackend.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

HGLOBAL WideBlock(const std::wstring& s) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(wchar_t));
    std::wmemcpy(static_cast<wchar_t*>(GlobalLock(h)), s.c_str(), s.size() + 1);
    GlobalUnlock(h);
    return h;
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { mem = &ktwin::UseMemoryBackend(); }
    void TearDown() override {
        while (GetOpenClipboardWindow() || OpenClipboard(nullptr) == FALSE) CloseClipboard();
        CloseClipboard();
    }
    ktwin::MemoryBackend* mem = nullptr;
};

}  // namespace

TEST_F(ClipboardTest, SetDataPublishesAtCloseAndHandlesBelongToTheClipboard) {
    HGLOBAL mine = WideBlock(L"caf\u00e9");
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, mine), nullptr);  // not open

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(OpenClipboard(nullptr));  // the same opener again
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, mine), mine);
    EXPECT_EQ(SetClipboardData(0x0002 /* CF_BITMAP */, WideBlock(L"x")), nullptr);
    // Readable while still open, before it is published.
    HANDLE narrow = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(narrow);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(narrow)), "caf\xc3\xa9");
    GlobalUnlock(narrow);
    std::wstring published;
    EXPECT_FALSE(mem->GetClipboardText(&published) && published == L"caf\u00e9");
    ASSERT_TRUE(CloseClipboard());
    ASSERT_TRUE(mem->GetClipboardText(&published));
    EXPECT_EQ(published, L"caf\u00e9");
    // The clipboard freed what it owned: stale handles are refused, not read.
    EXPECT_EQ(GlobalSize(mine), 0u);
    EXPECT_EQ(GlobalLock(narrow), nullptr);
    EXPECT_EQ(GlobalFree(mine), mine);
    EXPECT_FALSE(CloseClipboard());  // not open any more
}

TEST_F(ClipboardTest, OneOpenerAtATimeAndEmptyingClearsTheText) {
    std::wstring other = L"from elsewhere";
    mem->SetClipboardText(&other);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(2));

    HWND a = reinterpret_cast<HWND>(0x10);  // opener identities only; never dereferenced
    HWND b = reinterpret_cast<HWND>(0x20);
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b));
    EXPECT_EQ(GetOpenClipboardWindow(), a);
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    ASSERT_TRUE(h);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), h);  // the same handle while open
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(h))), other);
    GlobalUnlock(h);
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(OpenClipboard(b));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    CloseClipboard();
}

TEST(GlobalMemoryTest, LocksCountAndFreedHandlesAreRefused) {
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_TRUE(h);
    EXPECT_EQ(GlobalSize(h), 16u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_TRUE(p);
    EXPECT_EQ(std::memcmp(p, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), 0);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(h));  // was not locked
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
}
