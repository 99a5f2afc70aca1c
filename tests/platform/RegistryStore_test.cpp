/*
 * Tests the file-backed store around the hive: where the file lives under the config home, and how
 * UpdateHive, ReadHive and HiveBatch share it between processes. It also covers what happens when
 * a writer is killed, the disk fills or the file is damaged. Child processes from StartChild or
 * RunInChild act as other users of the same file, and their status comes back as 0 when the lambda
 * returned true. Problems the store reports go to the handler installed with SetProblemHandler,
 * which ProblemRecorder holds for its lifetime.
 */
#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "support/ChildProcess.h"
#include "support/SettingsFiles.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace registry {
namespace {

const KeyPath kKey = {"Software", "Corvane.Net", "Sentinex", "Settings"};

bool SetNumber(const KeyPath& path, const std::string& name, uint32_t number) {
    // UpdateHive applies the edit and reports whether the result was stored; inside a batch the
    // tests expect true even before the file is written.
    return UpdateHive(
        [&](RegistryHive& hive) { hive.Create(path).SetValue(name, DwordValue(number)); });
}

std::optional<uint32_t> Number(const std::string& name, const KeyPath& path = kKey) {
    // Returns no value when the key or the value is missing, or when the value does not read as a
    // DWORD.
    const auto hive = ReadHive();
    const RegistryKey* key = hive->Find(path);
    const RegistryValue* value = key ? key->FindValue(name) : nullptr;
    return value ? DwordOf(*value) : std::nullopt;
}

using RegistryStoreTest = TempHomeTest;

TEST_F(RegistryStoreTest, HiveLivesUnderTheConfigHome) {
    EXPECT_EQ(HivePath(), ConfigHome() / "Corvane.Net" / "registry.reg");
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: ignored
    EXPECT_EQ(HivePath(), Home() / ".config" / "Corvane.Net" / "registry.reg");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(HivePath(), Home() / ".config" / "Corvane.Net" / "registry.reg");
    setenv("XDG_CONFIG_HOME", (Home() / "elsewhere").c_str(), 1);
    ASSERT_TRUE(SetNumber(kKey, "Minimized", 1));
    EXPECT_TRUE(fs::exists(Home() / "elsewhere" / "Corvane.Net" / "registry.reg"));
}

// Four processes each write 25 names to one key, and all 100 values must be present afterwards.
// Each update therefore has to build on the latest file rather than a stale copy.
TEST_F(RegistryStoreTest, ConcurrentWritersKeepEveryValue) {
    constexpr int kWriters = 4;
    constexpr int kValues = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        children.push_back(StartChild([w] {
            for (int i = 0; i < kValues; ++i) {
                // Half of the writes go through batches that hold the lock for a while.
                if (i % 2) {
                    HiveBatch batch;
                    if (!SetNumber(kKey, "w" + std::to_string(w) + "-" + std::to_string(i), i))
                        return false;
                    // Sleeping while the batch is open keeps the lock held, so other writers must
                    // wait their turn.
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                } else if (!SetNumber(kKey, "w" + std::to_string(w) + "-" + std::to_string(i), i)) {
                    return false;
                }
            }
            return true;
        }));
    }
    // WaitForChild gives 0 when the child's lambda returned true.
    for (pid_t child : children)
        EXPECT_EQ(WaitForChild(child), 0);
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(Number("w" + std::to_string(w) + "-" + std::to_string(i)), uint32_t(i));
    }
}

// After another process writes, the cached copy must not be served: the read right after the
// child's write of 61 must see 61, not 60.
TEST_F(RegistryStoreTest, ReadsSeeAnotherProcessWrite) {
    ASSERT_TRUE(SetNumber(kKey, "RefreshMinutes", 60));
    EXPECT_EQ(Number("RefreshMinutes"), 60u);  // now cached
    ASSERT_EQ(RunInChild([] { return SetNumber(kKey, "RefreshMinutes", 61); }), 0);
    EXPECT_EQ(Number("RefreshMinutes"), 61u);
    // Two quick writes of the same size: the second may reuse the first one's inode within
    // the same tick of the file clock, and must still not look like the cached version.
    for (uint32_t round = 0; round < 5; ++round) {
        // Each round starts from the previous round's last write, so the expected values run 61,
        // 63, 65, 67, 69, and each child's two writes end at 63 + 2 × round.
        EXPECT_EQ(Number("RefreshMinutes"), 61u + 2 * round);
        ASSERT_EQ(RunInChild([round] {
                      return SetNumber(kKey, "RefreshMinutes", 62 + 2 * round) &&
                             SetNumber(kKey, "RefreshMinutes", 63 + 2 * round);
                  }),
                  0);
        EXPECT_EQ(Number("RefreshMinutes"), 63u + 2 * round);
    }
}

