#include "platform/AtomicFile.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// The names in the folder: after any replace, only the target may be there.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class AtomicFileTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        m_folder = Home() / "files";
        fs::create_directory(m_folder);
    }
    fs::path m_folder;
};

TEST_F(AtomicFileTest, ReplacesTheBytesAndKeepsTheReplacedFilesPermissions) {
    const fs::path file = m_folder / "tree.dat";
    ASSERT_EQ(atomicfile::Replace(file, "first", 0600), 0);
    EXPECT_EQ(ModeOf(file), 0600u);
    fs::permissions(file, fs::perms(0640));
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
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int failure = atomicfile::Replace(file, std::string(4096, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(failure, EFBIG);
    EXPECT_EQ(ReadFile(file), "kept");
    EXPECT_EQ(Entries(m_folder), std::vector<std::string>{"tree.dat"});
}

}  // namespace
