#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "platform/HttpCache.h"
#include "platform/InternetSession.h"

// Bounds that keep a dead or hostile server from freezing the program or exhausting memory.
// Each breach raises DownloadError like any other failed download.
struct DownloadLimits {
    // To resolve the name and establish the connection.
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(30);
    // The body must begin within one window and then bring at least this rate over every
    // window (see TransferPace): any working line does a hundred times better, and a document
    // of a few kilobytes arrives whole long before a window ends.
    std::size_t minBytesPerSecond = 1024;
    std::chrono::milliseconds rateWindow = std::chrono::seconds(30);
    // The whole download, however fast it still is: the largest list (the body cap) arrives
    // within it over a line of 1 Mbit/s.
    std::chrono::milliseconds totalTime = std::chrono::minutes(10);
    std::size_t maxBodyBytes = 64u << 20;  // 64 MiB; applies to local files as well
    long maxRedirects = 10;
};

// The real internet session over libcurl. One easy handle is reused for every download, so
// connections to the same server are kept alive between documents; a mutex makes the session
// safe to share between threads. "file:" addresses are read here, not by curl, because curl
// does no line-end translation and cannot name a file relative to the current directory.
// Bodies may arrive compressed with gzip or deflate; the limits apply to them decoded. With a
// cache, each web document is asked for on the condition that it changed since the copy kept
// there, and a 304 answer returns the copy.
class CurlSession : public InternetSession {
public:
    explicit CurlSession(DownloadLimits limits = {}, std::unique_ptr<HttpCache> cache = nullptr);
    ~CurlSession() override;
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    std::string Get(const std::string& url) override;

private:
    std::string Download(const std::string& url);
    std::string ReadLocalFile(const std::string& url) const;

    DownloadLimits m_limits;
    std::unique_ptr<HttpCache> m_cache;
    void* m_curl = nullptr;  // the curl easy handle
    std::string m_errorBuffer;
    std::mutex m_mutex;
};
