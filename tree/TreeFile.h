#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/PageBlock.h"

// The tree file ("Sentinex.dat"): the line list of the whole tree as a count and length-prefixed
// strings, little-endian, with no header. The count takes 2 bytes below 0xFFFF, else FF FF and
// 4 bytes. A line below 255 bytes takes a 1-byte length; up to 0xFFFD, FF and 2 bytes; else
// FF FF FF and 4 bytes. On reading, FF FE FF marks a line of UTF-16 characters, counted by a
// second length of the same form and converted to the locale's character set.
namespace treefile {

std::string EncodeLines(const std::vector<std::string>& lines);
// False when the bytes end before the last line does; `lines` is then left untouched.
bool DecodeLines(std::string_view bytes, std::vector<std::string>& lines);
// The same in place: the lines are views into `bytes`, except wide lines, whose conversions
// `converted` holds.
bool DecodeLines(std::string_view bytes, std::vector<std::string_view>& lines,
                 std::deque<std::string>& converted);

// The file's name as the user finds it: absolute, against the current directory.
std::string AbsoluteName(const std::string& fileName);

enum class LoadOutcome { Loaded, Missing, Unreadable };

// The lines of a file read whole in one read and decoded in place: they stay valid as long as
// this object lives, and no line costs a copy or an allocation of its own.
class FileLines {
public:
    // For Unreadable (the file cannot be opened or read, or it ends before its last line)
    // `reason` says why, and there are no lines.
    LoadOutcome Load(const std::string& fileName, std::string& reason);
    const std::vector<std::string_view>& Lines() const { return m_lines; }
    // The bytes most lines point into, for the caller to keep as long as it uses them.
    PageBlock TakeBytes() { return std::move(m_bytes); }

private:
    PageBlock m_bytes;
    std::deque<std::string> m_converted;
    std::vector<std::string_view> m_lines;
};

// Reads the lines of the file, as FileLines does, into strings of their own; `lines` is only
// changed for Loaded.
LoadOutcome LoadLines(const std::string& fileName, std::vector<std::string>& lines,
                      std::string& reason);

// Hands every line to `add`, in order; a line is read during its call only.
using LineSource = std::function<void(const std::function<void(std::string_view)>& add)>;
// Writes a temporary file beside the target, flushes it to disk and renames it into place, so
// the file saved before stays whole when anything fails; a symbolic link keeps pointing at its
// target, which gets the new bytes. The `count` lines of `source` are encoded as they come and
// written through a buffer of fixed size, so no copy of the whole file is ever in memory. When
// the bytes turn out to be those the file holds already, nothing is written or flushed and the
// file stays as it is. On failure `error` names the file and the reason.
bool SaveLines(const std::string& fileName, size_t count, const LineSource& source,
               std::string& error);
bool SaveLines(const std::string& fileName, const std::vector<std::string>& lines,
               std::string& error);

}  // namespace treefile
