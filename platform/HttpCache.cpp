#include "platform/HttpCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/ApplicationName.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// The first line of an entry: this tag, the sizes of the address, the two validators and the
// body, and the checksum of the four, which follow it one after the other.
constexpr char kEntryTag[] = "SentinexHttpCache1";

// FNV-1a over the bytes, continued from `hash`.
std::uint64_t Fnv1a(std::string_view bytes, std::uint64_t hash = 14695981039346656037ULL) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::uint64_t Checksum(std::string_view url, const HttpCache::Entry& entry) {
    std::uint64_t hash = Fnv1a(url);
    hash = Fnv1a(entry.etag, hash);
    hash = Fnv1a(entry.lastModified, hash);
    return Fnv1a(entry.body, hash);
}

// The first line of the entry: its tag, the sizes of the four parts and their checksum.
std::string EntryHead(const std::string& url, const HttpCache::Entry& entry) {
    char head[160];
    std::snprintf(head, sizeof head, "%s %zu %zu %zu %zu %016" PRIx64 "\n", kEntryTag, url.size(),
                  entry.etag.size(), entry.lastModified.size(), entry.body.size(),
                  Checksum(url, entry));
    return head;
}

// The entry in bytes when they hold one for url, whole and unchanged. The body, the last part,
// keeps the bytes' memory: a body of megabytes is never in memory twice.
std::optional<HttpCache::Entry> Parse(std::string bytes, const std::string& url) {
    const size_t lineEnd = bytes.find('\n');
    if (lineEnd == std::string::npos || lineEnd > 200)
        return std::nullopt;
    const std::string head = bytes.substr(0, lineEnd);
    char tag[sizeof kEntryTag + 1] = {};
    size_t sizes[4] = {};
    std::uint64_t checksum = 0;
    int consumed = 0;
    if (std::sscanf(head.c_str(), "%19s %zu %zu %zu %zu %16" SCNx64 "%n", tag, &sizes[0], &sizes[1],
                    &sizes[2], &sizes[3], &checksum, &consumed) != 6 ||
        static_cast<size_t>(consumed) != head.size() || std::string_view(tag) != kEntryTag)
        return std::nullopt;
    size_t at = lineEnd + 1;
    std::string_view fields[4];
    for (int i = 0; i < 4; ++i) {
        if (sizes[i] > bytes.size() - at)
            return std::nullopt;
        fields[i] = std::string_view(bytes).substr(at, sizes[i]);
        at += sizes[i];
    }
    if (at != bytes.size() || fields[0] != url)
        return std::nullopt;
    HttpCache::Entry entry{std::string(fields[1]), std::string(fields[2]), {}};
    const size_t bodyStart = static_cast<size_t>(fields[3].data() - bytes.data());
    entry.body = std::move(bytes);
    entry.body.erase(0, bodyStart);
    if (Checksum(url, entry) != checksum)
        return std::nullopt;
    return entry;
}

// The whole file at path, when it is a regular file of at most `limit` bytes that reads whole.
std::optional<std::string> ReadWhole(const std::string& path, std::uint64_t limit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) <= limit) {
        std::string read(static_cast<size_t>(info.st_size), '\0');
        size_t done = 0;
        ssize_t count = 1;
        while (done < read.size() &&
               (count = ::read(fd, read.data() + done, read.size() - done)) > 0)
            done += static_cast<size_t>(count);
        if (done == read.size() && count >= 0)
            bytes = std::move(read);
    }
    ::close(fd);
    return bytes;
}

}  // namespace

HttpCache::HttpCache(std::string directory, std::uint64_t maxBytes)
    : m_directory(std::move(directory)), m_maxBytes(maxBytes) {}

std::string HttpCache::Directory() const {
    if (!m_directory.empty())
        return m_directory;
    std::string base;
    if (const char* cacheHome = std::getenv("XDG_CACHE_HOME"); cacheHome && *cacheHome == '/')
        base = cacheHome;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.cache";
    else
        return {};
    return base + "/" + ApplicationName() + "/http";
}

std::string HttpCache::EntryPath(const std::string& url) const {
    char name[32];
    std::snprintf(name, sizeof name, "%016" PRIx64 ".entry", Fnv1a(url));
    return Directory() + "/" + name;
}

std::optional<HttpCache::Entry> HttpCache::Find(const std::string& url) const {
    if (Directory().empty())
        return std::nullopt;
    const std::string path = EntryPath(url);
    // The head, the address and the validators come on top of the largest body kept.
    std::optional<std::string> bytes = ReadWhole(path, m_maxBytes + (1u << 20));
    std::optional<Entry> entry = bytes ? Parse(std::move(*bytes), url) : std::nullopt;
    // A damaged entry, or one of another address with the same hash, would only be read again.
    if (!entry)
        ::unlink(path.c_str());
    return entry;
}

void HttpCache::Store(const std::string& url, const Entry& entry) const {
    const std::string folder = Directory();
    if (folder.empty())
        return;
    const std::string path = EntryPath(url);
    if ((entry.etag.empty() && entry.lastModified.empty()) || entry.body.size() > m_maxBytes) {
        ::unlink(path.c_str());
        return;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    // Written part by part: the body, megabytes for a large list, is not copied.
    const std::string head = EntryHead(url, entry);
    atomicfile::Replacement replacement(path, 0600);
    int failure = replacement.Error();
    for (const std::string_view part :
         {std::string_view(head), std::string_view(url), std::string_view(entry.etag),
          std::string_view(entry.lastModified), std::string_view(entry.body)}) {
        if (failure == 0 && !atomicfile::WriteAll(replacement.Fd(), part))
            failure = errno;
    }
    if (failure == 0 && replacement.Commit() == 0)
        Trim(folder, path);
}

void HttpCache::Touch(const std::string& url) const {
    if (!Directory().empty())
        ::utimensat(AT_FDCWD, EntryPath(url).c_str(), nullptr, 0);
}

void HttpCache::Trim(const std::string& folder, const std::string& kept) const {
    struct File {
        fs::file_time_type time;
        std::uint64_t size;
        fs::path path;
    };
    std::vector<File> files;
    std::uint64_t total = 0;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored))
            continue;
        const std::uint64_t size = it->file_size(ignored);
        total += size;
        if (it->path() != kept)
            files.push_back({it->last_write_time(ignored), size, it->path()});
    }
    std::sort(files.begin(), files.end(),
              [](const File& a, const File& b) { return a.time < b.time; });
    for (const File& file : files) {
        if (total <= m_maxBytes)
            break;
        std::error_code ignored;
        if (fs::remove(file.path, ignored))
            total -= file.size;
    }
}
