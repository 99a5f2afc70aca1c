/*
 * Tests the autostart entry that SetStartupShortcut writes into and deletes from the autostart
 * folder under the config home. The entry is a desktop entry whose Exec line starts the running
 * executable with the given arguments, and whose Path line holds the working directory. The
 * fixture routes each warning into m_warnings, so the tests can see which failure produced it.
 * StartupEntryText is tested on its own for the quoting and escaping of Exec and Path.
 */
#include "platform/StartupShortcut.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

class StartupShortcutTest : public TempHomeTest {
protected:
    // The file name is fixed, so every call reads or writes this one entry.
    fs::path Entry() const { return ConfigHome() / "autostart" / "Sentinex.desktop"; }

    // Every call goes through here, so each warning raised during the test ends up in m_warnings.
    bool Set(bool on, const std::vector<std::string>& arguments = {}) {
        return SetStartupShortcut(on, arguments,
                                  [this](const std::string& text) { m_warnings.push_back(text); });
    }

    // The executable running these tests: the one an entry written now starts.
    static std::string RunningExecutable() { return fs::read_symlink("/proc/self/exe").string(); }

    std::vector<std::string> m_warnings;
};

// The entry starts the executable that runs, wherever it lies, in the working directory, and
// with the address it was given.
TEST_F(StartupShortcutTest, TurningOnWritesAnEntryForTheRunningProgramInTheWorkingDirectory) {
    EXPECT_FALSE(HasStartupShortcut());
    const fs::path work = Home() / "run here";
    fs::create_directories(work);
    fs::current_path(work);

    // The test expects the first argument, "/test", to be written without quotes, because it holds
    // no space or special character.
    ASSERT_TRUE(Set(true, {"/test", "http://127.0.0.1:8080/data.html"}));
    EXPECT_TRUE(HasStartupShortcut());
    EXPECT_EQ(StartupShortcutPath(), Entry().string());
    EXPECT_EQ(ReadFile(Entry()),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Sentinex\n"
              "Comment=Corvane.Net Dazeruva Vozizud\n"
              "Exec=" +
                  RunningExecutable() +
                  " /test http://127.0.0.1:8080/data.html\n"
                  "Path=" +
                  work.string() + "\n");
    EXPECT_TRUE(m_warnings.empty());
    // Only the entry is left behind, no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(Entry().parent_path()), {}), 1);

    // Turning the entry off and on again rewrites it. With no arguments, the Exec line ends right
    // after the executable path.
    ASSERT_TRUE(Set(false));
    ASSERT_TRUE(Set(true));
    EXPECT_NE(ReadFile(Entry()).find("\nExec=" + RunningExecutable() + "\n"), std::string::npos);
}

TEST_F(StartupShortcutTest, TurningOffDeletesTheEntry) {
    ASSERT_TRUE(Set(true));
    ASSERT_TRUE(Set(false));
    EXPECT_FALSE(fs::exists(Entry()));
    EXPECT_FALSE(HasStartupShortcut());
}

// Whether an entry exists is all that counts: the existing entry points elsewhere and the working
// directory differs, yet Set(true) keeps its text and its modification time.
TEST_F(StartupShortcutTest, AnUnchangedChoiceLeavesTheDiskAsItIs) {
    ASSERT_TRUE(Set(false));
    // Turning off when no entry exists does not even create the autostart folder.
    EXPECT_FALSE(fs::exists(Entry().parent_path()));

    fs::create_directories(Entry().parent_path());
    WriteFile(Entry(), "[Desktop Entry]\nExec=/somewhere/else\n");
    const auto written = fs::last_write_time(Entry());
    fs::current_path(Home() / ".config");
    ASSERT_TRUE(Set(true));
    EXPECT_EQ(ReadFile(Entry()), "[Desktop Entry]\nExec=/somewhere/else\n");
    EXPECT_EQ(fs::last_write_time(Entry()), written);
}

