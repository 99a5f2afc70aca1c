/*
 * Tests where InstallLayout finds the help and welcome pages, how the user data folder is chosen
 * from HOME and XDG_DATA_HOME, and how EnterDirectory creates and enters that folder. Each test
 * uses the TempHomeTest fixture and its Home(), WriteFile and ReadFile helpers, so created files
 * stay under one scratch folder. ScopedEnvironment puts back every variable it changes when it
 * leaves scope, so one case's environment cannot reach the next.
 */
#include "app/InstallLayout.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable (or removes it for nullopt) until the end of the scope.
class ScopedEnvironment {
public:
    // The old value is read before Set runs so the destructor can restore it. A variable that was
    // unset leaves m_previous empty, and the destructor then unsets it again.
    ScopedEnvironment(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* previous = std::getenv(name))
            m_previous = previous;
        Set(value);
    }
    ~ScopedEnvironment() { Set(m_previous); }
    // Copying is disabled so that only one object restores the variable, exactly once.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Set(const std::optional<std::string>& value) const {
        if (value)
            ::setenv(m_name, value->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* m_name;
    std::optional<std::string> m_previous;
};

class InstallLayoutTest : public TempHomeTest {
protected:
    // A prefix with its programs in bin/ and, when `withPages`, the folder of installed pages.
    fs::path MakePrefix(bool withPages) const {
        // The page folder is created relative to bin/, and its presence alone decides whether a
        // test's layout counts as installed.
        const fs::path prefix = Home() / "prefix";
        fs::create_directories(prefix / "bin");
        if (withPages)
            fs::create_directories(prefix / "bin" / InstallLayout::PageFolderFromPrograms());
        return prefix;
    }
};

TEST_F(InstallLayoutTest, AnInstalledProgramFindsItsPagesFromItsOwnFolder) {
    const fs::path prefix = MakePrefix(true);
    const InstallLayout layout = InstallLayout::ForExecutable(prefix / "bin" / "Sentinex");
    // Both sides are compared in lexically normal form, so the expected value matches however the
    // relative page folder is spelled.
    const fs::path pages =
        (prefix / "bin" / InstallLayout::PageFolderFromPrograms()).lexically_normal();
    EXPECT_TRUE(layout.IsInstalled());
    EXPECT_EQ(layout.HelpPage("Sentinex"), pages / "Sentinex.html");
    // When installed, the welcome page comes from the page folder and the directory argument plays
    // no part.
    EXPECT_EQ(layout.WelcomePage("/somewhere/else"), pages / "SnxWelcome.html");
    EXPECT_EQ(pages.filename(), "sentinex");
}

TEST_F(InstallLayoutTest, AProgramInItsBuildTreeKeepsThePagesBesideItAndInTheCurrentDirectory) {
    const fs::path prefix = MakePrefix(false);
    const InstallLayout layout = InstallLayout::ForExecutable(prefix / "bin" / "Sentinex");
    EXPECT_FALSE(layout.IsInstalled());
    // In the build tree the help page sits beside the executable, named after the argument, and
    // the welcome page goes in the directory that is passed.
    EXPECT_EQ(layout.HelpPage("Renamed"), prefix / "bin" / "Renamed.html");
    EXPECT_EQ(layout.WelcomePage("/work/dir"), fs::path("/work/dir/SnxWelcome.html"));

    // The tests run from the build tree, as the demo script does: nothing moves.
    EXPECT_FALSE(InstallLayout::Running().IsInstalled());
    std::string error;
    EXPECT_TRUE(EnterProgramWorkingDirectory(error));
    EXPECT_EQ(fs::current_path(), Home());
}

TEST_F(InstallLayoutTest, TheUserDataFolderFollowsTheBaseDirectoryRules) {
    // HOME is fixed so that the fallback paths in the cases below are known.
    const ScopedEnvironment home("HOME", "/home/ada");
    struct Case {
        std::optional<std::string> dataHome;
        const char* expected;
    };
    // An empty XDG_DATA_HOME and a relative one fall back to the same path as an unset one.
    const Case cases[] = {
        {"/data", "/data/sentinex"},
        {std::nullopt, "/home/ada/.local/share/sentinex"},
        {"", "/home/ada/.local/share/sentinex"},
        {"relative/data", "/home/ada/.local/share/sentinex"},  // not absolute: ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataHome.value_or("(unset)"));
        // This is scoped to the loop body, so each case starts from the HOME-only environment.
        const ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(UserDataDirectory(), fs::path(c.expected));
    }
}

TEST_F(InstallLayoutTest, EnteringTheFolderCreatesItPrivateToTheUser) {
    const fs::path folder = Home() / "data" / "sentinex";
    std::string error;
    ASSERT_TRUE(EnterDirectory(folder, error)) << error;
    EXPECT_EQ(fs::current_path(), folder);
    // Both the missing parent and the folder itself must come out with mode 0700.
    for (const fs::path& created : {Home() / "data", folder}) {
        struct stat info {};
        ASSERT_EQ(::stat(created.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << created;
    }

    // A second start finds the folder and what it holds.
    WriteFile(folder / "Sentinex.dat", "kept");
    // The test leaves the folder first, so the relative ReadFile can only succeed if
    // EnterDirectory really changes into it again.
    fs::current_path(Home());
    ASSERT_TRUE(EnterDirectory(folder, error)) << error;
    EXPECT_EQ(ReadFile("Sentinex.dat"), "kept");
}

TEST_F(InstallLayoutTest, AFolderThatCannotBeMadeLeavesTheCurrentDirectory) {
    // A regular file where a parent folder is needed makes the folder impossible to create. The
    // error must name that path, and the current directory must not change.
    WriteFile(Home() / "occupied", "a file, not a folder");
    std::string error;
    EXPECT_FALSE(EnterDirectory(Home() / "occupied" / "sentinex", error));
    EXPECT_NE(error.find("occupied"), std::string::npos) << error;
    EXPECT_EQ(fs::current_path(), Home());

    // An empty path also fails, with a non-empty message.
    EXPECT_FALSE(EnterDirectory({}, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
