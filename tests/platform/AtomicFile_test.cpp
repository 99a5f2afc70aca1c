/*
 * Exercises atomicfile::Replace, which writes new bytes through a temporary file beside the
 * resolved target and returns zero or an errno value. It also exercises atomicfile::SetAside,
 * which renames a file away under a stamped name. Each test works in a fresh folder that SetUp
 * makes the current directory, so relative names land there, and Entries checks that no stray
 * files remain. Child processes are killed mid-write or write alongside the parent to show that
 * readers see one whole version. The settings store is checked to write through the same path.
 */
#include "platform/AtomicFile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/RegistryStore.h"
#include "support/ChildProcess.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
    // type bits, so the result compares with values like 0600.
    return st.st_mode & 07777;
}

// The names in the folder: after any replace, only the target may be there.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so comparisons do not depend on the order in which the directory lists its entries.
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicFileTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        m_folder = Home() / "files";
        fs::create_directory(m_folder);
        // From here on, relative paths in the tests resolve inside this folder.
        fs::current_path(m_folder);
    }
    fs::path m_folder;
};

TEST_F(AtomicFileTest, ReplacesTheBytesAndKeepsTheReplacedFilesPermissions) {
    const fs::path file = m_folder / "tree.dat";
    // The third argument gives the mode of a new file; the later Replace without it must keep the
    // 0640 set in between.
    ASSERT_EQ(atomicfile::Replace(file, "first", 0600), 0);
    EXPECT_EQ(ModeOf(file), 0600u);
    fs::permissions(file, fs::perms(0640));
    // The embedded zero byte shows that the bytes are written by length, not up to a terminator.
    ASSERT_EQ(atomicfile::Replace(file, std::string("sec\0nd", 6)), 0);
    EXPECT_EQ(ReadFile(file), std::string("sec\0nd", 6));
    EXPECT_EQ(ModeOf(file), 0640u);
    EXPECT_EQ(Entries(m_folder), std::vector<std::string>{"tree.dat"});
}

// A write that the file system refuses (here: beyond the file size limit, which holds for root
// too) leaves the old file as it was and no temporary file beside it.
TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const fs::path file = m_folder / "tree.dat";
    ASSERT_EQ(atomicfile::Replace(file, "kept"), 0);

    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the process.
    // Limit and handler are restored before any expectation, so a failure cannot leave them in
    // place.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Sixteen bytes hold the old four-byte file but not the 4096-byte replacement.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int failure = atomicfile::Replace(file, std::string(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(failure, EFBIG);
    EXPECT_EQ(ReadFile(file), "kept");
    EXPECT_EQ(Entries(m_folder), std::vector<std::string>{"tree.dat"});
}

// Writing through a link puts the bytes into the file at the end of the links and leaves every
// link as it was: managed dot-files stay managed.
TEST_F(AtomicFileTest, WritesThroughSymbolicLinksToTheirTarget) {
    fs::create_directories("dots/deeper");
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;  // link -> what it names
        const char* target;
        bool targetExists;
    };
    const Case cases[] = {
        {"absolute link", {{"a.dat", "*dots/a-real"}}, "dots/a-real", true},
        {"relative link", {{"b.dat", "dots/b-real"}}, "dots/b-real", true},
        {"link in a folder", {{"dots/c.dat", "deeper/c-real"}}, "dots/deeper/c-real", true},
        {"chain of links",
         {{"d.dat", "dots/d-1"}, {"dots/d-1", "deeper/d-2"}},
         "dots/deeper/d-2",
         true},
        {"dangling link", {{"e.dat", "dots/e-new"}}, "dots/e-new", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.targetExists)
            WriteFile(c.target, "old");
        // A name starting with '*' becomes an absolute link under the test folder. Other names are
        // relative and resolve from the link's own folder, so dots/c.dat naming deeper/c-real
        // reaches dots/deeper/c-real.
        for (const auto& [link, named] : c.links)
            fs::create_symlink(named[0] == '*' ? (m_folder / (named + 1)).string() : named, link);
        const std::string path = c.links.front().first;

        ASSERT_EQ(atomicfile::Replace(path, "new bytes"), 0);
        EXPECT_EQ(ReadFile(c.target), "new bytes");
        for (const auto& [link, named] : c.links)
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << link;
        // The temporary file is named after the resolved target, so none may be left beside it.
        EXPECT_FALSE(fs::exists(std::string(c.target) + ".tmp"));
    }
}

TEST_F(AtomicFileTest, ALoopOfLinksFailsAndChangesNothing) {
    fs::create_symlink("loop-b", "loop-a");
    fs::create_symlink("loop-a", "loop-b");
    // Two links naming each other give ELOOP, and neither is replaced.
    EXPECT_EQ(atomicfile::Replace("loop-a", "bytes"), ELOOP);
    EXPECT_EQ(Entries(m_folder), (std::vector<std::string>{"loop-a", "loop-b"}));
}

