// OpenLink with fake desktop programs on PATH: xdg-open gets the target as
// its one argument (never through a shell); when it fails, the browser of
// the text/html desktop entry is started from its Exec line with the
// target as an argument of its own.

#include "ComboTestHost.h"

#include "KtLinkButton.h"
#include "OpenLink.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

using combotest::Host;
using ktopenlink::ExecArguments;

namespace {

// A target no shell may interpret: spaces, quotes, and a command substitution
// that would leave a file behind.
std::string HostileTarget(const std::string& dir) {
    // The $(...) and the backtick form create different files, so the two can be checked apart.
    // The space, the & and the ; would also split the target if a shell read it.
    return "https://example.org/a b?x=1&y=2;'q'\"$(touch " + dir + "/pwned)`touch " + dir + "/pwned2`";
}

// Gives each test its own folder and an environment that points into it. The environment belongs
// to the whole process, so it is put back afterwards, or later tests would look for programs in a
// deleted folder.
class CombosOpenLink : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS", "FAKE_RECORD"}) {
            const char* v = std::getenv(name);
            // An unset variable is kept as nullopt, not as an empty string, so TearDown can unset
            // it again. An empty PATH is not the same as none.
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        bin = dir / "bin";
        mkdir(bin.c_str(), 0755);
        data = dir / "data";
        mkdir(data.c_str(), 0755);
        mkdir((data + "/applications").c_str(), 0755);
        // bin comes first so that the fakes win over installed programs of the same name. The
        // system folders stay because the fake scripts call mv.
        setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        // Names a folder that is not created, so desktop entries installed on the machine cannot
        // be picked up.
        setenv("XDG_DATA_DIRS", (dir / "nothing").c_str(), 1);
    }
    void TearDown() override {
        for (auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    // A program in bin/ (or `path`) that records its arguments, one per
    // line-free NUL-terminated field, into `record`, then exits with `status`.
    void FakeRecorder(const std::string& path, const std::string& record, int status) {
        // The shell's printf repeats its format for each argument, which gives one NUL-terminated
        // field per argument. The fields go to a .tmp file that mv then renames within the folder,
        // so Recorded can't see a half-written record. The exit status comes last, after the
        // record is in place.
        Script(path, "printf '%s\\0' \"$@\" > '" + record + ".tmp'\nmv '" + record + ".tmp' '" + record + "'\nexit " +
                         std::to_string(status) + "\n");
    }
    static void Script(const std::string& path, const std::string& body) {
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before it becomes executable and is run.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), 0755);
    }
    // xdg-mime answering "query default text/html" with `desktopId`.
    void FakeXdgMime(const std::string& desktopId) {
        // Any other query exits with 1. An empty desktopId gives success with no output, the
        // answer of a system where no browser is registered.
        Script(bin + "/xdg-mime",
               "[ \"$1 $2 $3\" = \"query default text/html\" ] || exit 1\n" +
                   (desktopId.empty() ? std::string("exit 0\n") : "echo '" + desktopId + "'\n"));
    }
    // The NUL-separated arguments a fake recorded, waiting up to 5 s for them.
    static std::vector<std::string> Recorded(const std::string& record) {
        // A program that was started may still be running when OpenLink returns, so its record is
        // polled for. After the time limit the file cannot be opened and the result is an empty
        // list, which fails the comparison instead of hanging the test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (access(record.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A field ends at its NUL, so the last one adds no empty extra entry. A program started
        // without arguments still records one empty field, because printf applies its format once.
        std::ifstream in(record, std::ios::binary);
        std::vector<std::string> args;
        std::string arg;
        while (std::getline(in, arg, '\0')) args.push_back(arg);
        return args;
    }
    bool Exists(const std::string& path) const { return access(path.c_str(), F_OK) == 0; }

    testsupport::TempDir dir;
    std::string bin, data;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    testsupport::Watchdog dog{30, "OpenLink test"};
};

