#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The last good body of each web address with what the server said identifies it (ETag,
// Last-Modified), kept on disk so that a download can ask whether the document changed
// (If-None-Match, If-Modified-Since) and, when the server says it has not (304), take the copy
// instead of the whole document again.
//
// One file per address, named after a hash of it and holding the address itself, the two
// validators, the body and a checksum of all of them. An entry that cannot be read whole, or
// whose checksum or address does not match, counts as missing and is removed: the cache only
// ever saves a download, it never fails one. Entries are written to a temporary file and
// renamed into place; after each write the oldest entries go until the cache is within its
// size.
class HttpCache {
public:
    static constexpr std::uint64_t kDefaultMaxBytes = 128u << 20;

    struct Entry {
        std::string etag;          // empty when the server sent none
        std::string lastModified;  // the same
        std::string body;
    };

    // A cache in `directory`, made when the first entry is stored. An empty name stands for
    // the program's folder in the user's cache folder, "$XDG_CACHE_HOME/<program>/http"
    // ("~/.cache" when XDG_CACHE_HOME is not set), looked up at each use.
    explicit HttpCache(std::string directory = {}, std::uint64_t maxBytes = kDefaultMaxBytes);

    // The entry kept for url, or nothing.
    std::optional<Entry> Find(const std::string& url) const;
    // Keeps the entry for url in place of the one before, unless it has no validator (then the
    // one before goes, since it no longer describes the document) or alone exceeds the size.
    void Store(const std::string& url, const Entry& entry) const;
    // Marks url's entry as just used, so that trimming takes older ones first.
    void Touch(const std::string& url) const;

    // The folder the entries are in now; empty when there is none (no home at all).
    std::string Directory() const;
    // The file of url's entry.
    std::string EntryPath(const std::string& url) const;

private:
    // Removes the oldest entries but `kept` until the folder holds at most m_maxBytes.
    void Trim(const std::string& folder, const std::string& kept) const;

    std::string m_directory;
    std::uint64_t m_maxBytes;
};