// The settings store replaces its file through the same writer.
TEST_F(AtomicFileTest, TheSettingsFileStaysALinkToItsTarget) {
    const fs::path hive = registry::HivePath();
    fs::create_directories(hive.parent_path());
    fs::create_directories("dots");
    // The settings file path becomes a link into dots, so the store's write must follow it.
    fs::create_symlink(m_folder / "dots/registry.reg", hive);
    ASSERT_TRUE(registry::UpdateHive([](registry::RegistryHive& h) {
        h.Create({"Software", "Test"}).SetValue("Value", registry::DwordValue(7));
    }));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(hive)));
    // The value 7 lands in the target as a dword entry, while the hive path itself stays a link.
    EXPECT_NE(ReadFile("dots/registry.reg").find("\"Value\"=dword:00000007"), std::string::npos);
    EXPECT_EQ(Entries(m_folder / "dots"), std::vector<std::string>{"registry.reg"});
}

// Writers killed at any point of their writes leave the last complete file and one temporary
// file at most, which the next write takes over; they never leave one file per kill.
TEST_F(AtomicFileTest, KilledWritersLeaveTheLastWholeFileAndOneTemporaryFileAtMost) {
    // Two sizes, 2 MiB of 'a' and 1.5 MiB of 'b', so any mix of the two differs from both whole
    // versions.
    const std::vector<std::string> versions = {std::string(2 << 20, 'a'),
                                               std::string(3 << 19, 'b')};
    const std::set<std::string> whole(versions.begin(), versions.end());
    for (int kill = 0; kill < 40; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t writer = StartChild([&] {
            ::close(ready[0]);
            for (size_t i = 0;; ++i) {
                // Says that it starts a write; the parent kills it somewhere in one.
                if (::write(ready[1], "w", 1) != 1)
                    return false;
                atomicfile::Replace("tree.dat", versions[i % versions.size()]);
            }
        });
        ::close(ready[1]);
        char byte;
        // The parent reads kill % 3 + 1 bytes, one per announced write, so kills fall at or after
        // the start of the first, second or third write in turn.
        for (int writes = 0; writes <= kill % 3; ++writes)
            ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::kill(writer, SIGKILL);
        WaitForChild(writer);
        ::close(ready[0]);
        // A kill before the first write completes leaves no target yet, so the check applies only
        // once one exists.
        if (fs::exists("tree.dat")) {
            EXPECT_EQ(whole.count(ReadFile("tree.dat")), 1u) << "torn after kill " << kill;
        }
    }
    std::vector<std::string> left = Entries(m_folder);
    // One leftover temporary file is allowed; anything else besides the target would mean files
    // left per kill.
    left.erase(std::remove(left.begin(), left.end(), "tree.dat.tmp"), left.end());
    EXPECT_EQ(left, std::vector<std::string>{"tree.dat"});

    // The next write takes over the leftover temporary file and leaves none.
    ASSERT_EQ(atomicfile::Replace("tree.dat", "after"), 0);
    EXPECT_EQ(ReadFile("tree.dat"), "after");
    EXPECT_FALSE(fs::exists("tree.dat.tmp"));
}

// Two processes writing the same file at once take turns on its one temporary file.
TEST_F(AtomicFileTest, WritersOfOneFileNeverMixTheirBytes) {
    // The sizes, 256 KiB and 128 KiB, make a file mixed from both writers differ from each.
    const std::string mine(1 << 18, 'm'), theirs(1 << 17, 't');
    const pid_t other = StartChild([&] {
        for (int i = 0; i < 60; ++i)
            if (atomicfile::Replace("shared.dat", theirs) != 0)
                return false;
        return true;
    });
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(atomicfile::Replace("shared.dat", mine), 0);
        const std::string now = ReadFile("shared.dat");
        // Every read must be one writer's whole content.
        EXPECT_TRUE(now == mine || now == theirs) << now.size();
    }
    // The child's function returns true only if all 60 writes succeeded, and the test expects
    // status zero from it.
    EXPECT_EQ(WaitForChild(other), 0);
    EXPECT_FALSE(fs::exists("shared.dat.tmp"));
}

TEST_F(AtomicFileTest, SetAsideRenamesTheFileWithADateAndNeverOverwritesAnEarlierOne) {
    fs::create_directories("dots");
    WriteFile("dots/real.dat", "first");
    fs::create_symlink("dots/real.dat", "link.dat");
    const std::string first = atomicfile::SetAside("link.dat");
    // The aside name follows the link to its target and appends ".broken-" and a stamp. Only the
    // length of the sample is compared, so any stamp of that width passes.
    ASSERT_EQ(first.rfind("dots/real.dat.broken-", 0), 0u) << first;
    EXPECT_EQ(first.size(), std::string("dots/real.dat.broken-20260101-120000").size());
    EXPECT_EQ(ReadFile(first), "first");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("link.dat")));

    WriteFile("dots/real.dat", "second");
    // A second set-aside, possibly within the same second, must pick a new name rather than
    // overwrite the first.
    const std::string second = atomicfile::SetAside("link.dat");
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_EQ(ReadFile(first), "first");
    EXPECT_EQ(ReadFile(second), "second");

    // A missing file gives an empty name.
    EXPECT_EQ(atomicfile::SetAside("missing.dat"), "");
}

}  // namespace
