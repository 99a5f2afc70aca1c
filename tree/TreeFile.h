#pragma once

#include <string>
#include <string_view>
#include <vector>

// The tree file ("Sentinex.dat"): the line list of the whole tree as a count and length-prefixed
// strings, little-endian, with no header. The count takes 2 bytes below 0xFFFF, else FF FF and
// 4 bytes. A line below 255 bytes takes a 1-byte length; up to 0xFFFD, FF and 2 bytes; else
// FF FF FF and 4 bytes. On reading, FF FE FF marks a line of UTF-16 characters, counted by a
// second length of the same form and converted to the locale's character set.
namespace treefile {

std::string EncodeLines(const std::vector<std::string>& lines);
// False when the bytes end before the last line does; `lines` is then left untouched.
bool DecodeLines(std::string_view bytes, std::vector<std::string>& lines);

// The file's name as the user finds it: absolute, against the current directory.
std::string AbsoluteName(const std::string& fileName);

enum class LoadOutcome { Loaded, Missing, Unreadable };
// Reads the lines of the file. For Unreadable (the file cannot be opened or read, or it ends
// before its last line) `reason` says why; `lines` is only changed for Loaded.
LoadOutcome LoadLines(const std::string& fileName, std::vector<std::string>& lines,
                      std::string& reason);
// Writes a temporary file beside the target, flushes it to disk and renames it into place, so
// the file saved before stays whole when anything fails; a symbolic link keeps pointing at its
// target, which gets the new bytes. On failure `error` names the file and the reason.
bool SaveLines(const std::string& fileName, const std::vector<std::string>& lines,
               std::string& error);

}  // namespace treefile
