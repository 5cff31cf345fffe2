// The hand-over across processes under a private Xvfb: a stand-in host in a
// process of its own, unmapped behind us, is mapped again and receives
// WM_APP + 888 with the complete file already in place.

#include <gtest/gtest.h>

#include "KtHandoverFile.h"
#include "FileLines.h"
#include "Subprocess.h"
#include "TempDir.h"
#include "UiPump.h"
#include "Watchdog.h"
#include "Windows.h"
#include "XvfbServer.h"
#include "X11TestUtil.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using testsupport::PumpFor;
using testsupport::PumpUntil;

using testsupport::FileLines;

std::string Hex(const std::string& bytes) {
    std::string hex;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

TEST(HandoverX11, AHiddenHostInAnotherProcessIsShownAndReadsTheWholeFile) {
    testsupport::Watchdog watchdog(60, "hand-over x11 test");
    testsupport::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.ok());
    testsupport::TempDir dir;
    // The literal is split after \xA9 because the following "c" is a hex digit and would be read
    // as part of the escape.
    std::string log = dir / "host.log", file = dir / "tmp/ktcapout.dat", rec = dir / "r\xC3\xA9" "cording.avi";
    std::ofstream(rec) << "RIFF";

    pid_t host = testsupport::Spawn({KT_HOST_STANDIN, log, file, "--hidden"});
    ASSERT_GT(host, 0);
    HWND found = nullptr;
    // Both conditions are needed: the log line shows that the host process got as far as creating
    // its window, and the search shows that this process can find it.
    bool ok = PumpUntil([&] {
        return !FileLines(log).empty() && (found = FindWindowW(nullptr, L"Tellara Studio")) != nullptr;
    });
    // A failed ASSERT returns from the test at once, so the child process is ended first.
    if (!ok) testsupport::Terminate(host);
    ASSERT_TRUE(ok);

    x11test::Probe probe;
    Window hostWindow = None;
    for (Window w : probe.TopLevels())
        if (probe.Text(w, "_NET_WM_NAME") == "Tellara Studio") hostWindow = w;
    ASSERT_NE(hostWindow, None);
    EXPECT_FALSE(probe.Viewable(hostWindow));

    EXPECT_EQ(CKtHandoverFile::HandOver(CString(rec), CString(file)), CKtHandoverFile::Result::HandedOver);
    // The first line is the host's "ready", the second the message.
    EXPECT_TRUE(PumpUntil([&] { return FileLines(log).size() >= 2; }));
    EXPECT_TRUE(probe.Viewable(hostWindow)) << "the host is shown again";
    auto lines = FileLines(log);
    testsupport::Terminate(host);
    ASSERT_EQ(lines.size(), 2u);
    // 33656 is 0x8378, WM_APP + 888. The hex part is what the host read when the message arrived,
    // so a match proves that the file was complete by then.
    EXPECT_EQ(lines[1], "33656 0 0 " + Hex(CKtHandoverFile::Encode(CString(rec))));
}

}  // namespace
