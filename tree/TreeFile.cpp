#include "tree/TreeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <memory>

#include "platform/AtomicFile.h"
#include "tree/ItemTree.h"

namespace treefile {

std::string AbsoluteName(const std::string& fileName) {
    std::error_code ignored;
    return std::filesystem::absolute(fileName, ignored).string();
}

namespace {

constexpr uint16_t kWideMarker = 0xFFFE;
// What a save keeps in memory at most before it writes: the file itself may be far larger.
constexpr size_t kWriteBufferSize = 256 * 1024;

void PutLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutLength(std::string& out, size_t n) {
    if (n < 0xFF) {
        PutLe(out, n, 1);
    } else if (n < kWideMarker) {
        PutLe(out, 0xFF, 1);
        PutLe(out, n, 2);
    } else {
        PutLe(out, 0xFFFFFF, 3);
        PutLe(out, n, 4);
    }
}

void PutCount(std::string& out, size_t count) {
    if (count < 0xFFFF) {
        PutLe(out, count, 2);
    } else {
        PutLe(out, 0xFFFF, 2);
        PutLe(out, count, 4);
    }
}

// Encodes lines and puts them out through a buffer of fixed size; a line larger than the
// buffer is written directly.
//
// While every byte so far equals the file being replaced, the lines are only compared with
// that file, read in steps of the buffer's size: a save of the bytes the file holds already (a
// refresh that changed nothing) writes nothing and leaves the file as it is, without the cost
// of a flush to disk. At the first difference the equal part is copied over from that file,
// and writing takes over.
class LineStream {
public:
    // previousFd: the file being replaced, read from its start; -1 when there is none.
    LineStream(int fd, int previousFd) : m_fd(fd), m_previousFd(previousFd) {
        if (m_previousFd >= 0)
            m_previous.reset(new char[kWriteBufferSize]);
    }

    void Count(size_t count) {
        m_prefix.clear();
        PutCount(m_prefix, count);
        Put(m_prefix);
    }

    void Add(std::string_view line) {
        ++m_lines;
        if (m_error != 0)
            return;
        if (line.size() > UINT32_MAX) {
            m_error = EFBIG;
            return;
        }
        m_prefix.clear();
        PutLength(m_prefix, line.size());
        Put(m_prefix);
        Put(line);
    }

    // The errno of the first failure, 0 when every line was put out.
    int Finish() {
        // The previous file is longer, or could not be read to its end: not the same bytes.
        if (Comparing() && (!AtEndOfPrevious() || m_bPreviousFailed))
            StopComparing();
        Flush();
        return m_error;
    }
    size_t Lines() const { return m_lines; }
    // After Finish: the bytes are those of the previous file, and nothing was written.
    bool Unchanged() const { return Comparing(); }

private:
    bool Comparing() const { return m_previous != nullptr; }

    void Put(std::string_view bytes) {
        if (m_error != 0)
            return;
        if (Comparing()) {
            const size_t same = Compare(bytes);
            if (same == bytes.size())
                return;
            StopComparing();
            bytes.remove_prefix(same);
        }
        if (m_buffer.size() + bytes.size() > kWriteBufferSize)
            Flush();
        if (bytes.size() >= kWriteBufferSize)
            Write(bytes);
        else
            m_buffer += bytes;
    }

    // How many of the bytes are known to equal the next ones of the previous file: all of
    // them, or fewer at a difference (then the count stops at the start of a compared step).
    size_t Compare(std::string_view bytes) {
        size_t same = 0;
        while (same < bytes.size()) {
            if (m_previousAt == m_previousRead && !ReadPrevious())
                break;
            const size_t size = std::min(bytes.size() - same, m_previousRead - m_previousAt);
            if (std::memcmp(m_previous.get() + m_previousAt, bytes.data() + same, size) != 0)
                break;
            m_previousAt += size;
            m_matched += size;
            same += size;
        }
        return same;
    }

    // Reads the next step of the previous file; false at its end or on an error.
    bool ReadPrevious() {
        for (;;) {
            const ssize_t got = ::read(m_previousFd, m_previous.get(), kWriteBufferSize);
            if (got < 0 && errno == EINTR)
                continue;
            m_previousAt = 0;
            m_previousRead = got > 0 ? static_cast<size_t>(got) : 0;
            m_bPreviousFailed = m_bPreviousFailed || got < 0;
            return got > 0;
        }
    }

    bool AtEndOfPrevious() { return m_previousAt == m_previousRead && !ReadPrevious(); }

    // Copies the bytes found equal so far from the previous file, which were read moments ago.
    void StopComparing() {
        for (size_t at = 0; at < m_matched && m_error == 0;) {
            const size_t size = std::min(m_matched - at, kWriteBufferSize);
            const ssize_t got = ::pread(m_previousFd, m_previous.get(), size, off_t(at));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                m_error = got == 0 ? EIO : errno;
            else
                Write({m_previous.get(), static_cast<size_t>(got)});
            at += got > 0 ? static_cast<size_t>(got) : 0;
        }
        m_previous.reset();
        m_buffer.reserve(kWriteBufferSize);
    }

