#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace atomicfile {
namespace {

// Links a chain may pass before it counts as a loop, as the kernel counts them.
constexpr int kMaxLinks = 40;
// Times a writer opens the temporary file again because another writer renamed or removed it
// while this one waited for the lock; far more than writers that could queue in practice.
constexpr int kMaxOpenAttempts = 1000;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The names a file set aside may take, in the order to try them:
// "<path>.broken-<date>-<time>", then the same with "-2", "-3", ...
class SetAsideNames {
public:
    explicit SetAsideNames(const std::string& path) {
        char date[32];
        const std::time_t now = std::time(nullptr);
        std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", std::localtime(&now));
        m_base = path + ".broken-" + date;
    }
    std::string Next() { return ++m_tried == 1 ? m_base : m_base + "-" + std::to_string(m_tried); }

private:
    std::string m_base;
    int m_tried = 0;
};

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void SyncFolderOf(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string ResolveLinks(const std::string& path, int& error) {
    fs::path current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        std::error_code ignored;
        if (!fs::is_symlink(fs::symlink_status(current, ignored)))
            return current.string();
        const fs::path link = fs::read_symlink(current, ignored);
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    error = ELOOP;
    return {};
}

Replacement::Replacement(const std::string& path, mode_t newFileMode) {
    m_target = ResolveLinks(path, m_error);
    if (m_error == 0)
        Open(newFileMode);
}

// Opens and locks the temporary file. A writer that waited for the lock may find that the one
// before it has renamed the file into place or removed it meanwhile: its descriptor then no
// longer refers to the temporary name, and it opens that name again.
void Replacement::Open(mode_t newFileMode) {
    m_temporary = m_target + ".tmp";
    for (int attempt = 0; attempt < kMaxOpenAttempts; ++attempt) {
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        int locked;
        while ((locked = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        struct stat held {};
        struct stat named {};
        if (locked == 0 && ::fstat(m_fd, &held) == 0 && ::lstat(m_temporary.c_str(), &named) == 0 &&
            SameFile(held, named))
            break;
        m_error = locked == 0 ? 0 : errno;
        ::close(m_fd);
        m_fd = -1;
        if (m_error != 0)
            return;
    }
    if (m_fd < 0) {
        m_error = EBUSY;
        return;
    }
    struct stat previous {};
    const mode_t mode =
        ::stat(m_target.c_str(), &previous) == 0 ? (previous.st_mode & 07777) : newFileMode;
    if (::ftruncate(m_fd, 0) != 0 || ::fchmod(m_fd, mode) != 0)
        m_error = errno;
}

Replacement::~Replacement() {
    if (m_fd < 0)
        return;
    // Removed while the lock is held, so that no other writer takes over a half-written file.
    ::unlink(m_temporary.c_str());
    ::close(m_fd);
}

int Replacement::Commit() {
    if (m_fd < 0 || m_error != 0)
        return m_error != 0 ? m_error : EBADF;
    // Renamed before the descriptor is closed: closing releases the lock.
    if (::fsync(m_fd) != 0 || ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        m_error = errno;
        return m_error;
    }
    ::close(m_fd);
    m_fd = -1;
    SyncFolderOf(m_target);
    return 0;
}

int Replace(const std::string& path, std::string_view bytes, mode_t newFileMode) {
    Replacement replacement(path, newFileMode);
    if (replacement.Error() != 0)
        return replacement.Error();
    if (!WriteAll(replacement.Fd(), bytes))
        return errno;
    return replacement.Commit();
}

std::string SetAside(const std::string& path) {
    int error = 0;
    const std::string target = ResolveLinks(path, error);
    if (error != 0) {
        errno = error;
        return {};
    }
    SetAsideNames names(target);
    std::string aside = names.Next();
    struct stat info {};
    while (::lstat(aside.c_str(), &info) == 0)
        aside = names.Next();
    if (::rename(target.c_str(), aside.c_str()) != 0)
        return {};
    return aside;
}

std::string CopyAside(const std::string& path, std::string_view bytes) {
    SetAsideNames names(path);
    for (;;) {
        const std::string aside = names.Next();
        const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return {};
        bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
        int error = written ? 0 : errno;
        if (::close(fd) != 0 && written) {
            written = false;
            error = errno;
        }
        if (written)
            return aside;
        ::unlink(aside.c_str());
        errno = error;
        return {};
    }
}

}  // namespace atomicfile
