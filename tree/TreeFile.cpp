#include "tree/TreeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "tree/ItemTree.h"

namespace treefile {

std::string AbsoluteName(const std::string& fileName) {
    std::error_code ignored;
    return std::filesystem::absolute(fileName, ignored).string();
}

namespace {

constexpr uint16_t kWideMarker = 0xFFFE;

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
    if (lines.size() < 0xFFFF) {
        PutLe(out, lines.size(), 2);
    } else {
        PutLe(out, 0xFFFF, 2);
        PutLe(out, lines.size(), 4);
    }
    for (const std::string& line : lines) {
        PutLength(out, line.size());
        out += line;
    }
    return out;
}

bool DecodeLines(std::string_view bytes, std::vector<std::string>& lines) {
    Reader reader(bytes);
    uint32_t count = 0;
    if (!reader.Get(2, count) || (count == 0xFFFF && !reader.Get(4, count)))
        return false;
    std::vector<std::string> read;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t n = 0;
        bool wide = false;
        std::string_view text;
        if (!reader.Length(n, wide) || !reader.Bytes(wide ? 2 * static_cast<size_t>(n) : n, text))
            return false;
        read.push_back(wide ? FromUtf16(text) : std::string(text));
    }
    lines = std::move(read);
    return true;
}

LoadOutcome LoadLines(const std::string& fileName, std::vector<std::string>& lines,
                      std::string& reason) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return LoadOutcome::Missing;
    std::string bytes;
    int error = fd < 0 ? errno : 0;
    char buffer[65536];
    for (ssize_t got; error == 0 && (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            bytes.append(buffer, static_cast<size_t>(got));
        else if (errno != EINTR)
            error = errno;
    }
    if (fd >= 0)
        ::close(fd);
    if (error != 0) {
        reason = std::strerror(error);
        return LoadOutcome::Unreadable;
    }
    if (!DecodeLines(bytes, lines)) {
        reason = "it ends before its last line";
        return LoadOutcome::Unreadable;
    }
    return LoadOutcome::Loaded;
}

bool SaveLines(const std::string& fileName, const std::vector<std::string>& lines,
               std::string& error) {
    for (const std::string& line : lines) {
        if (line.size() > UINT32_MAX) {
            error = FileErrorText(fileName, EFBIG);
            return false;
        }
    }
    // A new file stays private to the user; an existing one keeps its permissions.
    const int failure = atomicfile::Replace(fileName, EncodeLines(lines), 0600);
    if (failure != 0) {
        error = FileErrorText(fileName, failure);
        return false;
    }
    return true;
}

}  // namespace treefile

void CItemTree::OnAttach() {
    if (m_strFileName.empty())
        return;
    std::vector<std::string> lines;
    std::string reason;
    switch (treefile::LoadLines(m_strFileName, lines, reason)) {
        case treefile::LoadOutcome::Loaded:
            ReadItemLines(lines);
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
    if (m_strFileName.empty())
        return true;
    std::vector<std::string> lines;
    WriteItemLines(lines, TVI_ROOT);
    if (!treefile::SaveLines(m_strFileName, lines, error))
        return false;
    m_nSavedRevision = m_nRevision;
    return true;
}

void CItemTree::OnDestroy() {
    std::string error;
    if (!SaveFile(error))
        ShowMessage(error, MessageIcon::Warning);
}
