/*
 * Takes an exclusive flock on a lock file in an absolute working directory without waiting, and
 * writes the holder's process id and name into it. Holder reads them back for a message when
 * another process holds the lock. ChannelName hashes the same absolute directory, so a relative
 * and an absolute name of one directory give one lock file and one socket.
 */
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

constexpr char kLockFileName[] = "Sentinex.lock";

std::string AbsoluteDirectory(const std::string& directory) {
    std::error_code error;
    // The error_code overloads keep both calls from throwing; a failure here is not reported to
    // the caller.
    const fs::path canonical = fs::weakly_canonical(fs::absolute(directory, error), error);
    return canonical.string();
}

// FNV-1a: the same value in every process and every build, unlike std::hash.
std::uint64_t StableHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace

InstanceLock::InstanceLock(const std::string& directory, const std::string& program)
    : m_directory(AbsoluteDirectory(directory)),
      m_path((fs::path(m_directory) / kLockFileName).string()) {
    // Made when missing; 0644 lets other users open it read-only.
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)  // another user's lock file in a shared folder can still be locked
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    int result;
    // Retried only when a signal interrupts the call; LOCK_NB makes a lock held elsewhere fail at
    // once with EWOULDBLOCK.
    while ((result = ::flock(m_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        m_state = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
        ::close(m_fd);
        // Set to -1 so that the destructor does not close it a second time.
        m_fd = -1;
        return;
    }
    m_state = State::Acquired;
    // Truncated first so that no text of an earlier, longer holder line stays, for example
    // "1234\nSentinex\n"; a failed write still leaves the lock held.
    const std::string holder = std::to_string(::getpid()) + "\n" + program + "\n";
    if (::ftruncate(m_fd, 0) == 0)
        atomicfile::WriteAll(m_fd, holder);
}

InstanceLock::~InstanceLock() {
    // The file stays: removing it could let two later starts lock two different files.
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string InstanceLock::Holder() const {
    std::string process, program;
    // Read by path, not through m_fd, so it also works for HeldElsewhere, where m_fd is already
    // closed; "e" is close-on-exec.
    if (FILE* file = std::fopen(m_path.c_str(), "re")) {
        char line[256];
        if (std::fgets(line, sizeof line, file))
            process = line;
        if (std::fgets(line, sizeof line, file))
            program = line;
        std::fclose(file);
    }
    for (std::string* field : {&process, &program})
        if (!field->empty() && field->back() == '\n')
            field->pop_back();
    if (program.empty())
        program = "Sentinex";
    // With "1234" and "Sentinex" this gives "Sentinex (process 1234)"; an empty or unreadable file
    // gives "Sentinex" alone.
    return process.empty() ? program : program + " (process " + process + ")";
}

std::string InstanceLock::ChannelName(const std::string& directory) {
    char name[64];
    // The user id and the 16-digit hash keep users and directories apart, and the name stays well
    // under 64 bytes.
    std::snprintf(name, sizeof name, "Sentinex-%u-%016llx.socket",
                  static_cast<unsigned>(::getuid()),
                  static_cast<unsigned long long>(StableHash(AbsoluteDirectory(directory))));
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* temporary = std::getenv("TMPDIR");
    // A variable counts only when it holds an absolute path; otherwise /tmp.
    const fs::path folder = runtime && runtime[0] == '/'       ? fs::path(runtime)
                            : temporary && temporary[0] == '/' ? fs::path(temporary)
                                                               : fs::path("/tmp");
    return (folder / name).string();
}
