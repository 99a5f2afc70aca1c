#pragma once

#include <memory>
#include <stdexcept>
#include <string>

// A download that could not be carried out: the address could not be opened (unknown host,
// refused connection, malformed address, missing local file), the server stalled, or the body
// was too large. what() is the platform's description of the failure.
class DownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The process-wide internet handle: a plain GET with no extra headers, the application's name
// as user agent, proxies from the environment, redirects followed, certificates verified.
// The status of the response is not examined: whatever body arrives is returned byte for byte.
// "file:" addresses name local files, read in text mode (CR before LF dropped).
class InternetSession {
public:
    virtual ~InternetSession() = default;

    // Throws DownloadError when the address cannot be opened or read.
    virtual std::string Get(const std::string& url) = 0;

    // The session every document downloads through. The first call opens the real session,
    // which then lives until the process ends.
    static InternetSession& Shared();

    // Replaces the shared session (tests inject failures or recorders); null restores the
    // real one. The caller keeps ownership and must outlive its use.
    static void SetShared(InternetSession* session);
};
