// GOut() hands GLib calls an owner as their out-parameter: an error from an
// earlier call is freed, not passed in again (which GLib reports as a
// critical and ignores, keeping the old error), and a call that succeeds
// leaves the owner empty. GLib's warnings and criticals are fatal here.

#include "glib/GObjectPtr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GOutTest : public ::testing::Test {
protected:
    void SetUp() override { g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)); }
};

TEST_F(GOutTest, EachCallGetsAnEmptyErrorAndTheOwnerKeepsTheLatest) {
    GErrorPtr err;
    GMallocPtr<gchar> contents;
    gchar* raw = nullptr;

    EXPECT_FALSE(g_file_get_contents("/nonexistent/first", &raw, nullptr, GOut(err)));
    ASSERT_TRUE(err);
    EXPECT_NE(std::string(err->message).find("first"), std::string::npos) << err->message;

    // Reused for a second failure: the new error, not the first one.
    EXPECT_FALSE(g_file_get_contents("/nonexistent/second", &raw, nullptr, GOut(err)));
    ASSERT_TRUE(err);
    EXPECT_NE(std::string(err->message).find("second"), std::string::npos) << err->message;

    // A call that succeeds leaves no error behind.
    GVariantPtr parsed(g_variant_parse(G_VARIANT_TYPE_INT32, "42", nullptr, nullptr, GOut(err)));
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(err);
    EXPECT_EQ(42, g_variant_get_int32(parsed.get()));

    // Other owners fill the same way.
    EXPECT_TRUE(g_file_get_contents("/proc/self/stat", GOut(contents), nullptr, GOut(err)));
    EXPECT_TRUE(contents);
    EXPECT_FALSE(err);
}

}  // namespace