TEST_F(StartupShortcutTest, ConfigHomeDefaultsToTheHomeFolder) {
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(StartupShortcutPath(), (Home() / ".config/autostart/Sentinex.desktop").string());
    setenv("XDG_CONFIG_HOME", "relative/config", 1);  // not absolute: ignored
    EXPECT_EQ(StartupShortcutPath(), (Home() / ".config/autostart/Sentinex.desktop").string());
    setenv("XDG_CONFIG_HOME", (Home() / "elsewhere").c_str(), 1);
    ASSERT_TRUE(Set(true));
    EXPECT_TRUE(fs::exists(Home() / "elsewhere/autostart/Sentinex.desktop"));
}

TEST_F(StartupShortcutTest, WithoutAHomeBothOperationsFail) {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    // With neither variable set, there is no path, and both operations fail without raising a
    // warning.
    EXPECT_EQ(StartupShortcutPath(), "");
    EXPECT_FALSE(HasStartupShortcut());
    EXPECT_FALSE(Set(true));
    EXPECT_FALSE(Set(false));
    EXPECT_TRUE(m_warnings.empty());
}

TEST_F(StartupShortcutTest, AnAutostartFolderThatIsAFileMakesTheSaveFail) {
    WriteFile(ConfigHome() / "autostart", "not a folder");
    EXPECT_FALSE(Set(true));
    // A file in place of the autostart folder fails the save with exactly one warning.
    EXPECT_EQ(m_warnings, std::vector<std::string>{"Save failed!"});
    EXPECT_FALSE(HasStartupShortcut());
}

TEST_F(StartupShortcutTest, AVanishedWorkingDirectoryWritesNoEntry) {
    const fs::path gone = Home() / "gone";
    fs::create_directories(gone);
    fs::current_path(gone);
    fs::remove(gone);
    EXPECT_FALSE(Set(true));
    // Moves back to a directory that exists before the remaining checks run.
    fs::current_path(Home());
    EXPECT_EQ(m_warnings, std::vector<std::string>{"SetWorkingDirectory failed!"});
    EXPECT_FALSE(fs::exists(Entry()));
}

// Paths are written so that a desktop's launcher reads them back as they are.
TEST(StartupEntryText, QuotesAndEscapesWhatTheLauncherWouldReadOtherwise) {
    // The cases show two layers of escaping. In Exec, a percent sign is doubled, and an argument
    // with a space, a backslash or a dollar sign, or an empty argument, is quoted. Inside the
    // quotes, each backslash and each dollar sign is escaped again. So one backslash in
    // "/opt/a\b$" becomes four in Exec. Path gets only the outer layer: there the backslash is
    // doubled once, and the dollar and percent signs stay as they are.
    struct Case {
        std::vector<std::string> command;
        std::string exec, path;
    } cases[] = {
        {{"/opt/snx/Sentinex"}, "/opt/snx/Sentinex", "/opt/snx"},
        {{"/opt/my snx/Sentinex"}, "\"/opt/my snx/Sentinex\"", "/opt/my snx"},
        {{"/opt/100%/Sentinex"}, "/opt/100%%/Sentinex", "/opt/100%"},
        {{"/opt/a\\b$/Sentinex"}, "\"/opt/a\\\\\\\\b\\\\$/Sentinex\"", "/opt/a\\\\b$"},
        {{"/opt/snx/Sentinex", "/test", "http://h/a b?x=1&y=2"},
         "/opt/snx/Sentinex /test \"http://h/a b?x=1&y=2\"",
         "/opt/snx"},
        {{"/opt/snx/Sentinex", "/test", ""}, "/opt/snx/Sentinex /test \"\"", "/opt/snx"},
    };
    for (const Case& c : cases) {
        const std::string directory = fs::path(c.command[0]).parent_path().string();
        const std::string text = StartupEntryText(c.command, directory);
        EXPECT_NE(text.find("\nExec=" + c.exec + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\nPath=" + c.path + "\n"), std::string::npos) << text;
    }
}

}  // namespace
