#pragma once

#include <filesystem>
#include <string>

#include "support/LoopbackServer.h"

// Serves the files of a feed folder on 127.0.0.1, the way the maker's web server publishes
// the redirector page, the contents page, the item lists, the templates and the pages. Every
// "{{BASE}}" in a served text file becomes the server's own address ("http://127.0.0.1:<port>"),
// so the same feed works on any port. Files are read at each request: an edited feed shows at
// the next refresh. The query part of a request does not matter; a path that leaves the folder
// or names no regular file gets a 404 page.
class FeedServer {
public:
    // The address placeholder in feed files.
    static constexpr const char* kBasePlaceholder = "{{BASE}}";
    // Where the program looks for its redirector page on the maker's server.
    static constexpr const char* kRedirectorPath = "/monitor/data.html";

    // Port 0 picks a free port. Throws std::runtime_error when the port cannot be bound.
    explicit FeedServer(std::filesystem::path folder, int port = 0);

    int Port() const { return m_server.Port(); }
    // The server's address followed by path.
    std::string Url(const std::string& path) const { return m_server.Url(path); }
    std::string RedirectorUrl() const { return Url(kRedirectorPath); }

    // The underlying server, for the requests it received and for extra routes.
    LoopbackServer& Server() { return m_server; }

    // The file that answers a request path, or an empty path when none may.
    static std::filesystem::path FileFor(const std::filesystem::path& folder,
                                         const std::string& requestPath);

private:
    LoopbackServer::Document Answer(const LoopbackServer::Request& request) const;

    std::filesystem::path m_folder;
    LoopbackServer m_server;
};

// The folder of the demo feed in the source tree.
std::filesystem::path DemoFeedFolder();
