/*
 * Runs the check program as a child process in a temporary home that is also its working
 * directory, against the demo feed or a hand-made loopback server, and checks its exit code,
 * printed tree, error stream and saved files. The fixture sets the same application name and
 * settings key as the program, so it can store keyword lists and a tree file beforehand and read
 * the settings afterwards. The exit codes tested are 0 for nothing new, 1 for alerts, 2 for failed
 * refreshes, 3 for settings that cannot be saved and 4 when another instance holds the folder. The
 * last test checks that the publishers' page agrees with what the program prints for its feed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/PersistentCheckList.h"
#include "demo/FeedServer.h"
#include "platform/ApplicationName.h"
#include "platform/InstanceLock.h"
#include "platform/Profile.h"
#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/TempHome.h"
#include "tree/ItemTree.h"
#include "tree/TreeFile.h"

namespace {

struct CheckRun {
    // Starts at -1 so that a run that never filled it cannot pass as a valid exit code.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs sentinex-check in a temporary home and working directory, against the demo feed or a
// hand-made server. The fixture shares the program's settings key, so that it can prepare the
// keyword lists the check reads.
// The blocks of the publishers' page that follow a marker comment, by marker: the files of its
// minimal feed ("feed file: <path>") and the tree that sentinex-check prints for it
// ("sentinex-check output").
std::map<std::string, std::string> MarkedBlocks(const std::string& page) {
    // Maps each marker line to the block that follows it. For "<!-- m -->", a newline, "```", a
    // newline, "A", a newline and "```", it gives m mapped to "A" followed by a newline.
    static const std::string kOpen = "<!-- ";
    static const std::string kClose = " -->\n```";
    std::map<std::string, std::string> blocks;
    for (size_t at = page.find(kOpen); at != std::string::npos; at = page.find(kOpen, at + 1)) {
        // A marker is a line of its own, right before the block's opening fence.
        const size_t close = page.find(kClose, at);
        // The first newline after the marker must be the one inside kClose, so a marker that spans
        // lines, or one not followed directly by a fence, is skipped.
        if (close == std::string::npos || page.find('\n', at) != close + kClose.find('\n'))
            continue;
        // The body starts after the fence line, which may carry a language word. If no newline
        // follows, npos + 1 wraps to 0, which is the test made below.
        const size_t body = page.find('\n', close + kClose.size()) + 1;
        // Searching from body - 1 lets an empty block, whose closing fence comes right after the
        // opening one, give an empty text.
        const size_t end = page.find("\n```", body - 1);
        if (body == 0 || end == std::string::npos)
            break;
        // The text keeps its final newline, so it can be compared with the program's whole output.
        blocks[page.substr(at + kOpen.size(), close - at - kOpen.size())] =
            page.substr(body, end + 1 - body);
    }
    return blocks;
}

// SetUp saves the application name and TearDown restores it, so later tests in the same process
// see the name they had.
class CheckCommandTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        m_previousName = ApplicationName();
        SetApplicationName("Sentinex");
        SetRegistryKey("Corvane.Net");
    }
    void TearDown() override {
        SetApplicationName(m_previousName);
        TempHomeTest::TearDown();
    }

    // No sound server answers the child, so an alert stays silent wherever the test runs.
    CheckRun Check(const std::string& redirectorUrl) const {
        // Errors go to a file in the working directory, which is the home, and are read back from
        // there after the run.
        const std::string command = "PULSE_SERVER='unix:" + (Home() / "no-sound").string() +
                                    "' '" SENTINEX_CHECK_PROGRAM "' /test '" + redirectorUrl +
                                    "' 2>check-errors.txt";
        const CommandRun ran = RunCommand(command);
        return CheckRun{ran.exitCode, ran.out, ReadFile(Home() / "check-errors.txt")};
    }

    static void StoreKeywords(const char* section, const std::string& keyword) {
        PersistentCheckList list;
        list.m_strSection = section;
        // AddString gives the new entry's index; checking that entry makes the keyword active
        // before the list is written to the settings.
        list.SetCheck(list.AddString(keyword), PersistentCheckList::Checked);
        list.PersistItems(true);
    }

    // A tree file in which the user has read the demo feed's version notice.
    void StoreReadVersionNotice() const {
        // The line is saved under the tree file's name in the working directory, so the check
        // starts with the version notice already read.
        const std::string line = CItemTree::FormatItemLine(
            {"Sentinex 1.1 is available", m_feed.Url("/monitor/pages/version.html"), 0, 0});
        std::string error;
        ASSERT_TRUE(treefile::SaveLines("Sentinex.dat", {line}, error)) << error;
    }

    std::string StoredSettings() const {
        return ReadFile(ConfigHome() / "Corvane.Net" / "registry.reg");
    }

    // Each test gets its own server over the demo feed folder.
    FeedServer m_feed{DemoFeedFolder()};

private:
    std::string m_previousName;
};

}  // namespace

TEST_F(CheckCommandTest, FirstRunBuildsTheTreeAndAlertsTheVersionNotice) {
    const CheckRun run = Check(m_feed.RedirectorUrl());
    // Exit code 1 means the run found something to alert.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err, "");
    for (const char* line :
         {"Advisories [unread]\n", "  Linux [unread]\n",
          "    SNX-2026-0409 Quillmail transfer agent 2.x: heap overflow in the address parser "
          "[unread]\n",
          "Vendor Bulletins [unread]\n", "  Harborview Software [unread]\n",
          "    HVS-26-12 December security rollup [unread]\n", "Security Basics [unread]\n",
          "Sentinex 1.1 is available [alert]\nSaved [read]\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    // rfind with position 0 only matches at the start, so the tree must begin with this folder.
    EXPECT_EQ(run.out.rfind("Advisories [unread]\n", 0), 0u);

    EXPECT_FALSE(ReadFile("Sentinex.dat").empty());
    const std::string settings = StoredSettings();
    // The first run also saves the folder and banner address taken from the feed into the
    // settings.
    EXPECT_NE(settings.find("\"AlertFolder\"=\"Advisories\""), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"Banner\"=\"" + m_feed.Url("/monitor/pages/banner.html")),
              std::string::npos);
}

TEST_F(CheckCommandTest, NothingNewToAlertExitsWithZero) {
    StoreReadVersionNotice();
    const CheckRun run = Check(m_feed.RedirectorUrl());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // With the notice read and no keyword lists, nothing alerts, and the notice is printed as
    // read.
    EXPECT_NE(run.out.find("Sentinex 1.1 is available [read]\n"), std::string::npos) << run.out;
}

TEST_F(CheckCommandTest, KeywordsMarkAlertsAndRemoveExcludedAdvisories) {
    StoreReadVersionNotice();
    // The keywords are stored in spellings whose letter case differs from the feed's text, so the
    // checks below show that matching ignores case.
    StoreKeywords("AlertList", "QuillMail");
    StoreKeywords("ExcludeList", "kittiwake");
    const CheckRun run = Check(m_feed.RedirectorUrl());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    for (const char* line :
         {"Advisories [alert]\n", "  Linux [alert]\n", "STARTTLS command injection [alert]\n",
          "  Windows [unread]\n", "Sentinex 1.1 is available [read]\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    // The excluded advisory is gone from the printed tree altogether, not just left unmarked.
    EXPECT_EQ(run.out.find("Kittiwake"), std::string::npos);
}

TEST_F(CheckCommandTest, FailedRefreshesExitWithTwoAndTheirMessages) {
    LoopbackServer server;
    server.Add("/no-marker.html", {"<html><body>Moved.</body></html>"});
    // The contents list this page names has a LoadURL on port 1 of the loopback address.
    server.Add("/bad-list.html", {"ContentsPage=" + server.Url("/bad-list.xml") + "<"});
    server.Add("/bad-list.xml", {"<?xml?><Contents><RootFolder><Name>Lists</Name>"
                                 "<SubLevels>1</SubLevels><LoadURL>http://127.0.0.1:1/</LoadURL>"
                                 "<ItemName>N</ItemName><ItemURL>U</ItemURL><Default>d</Default>"
                                 "</RootFolder></Contents>"});
    // The server is destroyed when the block ends, so its port is expected to have no listener
    // when the check connects.
    int closedPort = 0;
    {
        LoopbackServer closed;
        closedPort = closed.Port();
    }
    server.Add("/local.html", {"<p>ContentsPage=file:///etc/passwd</p>"});
    const struct {
        std::string url;
        std::string err;  // what the error stream begins with
    } cases[] = {
        // A page that cannot be downloaded shows no box in the window, but the check says why.
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/monitor/data.html", "Sentinex: "},
        {server.Url("/local.html"),
         "Sentinex: The server named an address that is not an http or https address: "
         "\"file:///etc/passwd\"\n"},
        {server.Url("/no-marker.html"),
         "Error: Contents Redirector Page is not correctly formatted.\n"},
        {server.Url("/bad-list.html"), "Sentinex: "},
    };
    // Every failed refresh must end with exit code 2, and its error stream must begin with the
    // expected text.
    for (const auto& c : cases) {
        const CheckRun run = Check(c.url);
        EXPECT_EQ(run.exitCode, 2) << c.url;
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << c.url;
    }
}

TEST_F(CheckCommandTest, SettingsThatCannotBeSavedExitWithThree) {
    StoreReadVersionNotice();  // nothing to alert: only the settings decide
    // The settings folder exists, but the temporary file of every write cannot be made.
    std::filesystem::create_directories(ConfigHome() / "Corvane.Net" / "registry.reg.tmp");
    const CheckRun run = Check(m_feed.RedirectorUrl());
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.err, "Sentinex: The settings could not be saved to " +
                           (ConfigHome() / "Corvane.Net" / "registry.reg").string() +
                           " (Is a directory). The settings saved before are kept.\n");
    // Even though the save fails, the tree is still printed.
    EXPECT_NE(run.out.find("Sentinex 1.1 is available [read]\n"), std::string::npos) << run.out;
}

TEST_F(CheckCommandTest, DamagedSettingsAreReportedAndTheRestKept) {
    StoreKeywords("AlertList", "QuillMail");
    const std::string hive = ConfigHome() / "Corvane.Net" / "registry.reg";
    // Appends a setting whose value cannot be read, after the valid keyword list.
    WriteFile(hive, ReadFile(hive) + "\"Item1\"=hex(1):zz\n");
    const CheckRun run = Check(m_feed.RedirectorUrl());
    // The damaged line is reported, yet the keywords stored before it still mark the alert and
    // give exit code 1.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(
        run.err.rfind(
            "Sentinex: The settings file " + hive + " had lines that could not be read (line ", 0),
        0u)
        << run.err;
    EXPECT_NE(run.out.find("STARTTLS command injection [alert]\n"), std::string::npos) << run.out;
}

TEST_F(CheckCommandTest, WhileSentinexRunsInTheFolderTheCheckTouchesNothing) {
    StoreReadVersionNotice();
    const std::string tree = ReadFile("Sentinex.dat");
    // The test process holds the program's instance lock on the working directory, as a running
    // program would.
    const InstanceLock running(".", "Sentinex");
    ASSERT_EQ(running.GetState(), InstanceLock::State::Acquired);

    const CheckRun run = Check(m_feed.RedirectorUrl());
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.err, "sentinex-check: Sentinex (process " + std::to_string(::getpid()) +
                           ") is running in " + Home().string() +
                           "; nothing was checked or changed.\n");
    EXPECT_EQ(run.out, "");
    // The refused check leaves the tree file byte for byte as it was and creates no settings file.
    EXPECT_EQ(ReadFile("Sentinex.dat"), tree);
    EXPECT_FALSE(std::filesystem::exists(ConfigHome() / "Corvane.Net" / "registry.reg"));
}

TEST_F(CheckCommandTest, ATreeFileThatCannotBeReadIsSetAsideAndNamedOnTheErrorStream) {
    // Writes a tree file that ends before its last line, which the check cannot read.
    WriteFile("Sentinex.dat", std::string("\x07\x00", 2) + "half a tree");
    const CheckRun run = Check(m_feed.RedirectorUrl());
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string start = "Sentinex: The saved tree " + (Home() / "Sentinex.dat").string() +
                              " cannot be read (it ends before its last line). It has been kept "
                              "as " +
                              (Home() / "Sentinex.dat.broken-").string();
    EXPECT_EQ(run.err.substr(0, start.size()), start);
    int aside = 0;
    // Exactly one set-aside file must exist, with the original bytes, and the error stream must
    // name it in full.
    for (const auto& entry : std::filesystem::directory_iterator(Home())) {
        if (entry.path().filename().string().rfind("Sentinex.dat.broken-", 0) != 0)
            continue;
        ++aside;
        EXPECT_EQ(ReadFile(entry.path()), std::string("\x07\x00", 2) + "half a tree");
        EXPECT_NE(run.err.find(entry.path().string() + ", and the tree starts empty.\n"),
                  std::string::npos);
    }
    EXPECT_EQ(aside, 1);
    // Since the tree starts empty, the version notice is unread again and alerts.
    EXPECT_NE(run.out.find("Sentinex 1.1 is available [alert]\n"), std::string::npos);
}

// The page for publishers shows a minimal feed and the tree it gives: both hold.
TEST_F(CheckCommandTest, TheMinimalFeedForPublishersGivesTheTreeItsPageShows) {
    // Writes each feed-file block of the publishers' page into a folder, then runs the check on it
    // and expects exactly the output block.
    const std::map<std::string, std::string> blocks =
        MarkedBlocks(ReadFile(SENTINEX_FEED_FORMAT_PAGE));
    const std::string kFilePrefix = "feed file: ";
    const std::filesystem::path folder = Home() / "feed";
    int files = 0;
    for (const auto& [marker, text] : blocks) {
        if (marker.compare(0, kFilePrefix.size(), kFilePrefix) != 0)
            continue;
        std::string served = text;
        const std::string host = "https://feed.example.com";
        // The page's example host is replaced by the server's placeholder, so the server answers
        // with its own address.
        for (size_t at = served.find(host); at != std::string::npos; at = served.find(host, at))
            served.replace(at, host.size(), FeedServer::kBasePlaceholder);
        const std::filesystem::path file = folder / marker.substr(kFilePrefix.size());
        std::filesystem::create_directories(file.parent_path());
        WriteFile(file, served);
        ++files;
    }
    // The page must show five feed files and exactly one output block.
    EXPECT_EQ(files, 5);
    ASSERT_EQ(blocks.count("sentinex-check output"), 1u);

    const FeedServer feed(folder);
    const CheckRun run = Check(feed.RedirectorUrl());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, blocks.at("sentinex-check output"));
}
