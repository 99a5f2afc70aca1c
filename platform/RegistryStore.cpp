#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace registry {
namespace {

// What identifies one version of the hive file: every write renames a new inode into place.
struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const Stamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

Stamp StampOf(const struct stat& info) {
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// Damaged: some lines could not be read; the hive holds the others.
enum class Status { Ok, Unreadable, Damaged };

struct Snapshot {
    Status status = Status::Ok;
    Stamp stamp;
    std::shared_ptr<const RegistryHive> hive = std::make_shared<RegistryHive>();
    std::string error;  // why the file is unreadable
    RegistryHive::ParseReport damage;
    std::string original;  // the bytes of a damaged file
};

std::string ErrorText(int error) {
    return std::strerror(error);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

Snapshot ReadFile(const fs::path& path) {
    Snapshot snapshot;
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0) {
        if (errno != ENOENT) {
            snapshot.status = Status::Unreadable;
            snapshot.error = ErrorText(errno);
        }
        return snapshot;
    }
    snapshot.stamp = StampOf(info);
    std::string text;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            snapshot.status = Status::Unreadable;
            snapshot.error = ErrorText(errno);
            return snapshot;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    snapshot.hive = std::make_shared<RegistryHive>(RegistryHive::Parse(text, &snapshot.damage));
    if (snapshot.damage.Damaged()) {
        snapshot.status = Status::Damaged;
        snapshot.original = std::move(text);
    }
    return snapshot;
}

// Queues a problem to tell the user (defined with the shared state below).
void Report(std::string problem);

// The advisory lock that serialises writers of every process.
class WriterLock {
public:
    explicit WriterLock(const fs::path& hive) {
        std::error_code error;
        fs::create_directories(hive.parent_path(), error);
        const fs::path path = hive.string() + ".lock";
        m_fd = FileDescriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)).Release();
        int result = -1;
        while (m_fd >= 0 && (result = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (result != 0)
            Report("The settings could not be saved to " + hive.string() + ": its lock file " +
                   path.string() + " cannot be locked (" + ErrorText(errno) + ").");
        m_locked = result == 0;
    }
    ~WriterLock() {
        if (m_fd >= 0)
            ::close(m_fd);  // closing releases the lock
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool Locked() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

struct State {
    std::recursive_mutex mutex;
    // The last file read or written by this process.
    fs::path cachedPath;
    Stamp cachedStamp;
    std::shared_ptr<const RegistryHive> cachedHive;
    // The open batch, if any.
    int batchDepth = 0;
    fs::path batchPath;
    std::unique_ptr<WriterLock> batchLock;
    std::shared_ptr<RegistryHive> batchHive;        // null when the batch could not read the hive
    std::shared_ptr<const RegistryHive> batchBase;  // the hive as the batch found it
    bool batchDirty = false;
    // Problems not yet told, the last one told, and whom to tell.
    std::vector<std::string> problems;
    std::string lastProblem;
    ProblemHandler problemHandler;
};

State& Shared() {
    static State state;
    return state;
}

// Queues a problem for DeliverProblems; the mutex must be held.
void Report(std::string problem) {
    State& state = Shared();
    if (problem == state.lastProblem)
        return;
    state.lastProblem = problem;
    state.problems.push_back(std::move(problem));
}

// Tells the queued problems once no batch is open, after the store has let go of its lock
// and its mutex: a handler may run an event loop that uses the store again.
void DeliverProblems() {
    State& state = Shared();
    std::vector<std::string> problems;
    ProblemHandler handler;
    {
        std::lock_guard<std::recursive_mutex> guard(state.mutex);
        if (state.batchDepth > 0)
            return;
        problems.swap(state.problems);
        handler = state.problemHandler;
    }
    for (const std::string& problem : problems) {
        if (handler)
            handler(problem);
        else
            std::fprintf(stderr, "registry: %s\n", problem.c_str());
    }
}

std::string UnreadableProblem(const fs::path& path, const std::string& error) {
    return "The settings file " + path.string() + " cannot be read (" + error +
           "). The default settings are used, and no settings are saved.";
}

// "line 3: bad value data, and 2 more lines"
std::string DamageText(const RegistryHive::ParseReport& damage) {
    std::string text = damage.firstProblem;
    if (damage.skippedLines == 2)
        text += ", and 1 more line";
    else if (damage.skippedLines > 2)
        text += ", and " + std::to_string(damage.skippedLines - 1) + " more lines";
    return text;
}

void Remember(State& state, const fs::path& path, const Snapshot& snapshot) {
    state.cachedPath = path;
    state.cachedStamp = snapshot.stamp;
    state.cachedHive = snapshot.hive;
}

// A modification time later than the current hive's. File times come from a coarse clock and
// inode numbers are reused, so two quick writes could otherwise leave a stamp that another
// process has cached for an older version.
timespec NextModified(const fs::path& path) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct stat current {};
    if (::stat(path.c_str(), &current) != 0)
        return now;
    const timespec& last = current.st_mtim;
    if (now.tv_sec > last.tv_sec || (now.tv_sec == last.tv_sec && now.tv_nsec > last.tv_nsec))
        return now;
    timespec next = last;
    if (++next.tv_nsec == 1000000000) {
        next.tv_nsec = 0;
        ++next.tv_sec;
    }
    return next;
}

// Changes that set every value to what it was leave the file alone: nothing to flush to disk.
bool SameValues(const RegistryHive& a, const RegistryHive& b) {
    return a.Serialize() == b.Serialize();
}

// Replaces the hive file (through a symbolic link, its target) with the hive; the lock must be
// held. On failure the previous hive stays as it was.
bool WriteLocked(State& state, const fs::path& path, std::shared_ptr<const RegistryHive> hive) {
    atomicfile::Replacement replacement(path.string(), 0600);
    const int fd = replacement.Fd();
    const timespec modified = NextModified(path);
    const timespec times[2] = {modified, modified};
    struct stat info {};
    int error = replacement.Error();
    if (error == 0 && !(atomicfile::WriteAll(fd, hive->Serialize()) && ::futimens(fd, times) == 0 &&
                        ::fstat(fd, &info) == 0))
        error = errno;
    if (error == 0)
        error = replacement.Commit();
    if (error != 0) {
        Report("The settings could not be saved to " + path.string() + " (" + ErrorText(error) +
               "). The settings saved before are kept.");
        return false;
    }
    Snapshot stored;
    stored.stamp = StampOf(info);
    stored.hive = std::move(hive);
    Remember(state, path, stored);
    state.lastProblem.clear();
    return true;
}

// Keeps a copy of a damaged hive and puts what could be read in its place; the lock must be
// held. Without the copy the file stays as it is and the result stays damaged.
Snapshot Repair(State& state, const fs::path& path, Snapshot damaged) {
    const std::string aside = atomicfile::CopyAside(path.string(), damaged.original);
    if (aside.empty()) {
        Report("The settings file " + path.string() + " has lines that cannot be read (" +
               DamageText(damaged.damage) + "), and no copy of it can be kept (" +
               ErrorText(errno) + "). The settings that can be read are used, and none are saved.");
        return damaged;
    }
    if (!WriteLocked(state, path, damaged.hive))
        return damaged;
    Report("The settings file " + path.string() + " had lines that could not be read (" +
           DamageText(damaged.damage) + "). They were left out and all other settings kept. " +
           "The file as it was is saved as " + aside + ".");
    Snapshot repaired;
    repaired.stamp = state.cachedStamp;
    repaired.hive = std::move(damaged.hive);
    return repaired;
}

// Reads the hive with the writer lock held, repairing a damaged file.
Snapshot ReadLocked(State& state, const fs::path& path) {
    Snapshot snapshot = ReadFile(path);
    if (snapshot.status == Status::Damaged)
        snapshot = Repair(state, path, std::move(snapshot));
    else if (snapshot.status == Status::Unreadable)
        Report(UnreadableProblem(path, snapshot.error));
    return snapshot;
}

std::shared_ptr<const RegistryHive> ReadCurrent() {
    State& state = Shared();
    std::lock_guard<std::recursive_mutex> guard(state.mutex);
    if (state.batchHive)
        return state.batchHive;
    const fs::path path = HivePath();
    struct stat info {};
    const Stamp stamp = ::stat(path.c_str(), &info) == 0 ? StampOf(info) : Stamp{};
    if (state.cachedHive && state.cachedPath == path && state.cachedStamp == stamp)
        return state.cachedHive;
    Snapshot snapshot = ReadFile(path);
    if (snapshot.status == Status::Damaged) {
        WriterLock lock(path);
        if (lock.Locked())
            snapshot = ReadLocked(state, path);
    } else if (snapshot.status == Status::Unreadable) {
        Report(UnreadableProblem(path, snapshot.error));
    }
    // A file that cannot be read gives the defaults, and a damaged one what can be read, until
    // it changes; writes refuse to replace either.
    if (snapshot.status == Status::Unreadable)
        snapshot.stamp = stamp;
    Remember(state, path, snapshot);
    return snapshot.hive;
}

bool UpdateCurrent(const std::function<void(RegistryHive&)>& change) {
    State& state = Shared();
    std::lock_guard<std::recursive_mutex> guard(state.mutex);
    if (state.batchDepth > 0) {
        if (!state.batchHive)
            return false;
        // Copy on write: a reader may still hold the previous version.
        if (state.batchHive.use_count() > 1)
            state.batchHive = std::make_shared<RegistryHive>(*state.batchHive);
        change(*state.batchHive);
        state.batchDirty = true;
        return true;
    }
    const fs::path path = HivePath();
    WriterLock lock(path);
    if (!lock.Locked())
        return false;
    const Snapshot current = ReadLocked(state, path);
    if (current.status != Status::Ok)
        return false;
    auto hive = std::make_shared<RegistryHive>(*current.hive);
    change(*hive);
    return SameValues(*hive, *current.hive) || WriteLocked(state, path, std::move(hive));
}

}  // namespace

fs::path HivePath() {
    fs::path base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        const passwd* user = home ? nullptr : ::getpwuid(::getuid());
        base = fs::path(home ? home : user ? user->pw_dir : ".") / ".config";
    }
    return base / "Corvane.Net" / "registry.reg";
}

std::shared_ptr<const RegistryHive> ReadHive() {
    auto hive = ReadCurrent();
    DeliverProblems();
    return hive;
}

bool UpdateHive(const std::function<void(RegistryHive&)>& change) {
    const bool stored = UpdateCurrent(change);
    DeliverProblems();
    return stored;
}

void SetProblemHandler(ProblemHandler handler) {
    State& state = Shared();
    std::lock_guard<std::recursive_mutex> guard(state.mutex);
    state.problemHandler = std::move(handler);
}

HiveBatch::HiveBatch() {
    State& state = Shared();
    std::lock_guard<std::recursive_mutex> guard(state.mutex);
    if (state.batchDepth++ > 0)
        return;
    state.batchPath = HivePath();
    state.batchLock = std::make_unique<WriterLock>(state.batchPath);
    if (!state.batchLock->Locked())
        return;
    const Snapshot current = ReadLocked(state, state.batchPath);
    if (current.status == Status::Ok) {
        state.batchBase = current.hive;
        state.batchHive = std::make_shared<RegistryHive>(*current.hive);
    }
}

bool HiveBatch::Commit() {
    State& state = Shared();
    std::lock_guard<std::recursive_mutex> guard(state.mutex);
    if (state.batchDepth > 1)
        return true;
    if (!state.batchHive)
        return false;
    if (!state.batchDirty)
        return true;
    state.batchDirty = false;
    if (SameValues(*state.batchHive, *state.batchBase))
        return true;
    if (!WriteLocked(state, state.batchPath, state.batchHive))
        return false;
    state.batchBase = state.batchHive;  // later changes copy it first
    return true;
}

HiveBatch::~HiveBatch() {
    State& state = Shared();
    {
        std::lock_guard<std::recursive_mutex> guard(state.mutex);
        if (state.batchDepth > 1) {
            --state.batchDepth;
            return;
        }
        Commit();
        state.batchDepth = 0;
        state.batchHive.reset();
        state.batchBase.reset();
        state.batchLock.reset();
    }
    DeliverProblems();
}

}  // namespace registry