// An inner batch joins the outer one: the file stays byte-identical until the outermost batch
// ends, yet reads inside see the changes, and another process sees both values afterwards.
TEST_F(RegistryStoreTest, BatchWritesOnceAtItsEnd) {
    ASSERT_TRUE(SetNumber(kKey, "Top", 1));
    const std::string before = ReadFile(HivePath());
    {
        HiveBatch batch;
        {
            HiveBatch inner;
            EXPECT_TRUE(SetNumber(kKey, "Top", 2));
        }
        EXPECT_TRUE(SetNumber(kKey, "Bottom", 3));
        EXPECT_EQ(Number("Top"), 2u);  // the batch sees its own changes
        EXPECT_EQ(ReadFile(HivePath()), before);
    }
    EXPECT_NE(ReadFile(HivePath()), before);
    ASSERT_EQ(RunInChild([] { return Number("Top") == 2u && Number("Bottom") == 3u; }), 0);
}

// Writes that set every value to what it was leave the file alone; a batch that commits and
// then sets a value back still writes it back.
TEST_F(RegistryStoreTest, WritesThatChangeNothingLeaveTheFileAlone) {
    ASSERT_TRUE(SetNumber(kKey, "Top", 1));
    // Every write gives the file a later modification time than it had.
    const auto modified = [] {
        struct stat info {};
        ::stat(HivePath().c_str(), &info);
        return std::make_pair(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
    };
    const auto written = modified();
    // Setting 1 again, and a batch that goes to 2 and back to 1, both leave the modification time
    // unchanged.
    EXPECT_TRUE(SetNumber(kKey, "Top", 1));
    {
        HiveBatch batch;
        EXPECT_TRUE(SetNumber(kKey, "Top", 2));
        EXPECT_TRUE(SetNumber(kKey, "Top", 1));
    }
    EXPECT_EQ(modified(), written);
    {
        // Commit writes 2 mid-batch, so setting 1 afterwards differs from the file and is written
        // when the batch ends; the child then reads 1.
        HiveBatch batch;
        EXPECT_TRUE(SetNumber(kKey, "Top", 2));
        EXPECT_TRUE(batch.Commit());
        EXPECT_TRUE(SetNumber(kKey, "Top", 1));
    }
    EXPECT_NE(modified(), written);
    ASSERT_EQ(RunInChild([] { return Number("Top") == 1u; }), 0);
}

TEST_F(RegistryStoreTest, KilledWriterLeavesAWholeHive) {
    ASSERT_TRUE(SetNumber(kKey, "Stable", 7));
    // Each write stores a large value whose bytes all equal its round number, so a torn file
    // would show either as a parse failure or as a value that disagrees with its round.
    for (int attempt = 0; attempt < 6; ++attempt) {
        // The child writes without end until SIGKILL arrives after 20 ms plus 13 ms per attempt,
        // so the kills fall at different points within a write.
        const pid_t writer = StartChild([] {
            for (uint32_t round = 1;; ++round) {
                UpdateHive([round](RegistryHive& hive) {
                    RegistryKey& key = hive.Create(kKey);
                    key.SetValue("Round", DwordValue(round));
                    key.SetValue("Blob",
                                 {kTypeBinary, std::string(200000, static_cast<char>(round))});
                });
            }
            return true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 13 * attempt));
        ::kill(writer, SIGKILL);
        // WaitForChild gives -1 for a child ended by a signal.
        EXPECT_EQ(WaitForChild(writer), -1);

        // The check runs in a new process so that nothing cached here hides the file's state.
        // Stable must survive, and Blob must repeat Round's byte, or both must be absent if no
        // write finished.
        EXPECT_EQ(RunInChild([] {
                      const auto hive = ReadHive();
                      const RegistryKey* key = hive->Find(kKey);
                      if (!key || key->FindValue("Stable") == nullptr)
                          return false;
                      const RegistryValue* round = key->FindValue("Round");
                      const RegistryValue* blob = key->FindValue("Blob");
                      if (!round)
                          return blob == nullptr;
                      return blob &&
                             blob->data == std::string(200000, static_cast<char>(*DwordOf(*round)));
                  }),
                  0);
    }
    // No damaged-file copy was set aside, so no kill left a file the store could not read.
    EXPECT_TRUE(SetAsideFiles().empty());
}

TEST_F(RegistryStoreTest, FullDiskKeepsThePreviousHive) {
    // The file-size limit of the old size plus 100 makes every write carrying the 100000-byte blob
    // fail, and ignoring SIGXFSZ turns that into an error instead of killing the child. Both the
    // batch commit and a plain update must report failure and leave no .tmp file behind.
    ASSERT_TRUE(SetNumber(kKey, "Stable", 7));
    const std::string before = ReadFile(HivePath());
    // The child may write no file larger than the current hive, as on a nearly full disk.
    EXPECT_EQ(RunInChild([&] {
                  ::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{before.size() + 100, before.size() + 100};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  const auto addBlob = [](RegistryHive& hive) {
                      hive.Create(kKey).SetValue("Blob", {kTypeBinary, std::string(100000, 'x')});
                  };
                  bool batchFailed = false;
                  {
                      HiveBatch batch;
                      UpdateHive(addBlob);
                      batchFailed = !batch.Commit();
                  }
                  return batchFailed && !UpdateHive(addBlob) &&
                         !fs::exists(HivePath().string() + ".tmp");
              }),
              0);
    EXPECT_EQ(ReadFile(HivePath()), before);
    EXPECT_EQ(Number("Stable"), 7u);
}

// Records what the store tells, for as long as it lives.
class ProblemRecorder {
public:
    ProblemRecorder() {
        // The lambda captures this, so the destructor clears the handler before the recorder goes
        // away.
        SetProblemHandler([this](const std::string& problem) { m_problems.push_back(problem); });
    }
    ~ProblemRecorder() { SetProblemHandler(nullptr); }
    std::vector<std::string> m_problems;
};

// Each case writes damaged text straight into the file. The first read must keep the readable
// lines, save the original text as one set-aside file and report once, naming the file, the first
// problem and the copy. In the 10,000-deep case the bad key line and Lost are both skipped, hence
// "and 1 more line".
TEST_F(RegistryStoreTest, DamagedHiveKeepsWhatCanBeRead) {
    const std::string good = "[HKEY_CURRENT_USER\\Software]\n\"Kept\"=dword:7\n";
    const struct {
        const char* name;
        std::string text;
        const char* problem;
        bool kept;  // "Kept" survives
    } cases[] = {
        {"hand edit", "REGEDIT4\n" + good + "\"Broken\"=dword:xyz\n\"After\"=dword:1\n",
         "line 4: bad value data", true},
        {"deleted value", "REGEDIT4\n" + good + "\"Kept\"=-\n\"Broken\"=\n",
         "line 5: bad value data", false},
        {"garbage", "garbage\n", "line 1: not a registry file", false},
        {"key 100,000 deep", "REGEDIT4\n" + DeepKeyLine(100000) + good,
         "line 2: key nested too deeply", true},
        {"key 10,000 deep", "REGEDIT4\n" + good + DeepKeyLine(10000) + "\"Lost\"=dword:1\n",
         "line 4: key nested too deeply, and 1 more line", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the directory stops set-aside files from earlier cases being counted.
        fs::remove_all(HivePath().parent_path());
        fs::create_directories(HivePath().parent_path());
        WriteFile(HivePath(), c.text);
        ProblemRecorder recorder;

        EXPECT_EQ(Number("Kept", {"Software"}), c.kept ? std::optional<uint32_t>(7) : std::nullopt);
        EXPECT_EQ(Number("Broken", {"Software"}), std::nullopt);
        const auto aside = SetAsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadFile(aside[0]), c.text);
        ASSERT_EQ(recorder.m_problems.size(), 1u);
        EXPECT_NE(
            recorder.m_problems[0].find(HivePath().string() +
                                        " had lines that could not be read (" + c.problem + ")"),
            std::string::npos)
            << recorder.m_problems[0];
        EXPECT_NE(recorder.m_problems[0].find("saved as " + aside[0].string()), std::string::npos);

        // The file now holds what could be read, written as the store writes it; the next
        // reads and writes go on from there without another copy or another word.
        const std::string repaired = ReadFile(HivePath());
        EXPECT_EQ(repaired, ReadHive()->Serialize());
        EXPECT_LT(repaired.size(), 200u);
        ASSERT_TRUE(SetNumber(kKey, "Minimized", 1));
        EXPECT_EQ(RunInChild([] { return Number("Minimized") == 1u; }), 0);
        EXPECT_EQ(SetAsideFiles().size(), 1u);
        EXPECT_EQ(recorder.m_problems.size(), 1u);
    }
}

TEST_F(RegistryStoreTest, DamagedHiveStaysAsItIsWithoutACopy) {
    fs::create_directories(HivePath().parent_path());
    const std::string damaged =
        "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"Kept\"=dword:7\n\"Broken\"=dword:xyz\n";
    WriteFile(HivePath(), damaged);
    // No file may grow to the size of the copy, as on a nearly full disk.
    EXPECT_EQ(RunInChild([&] {
                  ::signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{10, 10};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  ProblemRecorder recorder;
                  const bool readable = Number("Kept", {"Software"}) == 7u;
                  const bool refused =
                      !SetNumber(kKey, "Minimized", 1) && !SetNumber(kKey, "Minimized", 1);
                  return readable && refused && recorder.m_problems.size() == 1 &&
                         recorder.m_problems[0].find(
                             "no copy of it can be kept (File too large)") != std::string::npos &&
                         SetAsideFiles().empty();
              }),
              0);
    EXPECT_EQ(ReadFile(HivePath()), damaged);
}

// Three failed writes give one report. A successful write re-arms reporting, so the next failure
// gives a second report, for two in all.
TEST_F(RegistryStoreTest, FailedWritesAreToldOnceUntilOneWorks) {
    ASSERT_TRUE(SetNumber(kKey, "Stable", 7));
    const size_t size = ReadFile(HivePath()).size();
    EXPECT_EQ(RunInChild([&] {
                  ::signal(SIGXFSZ, SIG_IGN);
                  // Only the soft limit is lowered and the hard limit stays infinite, so the child
                  // can raise it again for the write that must work.
                  rlimit limit{size + 100, RLIM_INFINITY};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  const auto addBlob = [](RegistryHive& hive) {
                      hive.Create(kKey).SetValue("Blob", {kTypeBinary, std::string(1000, 'x')});
                  };
                  // The store has let go of its lock when it tells: another writer could go on.
                  bool unlocked = true;
                  std::vector<std::string> problems;
                  SetProblemHandler([&](const std::string& problem) {
                      problems.push_back(problem);
                      // A non-blocking exclusive flock on a newly opened lock file conflicts with
                      // any lock the store still holds, even in this same process, so success
                      // shows the lock was released before reporting.
                      const int fd = ::open((HivePath().string() + ".lock").c_str(), O_RDWR);
                      unlocked = unlocked && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
                      ::close(fd);
                  });
                  const std::string told = "The settings could not be saved to " +
                                           HivePath().string() + " (File too large).";
                  bool failed = !UpdateHive(addBlob);
                  {
                      HiveBatch batch;
                      UpdateHive(addBlob);
                      failed = failed && !batch.Commit();
                  }
                  // rfind with position 0 succeeds only at the start, so this checks that the
                  // report begins with the expected sentence.
                  const bool toldOnce = problems.size() == 1 && problems[0].rfind(told, 0) == 0;
                  limit.rlim_cur = RLIM_INFINITY;
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  const bool worked = SetNumber(kKey, "Minimized", 1);
                  limit.rlim_cur = size + 100;
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  failed = failed && !UpdateHive(addBlob);
                  return failed && toldOnce && worked && problems.size() == 2 && unlocked;
              }),
              0);
}

}  // namespace
}  // namespace registry
