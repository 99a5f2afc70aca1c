#include "platform/RegistryStore.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/ChildProcess.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace registry {
namespace {

const KeyPath kKey = {"Software", "Corvane.Net", "Sentinex", "Settings"};

bool SetNumber(const KeyPath& path, const std::string& name, uint32_t number) {
    return UpdateHive(
        [&](RegistryHive& hive) { hive.Create(path).SetValue(name, DwordValue(number)); });
}

std::optional<uint32_t> Number(const std::string& name, const KeyPath& path = kKey) {
    const auto hive = ReadHive();
    const RegistryKey* key = hive->Find(path);
    const RegistryValue* value = key ? key->FindValue(name) : nullptr;
    return value ? DwordOf(*value) : std::nullopt;
}

std::vector<fs::path> SetAsideFiles() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(HivePath().parent_path())) {
        if (entry.path().filename().string().rfind("registry.reg.broken-", 0) == 0)
            found.push_back(entry.path());
    }
    return found;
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
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                } else if (!SetNumber(kKey, "w" + std::to_string(w) + "-" + std::to_string(i), i)) {
                    return false;
                }
            }
            return true;
        }));
    }
    for (pid_t child : children)
        EXPECT_EQ(WaitForChild(child), 0);
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kValues; ++i)
            EXPECT_EQ(Number("w" + std::to_string(w) + "-" + std::to_string(i)), uint32_t(i));
    }
}

TEST_F(RegistryStoreTest, ReadsSeeAnotherProcessWrite) {
    ASSERT_TRUE(SetNumber(kKey, "RefreshMinutes", 60));
    EXPECT_EQ(Number("RefreshMinutes"), 60u);  // now cached
    ASSERT_EQ(RunInChild([] { return SetNumber(kKey, "RefreshMinutes", 61); }), 0);
    EXPECT_EQ(Number("RefreshMinutes"), 61u);
    // Two quick writes of the same size: the second may reuse the first one's inode within
    // the same tick of the file clock, and must still not look like the cached version.
    for (uint32_t round = 0; round < 5; ++round) {
        EXPECT_EQ(Number("RefreshMinutes"), 61u + 2 * round);
        ASSERT_EQ(RunInChild([round] {
                      return SetNumber(kKey, "RefreshMinutes", 62 + 2 * round) &&
                             SetNumber(kKey, "RefreshMinutes", 63 + 2 * round);
                  }),
                  0);
        EXPECT_EQ(Number("RefreshMinutes"), 63u + 2 * round);
    }
}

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

TEST_F(RegistryStoreTest, KilledWriterLeavesAWholeHive) {
    ASSERT_TRUE(SetNumber(kKey, "Stable", 7));
    // Each write stores a large value whose bytes all equal its round number, so a torn file
    // would show either as a parse failure or as a value that disagrees with its round.
    for (int attempt = 0; attempt < 6; ++attempt) {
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
        EXPECT_EQ(WaitForChild(writer), -1);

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
    EXPECT_TRUE(SetAsideFiles().empty());
}

TEST_F(RegistryStoreTest, FullDiskKeepsThePreviousHive) {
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

TEST_F(RegistryStoreTest, MangledHiveIsSetAsideNotDestroyed) {
    fs::create_directories(HivePath().parent_path());
    const std::string mangled = "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"Broken\"=dword:xyz\n";
    WriteFile(HivePath(), mangled);

    testing::internal::CaptureStderr();
    EXPECT_EQ(Number("Broken", {"Software"}), std::nullopt);
    const std::string message = testing::internal::GetCapturedStderr();
    const auto aside = SetAsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), mangled);
    EXPECT_NE(message.find("cannot read " + HivePath().string() +
                           " (line 3: bad value data); kept it as " + aside[0].string()),
              std::string::npos)
        << message;

    // The store goes on from empty, and a second mangled file is kept beside the first.
    ASSERT_TRUE(SetNumber(kKey, "Minimized", 1));
    EXPECT_EQ(Number("Minimized"), 1u);
    WriteFile(HivePath(), "garbage");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(SetNumber(kKey, "Minimized", 0));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(SetAsideFiles().size(), 2u);
    EXPECT_EQ(Number("Minimized"), 0u);
}

}  // namespace
}  // namespace registry