TEST_F(CombosOpenLink, ExecLinesSplitIntoArgumentsCutAtThePlaceholder) {
    struct Case {
        const char* exec;
        std::vector<std::string> args;
    };
    // The first %u, %U, %f or %F ends the list, and the argument holding it goes too: --url=%u
    // leaves nothing behind, and --trailing is dropped. %i and %c vanish without leaving an empty
    // argument. %% is a literal percent sign, so %%u is plain text and does not cut. Unquoted
    // spaces split, while quoted ones stay.
    const Case cases[] = {
        {"firefox %u", {"firefox"}},
        {"/opt/web browser/run \"%U\"", {"/opt/web", "browser/run"}},
        {"\"/opt/web browser/run\" --new-window %f --trailing", {"/opt/web browser/run", "--new-window"}},
        {"browser --url=%u", {"browser"}},
        {"browser %i --class %c -- %F", {"browser", "--class", "--"}},
        {"browser \"a \\\"quoted\\\" \\$word\" 100%%", {"browser", "a \"quoted\" $word", "100%"}},
        {"browser %%u plain", {"browser", "%u", "plain"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        EXPECT_EQ(ExecArguments(c.exec), c.args);
    }
}

TEST_F(CombosOpenLink, TheDesktopOpenerGetsTheTargetAsItsOneArgument) {
    const std::string record = dir / "xdg-open.args";
    FakeRecorder(bin + "/xdg-open", record, 0);
    const std::string target = HostileTarget(dir.path());
    const intptr_t result = OpenLink(CString(target.c_str()), SW_SHOWNORMAL);
    // As with ShellExecute, a value above 32 means success.
    EXPECT_GT(result, 32);
    // One list element also proves that the target was not split at its space.
    EXPECT_EQ(Recorded(record), std::vector<std::string>{target});
    EXPECT_FALSE(Exists(dir / "pwned"));
    EXPECT_FALSE(Exists(dir / "pwned2"));
}

TEST_F(CombosOpenLink, WhenTheOpenerFailsTheRegisteredBrowserGetsTheTarget) {
    struct Case {
        const char* name;
        bool openerPresent;
        const char* desktopId;
        const char* desktopPath;  // under applications/
    };
    // In the last case the dash in the desktop id stands for a folder: vendor-web.desktop is found
    // as vendor/web.desktop.
    const Case cases[] = {
        {"opener fails", true, "fakebrowser.desktop", "fakebrowser.desktop"},
        {"no opener", false, "fakebrowser.desktop", "fakebrowser.desktop"},
        {"vendor folder", true, "vendor-web.desktop", "vendor/web.desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so a record left by the case before cannot satisfy
        // this one.
        testsupport::TempDir run;
        const std::string opened = run / "xdg-open.args";
        const std::string browsed = run / "browser.args";
        unlink((bin + "/xdg-open").c_str());
        // The nonzero status 3 is what counts as failure and sends OpenLink on to the browser.
        if (c.openerPresent) FakeRecorder(bin + "/xdg-open", opened, 3);
        FakeXdgMime(c.desktopId);
        FakeRecorder(run / "browser", browsed, 0);
        const std::string entry = data + "/applications/" + c.desktopPath;
        mkdir((data + "/applications/vendor").c_str(), 0755);
        // The action group comes first with an Exec line of its own, so a reader that takes the
        // first Exec it meets would start "wrong". The one under [Desktop Entry] counts.
        std::ofstream(entry) << "[Desktop Action new]\nExec=wrong %u\n\n[Desktop Entry]\nName=Fake\n"
                             << "Exec=\"" << (run / "browser") << "\" --new-window \"%u\" --after\nType=Application\n";
        const std::string target = HostileTarget(run.path());
        const intptr_t result = OpenLink(CString(target.c_str()), SW_SHOWNORMAL);
        EXPECT_GT(result, 31);
        if (c.openerPresent) {
            EXPECT_EQ(Recorded(opened), std::vector<std::string>{target});
        }
        // The target takes the place of the quoted %u, and --after, which follows it, is not
        // passed on.
        EXPECT_EQ(Recorded(browsed), (std::vector<std::string>{"--new-window", target}));
        EXPECT_FALSE(Exists(run / "pwned"));
        unlink(entry.c_str());
    }
}

TEST_F(CombosOpenLink, WithoutARegisteredBrowserTheOpenersFailureIsReturned) {
    const std::string record = dir / "xdg-open.args";
    FakeRecorder(bin + "/xdg-open", record, 4);
    // First xdg-mime names no entry at all, then one whose file does not exist. Both end in the
    // same result as a missing association.
    FakeXdgMime("");
    EXPECT_EQ(OpenLink(L"https://example.org/", SW_SHOWNORMAL), OPENLINK_NOASSOC);
    FakeXdgMime("missing.desktop");
    EXPECT_EQ(OpenLink(L"https://example.org/", SW_SHOWNORMAL), OPENLINK_NOASSOC);
    unlink((bin + "/xdg-open").c_str());
    unlink((bin + "/xdg-mime").c_str());
    // With the system folders gone from PATH and both fakes removed, neither program can be found,
    // which is reported differently from an opener that ran and failed.
    setenv("PATH", bin.c_str(), 1);
    EXPECT_EQ(OpenLink(L"https://example.org/", SW_SHOWNORMAL), OPENLINK_NOTFOUND) << "no desktop programs at all";
}

TEST_F(CombosOpenLink, ALinkButtonOpensItsTargetAndPostsNoCommand) {
    const std::string record = dir / "xdg-open.args";
    FakeRecorder(bin + "/xdg-open", record, 0);
    Host host;
    auto* link = host.Add<CKtLinkButton>(12, CTRLKIND_LINKBUTTON, 10, 10, 100, 20);
    link->SetText(L"Site", FALSE);
    link->SetLink(L"https://example.org/page");
    host.Click(20, 20);
    EXPECT_EQ(Recorded(record), std::vector<std::string>{"https://example.org/page"});
    // The button handles the click itself, so its parent must not get a WM_COMMAND that it might
    // act on a second time.
    EXPECT_TRUE(Host::Only(host.Take(), WM_COMMAND).empty());
}

}  // namespace
