// scripts/run-demo.sh as a newcomer runs it without a display: built already, in a home of
// its own, twice.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/TempHome.h"

namespace {

struct DemoRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class RunDemoTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        LoopbackServer probe;  // a port that is free now
        m_port = probe.Port();
    }

    // The script without a display, on the build that runs this test, with its folder in the
    // temporary home. The user's own settings folder is the home's ".config".
    DemoRun Run() const {
        const std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY PULSE_SERVER='unix:" +
            (Home() / "no-sound").string() + "' SENTINEX_DEMO_NO_BUILD=1 SENTINEX_BUILD_DIR='" +
            SENTINEX_BUILD_DIR "' SENTINEX_DEMO_DIR='" + DemoDir().string() +
            "' SENTINEX_DEMO_PORT=" + std::to_string(m_port) +
            " bash '" SENTINEX_SOURCE_DIR "/scripts/run-demo.sh' 2>demo-errors.txt";
        const CommandRun ran = RunCommand(command);
        return DemoRun{ran.exitCode, ran.out, ReadFile(Home() / "demo-errors.txt")};
    }

    std::filesystem::path DemoDir() const { return Home() / "demo-run"; }
    std::string DemoSettings() const {
        return ReadFile(DemoDir() / "config" / "Corvane.Net" / "registry.reg");
    }

    int m_port = 0;
};

TEST_F(RunDemoTest, KeepsItsOwnSettingsOnItsPortAndNamesTheVersionNotice) {
    const DemoRun first = Run();
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("An alert is pending: it is the demo's version notice, "
                             "\"Sentinex 1.1 is available\"."),
              std::string::npos)
        << first.out;
    const std::string settings = DemoSettings();
    const std::string banner =
        "\"Banner\"=\"http://127.0.0.1:" + std::to_string(m_port) + "/monitor/pages/banner.html\"";
    EXPECT_NE(settings.find(banner), std::string::npos) << settings;
    EXPECT_FALSE(std::filesystem::exists(ConfigHome() / "Corvane.Net"))
        << "the user's settings were touched";

    // Run again: the same port, so the settings it keeps still point at the demo feed.
    const DemoRun second = Run();
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_EQ(DemoSettings(), settings);
    EXPECT_FALSE(std::filesystem::exists(ConfigHome() / "Corvane.Net"));
}

TEST_F(RunDemoTest, ATakenPortIsNamedWithAWayOut) {
    LoopbackServer holder(m_port);
    const DemoRun run = Run();
    EXPECT_EQ(run.exitCode, 1);
    const std::string port = std::to_string(m_port);
    EXPECT_NE(run.err.find("Port " + port + " on 127.0.0.1 is taken"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("SENTINEX_DEMO_PORT=" + std::to_string(m_port + 1)), std::string::npos)
        << run.err;
}

}  // namespace
