/*
 * Checks InstanceLock, which lets one holder at a time claim a directory, reports who holds it,
 * and names a per-user channel for that directory. Its state is Acquired, HeldElsewhere or
 * Unavailable, and a claim lasts as long as the object that made it.
 */
#include "platform/InstanceLock.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ChildProcess.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

using InstanceLockTest = TempHomeTest;
using State = InstanceLock::State;

TEST_F(InstanceLockTest, OneHolderPerDirectoryUntilItIsGone) {
    fs::create_directory("other");
    {
        // "." comes back from Directory as the absolute home path.
        const InstanceLock first(".", "Sentinex");
        EXPECT_EQ(first.GetState(), State::Acquired);
        EXPECT_EQ(first.Directory(), Home().string());

        // A second lock on the same directory is refused even within one process, and Holder gives
        // the first lock's name and process id.
        const InstanceLock second(Home().string(), "sentinex-check");
        EXPECT_EQ(second.GetState(), State::HeldElsewhere);
        EXPECT_EQ(second.Holder(), "Sentinex (process " + std::to_string(::getpid()) + ")");
        EXPECT_EQ(InstanceLock("other", "Sentinex").GetState(), State::Acquired);
    }
    // Leaving the scope destroys the first lock and frees the directory.
    EXPECT_EQ(InstanceLock(".", "Sentinex").GetState(), State::Acquired);
}

// A holder that is killed frees the directory at once: nothing stale is left to clean up.
TEST_F(InstanceLockTest, AKilledHolderLeavesNoLockBehind) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child writes to the pipe only once it holds the lock, then waits in pause until it is
    // killed.
    const pid_t holder = StartChild([&] {
        const InstanceLock lock(".", "sentinex-check");
        const bool held = lock.GetState() == State::Acquired && ::write(ready[1], "h", 1) == 1;
        ::pause();
        return held;
    });
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const InstanceLock blocked(".", "Sentinex");
    EXPECT_EQ(blocked.GetState(), State::HeldElsewhere);
    EXPECT_EQ(blocked.Holder(), "sentinex-check (process " + std::to_string(holder) + ")");
    ::kill(holder, SIGKILL);
    WaitForChild(holder);
    // After SIGKILL the directory can be claimed at once, with no stale lock to clear.
    EXPECT_EQ(InstanceLock(".", "Sentinex").GetState(), State::Acquired);
}

TEST_F(InstanceLockTest, AFolderWithoutRoomForTheLockFileIsUnprotected) {
    // A missing folder gives Unavailable rather than HeldElsewhere.
    EXPECT_EQ(InstanceLock("missing", "Sentinex").GetState(), State::Unavailable);
}

TEST_F(InstanceLockTest, TheChannelIsOnePerUserAndDirectory) {
    fs::create_directory("other");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = runtime ? runtime : "";
    setenv("XDG_RUNTIME_DIR", (Home() / "run").c_str(), 1);
    const std::string here = InstanceLock::ChannelName(".");
    EXPECT_EQ(here.rfind((Home() / "run/Sentinex-").string(), 0), 0u) << here;
    EXPECT_EQ(InstanceLock::ChannelName(Home().string()), here);
    // Equal directories written differently give the same channel name, which also carries the
    // user id; afterwards the runtime variable is restored.
    EXPECT_EQ(InstanceLock::ChannelName("other/.."), here);
    EXPECT_NE(InstanceLock::ChannelName("other"), here);
    EXPECT_NE(here.find("-" + std::to_string(::getuid()) + "-"), std::string::npos);
    if (runtime)
        setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
