#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

// An HTTP server on 127.0.0.1, answering on a background thread from the moment
// it is constructed until it is destroyed. It serves documents registered by path; every other
// path gets a 404 page with a body. Each request is logged with its headers, so callers can
// check exactly what a client sent. Like a real server it answers a request whose
// If-None-Match names the document's ETag, or whose If-Modified-Since repeats its
// Last-Modified, with "304 Not Modified" and no body.
class LoopbackServer {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct Document {
        std::string body;
        std::string contentType = "text/html";
        int status = 200;
        Headers headers = {};            // sent in addition to Content-Type and Content-Length
        bool gzip = false;               // sent gzip-compressed to a client that accepts it
        std::size_t bytesPerSecond = 0;  // the body no faster than this; 0: at full speed
    };

    // One request as the client sent it: the path (query not included) and the header lines.
    struct Request {
        std::string path;
        Headers headers;

        // The value of the first header with this name (ignoring letter case); empty if none.
        std::string Header(const std::string& name) const;
    };

    using Handler = std::function<Document(const Request&)>;

    // Port 0 picks a free port. Throws std::runtime_error when the port cannot be bound.
    explicit LoopbackServer(int port = 0);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(const std::string& path) const;

    // Serves document at exactly this path.
    void Add(const std::string& path, Document document);
    // Answers path with "302 Found" and a Location of target (a path or a full address).
    void AddRedirect(const std::string& path, const std::string& target);
    // Waits delay before answering path with document; the wait ends early when the server
    // stops, so a slow route never holds up the destructor.
    void AddSlow(const std::string& path, std::chrono::milliseconds delay, Document document);
    // Answers every path that begins with prefix and has no document of its own; the longest
    // matching prefix wins.
    void AddPrefix(const std::string& prefix, Handler handler);

    // The requests received so far, oldest first.
    std::vector<Request> Requests() const;

private:
    // A document with its body compressed once, when it is to be sent compressed.
    struct Prepared {
        Document document;
        std::string gzipped;
    };
    // Answers are shared, so that a large document is never copied to be sent.
    using Route = std::function<std::shared_ptr<const Prepared>(const Request&)>;

    static std::shared_ptr<const Prepared> Prepare(Document document);
    std::shared_ptr<const Prepared> Answer(const Request& request) const;
    // Waits until `due` unless the server stops first; false when it stops.
    bool WaitUntil(std::chrono::steady_clock::time_point due) const;

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::map<std::string, Route> m_exact;
    std::map<std::string, Route> m_prefixes;
    std::vector<Request> m_requests;
    bool m_stopping = false;
    mutable std::condition_variable m_stop;
};