    void Flush() {
        if (!m_buffer.empty())
            Write(m_buffer);
        m_buffer.clear();
    }

    void Write(std::string_view bytes) {
        if (m_error == 0 && !atomicfile::WriteAll(m_fd, bytes))
            m_error = errno;
    }

    int m_fd;
    int m_previousFd;
    // A step of the previous file while comparing, its bytes read and compared; null: writing.
    std::unique_ptr<char[]> m_previous;
    size_t m_previousRead = 0;
    size_t m_previousAt = 0;
    size_t m_matched = 0;            // bytes found equal to the previous file's
    bool m_bPreviousFailed = false;  // a read of the previous file failed
    std::string m_prefix;            // the length prefix of the line being put out
    std::string m_buffer;
    size_t m_lines = 0;
    int m_error = 0;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    bool Get(int bytes, uint32_t& value) {
        if (m_bytes.size() - m_pos < static_cast<size_t>(bytes))
            return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<uint32_t>(static_cast<unsigned char>(m_bytes[m_pos++])) << (8 * i);
        return true;
    }

    // A length prefix; `wide` tells whether the wide-character marker came first.
    bool Length(uint32_t& n, bool& wide) {
        wide = false;
        if (!Get(1, n))
            return false;
        if (n < 0xFF)
            return true;
        if (!Get(2, n))
            return false;
        if (n == kWideMarker) {
            bool again = false;
            if (!Length(n, again) || again)
                return false;
            wide = true;
            return true;
        }
        return n < 0xFFFF || Get(4, n);
    }

    bool Bytes(size_t n, std::string_view& out) {
        if (m_bytes.size() - m_pos < n)
            return false;
        out = m_bytes.substr(m_pos, n);
        m_pos += n;
        return true;
    }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

// UTF-16 little-endian to the locale's character set; characters it cannot hold, and lone
// surrogates, become "?".
std::string FromUtf16(std::string_view bytes) {
    std::string out;
    char buffer[MB_LEN_MAX];
    auto unit = [&](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
    };
    const size_t units = bytes.size() / 2;
    for (size_t i = 0; i < units; ++i) {
        uint32_t code = unit(i);
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(++i) - 0xDC00);
        } else if (code >= 0xD800 && code < 0xE000) {
            out.push_back('?');
            continue;
        }
        std::mbstate_t state{};
        const size_t written = std::wcrtomb(buffer, static_cast<wchar_t>(code), &state);
        if (written == static_cast<size_t>(-1))
            out.push_back('?');
        else
            out.append(buffer, written);
    }
    return out;
}

std::string FileErrorText(const std::string& fileName, int error) {
    const std::string name = AbsoluteName(fileName);
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return "Access to " + name + " was denied.";
        case ENOSPC:
        case EDQUOT:
            return "There is not enough space on the disk to write " + name + ".";
        case ENOENT:
        case ENOTDIR:
            return "The folder of " + name + " was not found.";
        default:
            return "An unexpected error occurred while writing " + name + ": " +
                   std::strerror(error) + ".";
    }
}

}  // namespace

std::string EncodeLines(const std::vector<std::string>& lines) {
    std::string out;
    PutCount(out, lines.size());
    for (const std::string& line : lines) {
        PutLength(out, line.size());
        out += line;
    }
    return out;
}

bool DecodeLines(std::string_view bytes, std::vector<std::string_view>& lines,
                 std::deque<std::string>& converted) {
    Reader reader(bytes);
    uint32_t count = 0;
    if (!reader.Get(2, count) || (count == 0xFFFF && !reader.Get(4, count)))
        return false;
    std::vector<std::string_view> read;
    std::deque<std::string> wideLines;
    // Every line takes a byte at least: a count beyond the bytes cannot reserve too much.
    read.reserve(std::min<size_t>(count, bytes.size()));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = 0;
        bool wide = false;
        std::string_view text;
        if (!reader.Length(n, wide) || !reader.Bytes(wide ? 2 * static_cast<size_t>(n) : n, text))
            return false;
        if (wide)
            text = wideLines.emplace_back(FromUtf16(text));
        read.push_back(text);
    }
    lines = std::move(read);
    converted = std::move(wideLines);
    return true;
}

bool DecodeLines(std::string_view bytes, std::vector<std::string>& lines) {
    std::vector<std::string_view> views;
    std::deque<std::string> converted;
    if (!DecodeLines(bytes, views, converted))
        return false;
    lines.assign(views.begin(), views.end());
    return true;
}

