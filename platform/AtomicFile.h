#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace atomicfile {

// Writes all of bytes to fd, retrying short and interrupted writes. False with errno set when
// the file takes no more (a full disk reports EIO when write returns 0).
bool WriteAll(int fd, std::string_view bytes);

// Makes a rename inside the folder of path durable; a failure leaves a complete file either way.
void SyncFolderOf(const std::string& path);

// Replaces the file at path with bytes so that a crash or a full disk never leaves a half-written
// file: the bytes go to a new temporary file beside it, which is flushed and renamed into place.
// An existing file keeps its permissions; a new one gets newFileMode. On failure the old file is
// untouched, no temporary file is left, and the result is the errno of the failed step
// (0 on success).
int Replace(const std::string& path, std::string_view bytes, mode_t newFileMode = 0644);

}  // namespace atomicfile
