#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/RegistryHive.h"

// The per-user registry hive on disk: $XDG_CONFIG_HOME/Corvane.Net/registry.reg (XDG_CONFIG_HOME
// defaults to ~/.config). Every process that uses the registry layer shares this one file.
//
// Readers take the file as it is; renames are atomic, so they always see a whole hive. Writers
// take an advisory lock (flock on "registry.reg.lock" beside the hive), read the current file
// again, apply their change, write "registry.reg.tmp", flush it to disk and rename it into
// place; two processes writing at once never lose each other's values, and a crash or a full
// disk leaves the previous file as it was.
//
// A file with lines that cannot be read (a hand edit gone wrong) keeps the rest: its bytes are
// first copied to "registry.reg.broken-<date>-<time>", then what could be read replaces it.
// Until that copy exists the file is not replaced, and writes fail.
namespace registry {

std::filesystem::path HivePath();

// The hive as it is now. Reads are cached while the file stays the same (inode, size, time).
std::shared_ptr<const RegistryHive> ReadHive();

// Applies change to the current hive and stores the result. Returns false, with a problem
// reported, when the hive could not be read or written; the file on disk is then unchanged.
bool UpdateHive(const std::function<void(RegistryHive&)>& change);

// What the store tells the user: a file that was repaired or cannot be read, a write that
// failed; each a sentence that names the file. Without a handler they go to stderr. A handler
// gets each one once the store has let go of its lock, so it may open a modal message box. A
// problem the same as the one before is not told again until a write has succeeded.
using ProblemHandler = std::function<void(const std::string& problem)>;
void SetProblemHandler(ProblemHandler handler);

// Groups the updates of this process into one write: from construction to destruction the
// lock is held, reads see the pending changes and the file is replaced once, at the end.
// Batches nest; the outermost one writes.
class HiveBatch {
public:
    HiveBatch();
    ~HiveBatch();
    HiveBatch(const HiveBatch&) = delete;
    HiveBatch& operator=(const HiveBatch&) = delete;

    // Writes the pending changes now (outermost batch only); false when the write failed.
    bool Commit();
};

}  // namespace registry
