#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

// Replacing files so that a crash, a kill or a full disk never leaves a half-written one.
//
// A file is written to "<target>.tmp" beside it, flushed and renamed into place. The target is
// the file the path names after following symbolic links, so a link (a managed dot-file) stays
// a link and its target gets the new bytes. Every writer of one target uses the same temporary
// name and holds an advisory lock on that temporary file while it writes: writers never mix
// their bytes, and a writer killed half-way leaves one temporary file behind at most, which the
// next write of that target takes over.
namespace atomicfile {

// Writes all of bytes to fd, retrying short and interrupted writes. False with errno set when
// the file takes no more (a full disk reports EIO when write returns 0).
bool WriteAll(int fd, std::string_view bytes);

// Makes a rename inside the folder of path durable; a failure leaves a complete file either way.
void SyncFolderOf(const std::string& path);

// The file that a write to path replaces: path itself, or the end of the chain of symbolic
// links it starts, which need not exist yet. Empty, with ELOOP in error, when the chain does
// not end.
std::string ResolveLinks(const std::string& path, int& error);

// One replacement of a file in progress: the locked, emptied temporary file of its target.
// Write the bytes to Fd(), then Commit(); a replacement that is not committed removes its
// temporary file. An existing target keeps its permissions; a new one gets newFileMode.
class Replacement {
public:
    Replacement(const std::string& path, mode_t newFileMode);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The temporary file, or -1 when it could not be prepared (Error() says why).
    int Fd() const { return m_fd; }
    // The errno of the step that failed, 0 while every step succeeded.
    int Error() const { return m_error; }
    // Flushes the temporary file to disk and renames it over the target. Returns the errno of
    // the failed step, 0 on success; the target is untouched unless the rename happened.
    int Commit();

private:
    void Open(mode_t newFileMode);

    std::string m_target;
    std::string m_temporary;
    int m_fd = -1;
    int m_error = 0;
};

// Replaces the file at path with bytes through a Replacement. On failure the old file is
// untouched, no temporary file is left, and the result is the errno of the failed step
// (0 on success).
int Replace(const std::string& path, std::string_view bytes, mode_t newFileMode = 0644);

// Moves a file that cannot be read out of the way, keeping its bytes for the user: renames the
// file path names (through symbolic links) to "<name>.broken-<date>-<time>", adding "-2", "-3"
// ... when that name is taken. Returns the new name, or empty with errno set when the rename
// failed.
std::string SetAside(const std::string& path);

// Keeps a copy of bytes that could not be read under the first free name of those SetAside
// gives path, flushed to disk. Returns the name written, or empty with errno set.
std::string CopyAside(const std::string& path, std::string_view bytes);

}  // namespace atomicfile
