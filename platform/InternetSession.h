#pragma once

#include <memory>
#include <stdexcept>
#include <string>

class TransferWatch;

// A download that could not be carried out: the address could not be opened (unknown host,
// refused connection, malformed address, missing local file), the server stalled, or the body
// was too large. what() is the platform's description of the failure.
class DownloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A download stopped because its task was cancelled: nothing to tell the user.
class DownloadCancelled : public DownloadError {
public:
    using DownloadError::DownloadError;
};

// The process-wide internet handle: a plain GET that accepts gzip and deflate, the
// application's name as user agent, proxies from the environment, redirects followed,
// certificates verified. The status of the response is not examined: whatever body arrives is
// returned byte for byte, decoded; a document the server says has not changed since the copy
// the session keeps (304) is returned from that copy.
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

    // The watch that the downloads report to and that can cancel them (null: none). One task
    // downloads at a time; it sets its watch for as long as it runs.
    static void SetWatch(TransferWatch* watch);
    static TransferWatch* Watch();
};