LoadOutcome FileLines::Load(const std::string& fileName, std::string& reason) {
    m_lines.clear();
    m_converted.clear();
    m_bytes = PageBlock();
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return LoadOutcome::Missing;
    int error = fd < 0 ? errno : 0;
    // One read of the size the file has, and one byte more to see that it has ended; a file
    // that grows meanwhile is read on in larger steps. The bytes are pages of their own: a tree
    // that takes them over (TakeBytes) keeps its texts in them, and gives them back to the
    // system when it is cleared.
    struct stat info {};
    const size_t expected = error == 0 && ::fstat(fd, &info) == 0 && info.st_size > 0
                                ? static_cast<size_t>(info.st_size) + 1
                                : 4096;
    PageBlock bytes(error == 0 ? expected : 0, PageBlock::AtOnce);
    size_t size = 0;
    while (error == 0) {
        if (size == bytes.size()) {
            PageBlock larger(2 * bytes.size(), PageBlock::AtOnce);
            std::memcpy(larger.data(), bytes.data(), size);
            bytes = std::move(larger);
        }
        const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (got == 0)
            break;
        if (got > 0)
            size += static_cast<size_t>(got);
        else if (errno != EINTR)
            error = errno;
    }
    if (fd >= 0)
        ::close(fd);
    if (error != 0) {
        reason = std::strerror(error);
        return LoadOutcome::Unreadable;
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), size);
    if (!DecodeLines(text, m_lines, m_converted)) {
        reason = "it ends before its last line";
        return LoadOutcome::Unreadable;
    }
    m_bytes = std::move(bytes);
    return LoadOutcome::Loaded;
}

LoadOutcome LoadLines(const std::string& fileName, std::vector<std::string>& lines,
                      std::string& reason) {
    FileLines file;
    const LoadOutcome outcome = file.Load(fileName, reason);
    if (outcome == LoadOutcome::Loaded)
        lines.assign(file.Lines().begin(), file.Lines().end());
    return outcome;
}

bool SaveLines(const std::string& fileName, size_t count, const LineSource& source,
               std::string& error) {
    // A new file stays private to the user; an existing one keeps its permissions.
    atomicfile::Replacement replacement(fileName, 0600);
    int failure = replacement.Error();
    bool unchanged = false;
    if (failure == 0) {
        // Opened with the replacement's lock held: no other save changes it meanwhile.
        const int previous = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        LineStream stream(replacement.Fd(), previous);
        stream.Count(count);
        source([&stream](std::string_view line) { stream.Add(line); });
        failure = stream.Finish();
        unchanged = stream.Unchanged();
        if (previous >= 0)
            ::close(previous);
        // A source that gives another number of lines than it announced must not leave a file
        // that reads back wrongly.
        if (failure == 0 && stream.Lines() != count)
            failure = EIO;
    }
    if (failure == 0 && !unchanged)
        failure = replacement.Commit();
    if (failure != 0) {
        error = FileErrorText(fileName, failure);
        return false;
    }
    return true;
}

bool SaveLines(const std::string& fileName, const std::vector<std::string>& lines,
               std::string& error) {
    return SaveLines(
        fileName, lines.size(),
        [&lines](const auto& add) {
            for (const std::string& line : lines)
                add(line);
        },
        error);
}

}  // namespace treefile

void CItemTree::OnAttach() {
    if (m_strFileName.empty())
        return;
    treefile::FileLines file;
    std::string reason;
    switch (file.Load(m_strFileName, reason)) {
        case treefile::LoadOutcome::Loaded:
            // The names and data of the items stay where the file's bytes lie.
            m_storage.Adopt(file.TakeBytes());
            ReadItemLines(file.Lines().data(), file.Lines().size());
            break;
        case treefile::LoadOutcome::Missing:
            break;
        case treefile::LoadOutcome::Unreadable:
            SetAsideUnreadableFile(reason);
            break;
    }
    m_nSavedRevision = m_nRevision;
}

// Keeps the bytes of a file that cannot be read for the user, instead of saving over them.
void CItemTree::SetAsideUnreadableFile(const std::string& reason) {
    const std::string name = treefile::AbsoluteName(m_strFileName);
    const std::string aside = atomicfile::SetAside(m_strFileName);
    const int error = errno;
    if (aside.empty()) {
        ShowMessage("The saved tree " + name + " cannot be read (" + reason +
                        ") and cannot be moved aside (" + std::strerror(error) +
                        "). The tree starts empty and is not saved until the next start.",
                    MessageIcon::Warning);
        m_strFileName.clear();
        return;
    }
    ShowMessage("The saved tree " + name + " cannot be read (" + reason +
                    "). It has been kept as " + treefile::AbsoluteName(aside) +
                    ", and the tree starts empty.",
                MessageIcon::Warning);
}

bool CItemTree::SaveFile(std::string& error) {
    if (!WriteFile(error))
        return false;
    m_nSavedRevision = m_nRevision;
    return true;
}

bool CItemTree::WriteFile(std::string& error) const {
    if (m_strFileName.empty())
        return true;
    const auto everyLine = [this](const std::function<void(std::string_view)>& add) {
        ForEachItemLine(GetRootItem(), add);
    };
    return treefile::SaveLines(m_strFileName, static_cast<size_t>(m_nCount), everyLine, error);
}

void CItemTree::OnDestroy() {
    std::string error;
    if (!SaveFile(error))
        ShowMessage(error, MessageIcon::Warning);
}
