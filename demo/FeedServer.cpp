/*
 * Serves the files of one folder through the loopback server. Answer maps every request path to a
 * regular file inside the folder, replaces each kBasePlaceholder with Url("") and labels the body
 * by its extension.
 */
#include "demo/FeedServer.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

std::string ContentType(const fs::path& file) {
    const std::string extension = text::ToLower(file.extension().string());
    if (extension == ".html" || extension == ".htm")
        return "text/html";
    if (extension == ".xml")
        return "text/xml";
    if (extension == ".css")
        return "text/css";
    return "text/plain";
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains from is never
    // scanned again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

FeedServer::FeedServer(fs::path folder, int port) : m_folder(std::move(folder)), m_server(port) {
    m_server.AddPrefix("/",
                       [this](const LoopbackServer::Request& request) { return Answer(request); });
}

fs::path FeedServer::FileFor(const fs::path& folder, const std::string& requestPath) {
    // relative_path drops any root, so "/monitor/data.html" is looked up as
    // folder/monitor/data.html.
    const fs::path relative = fs::path(requestPath).relative_path();
    for (const fs::path& part : relative)
        if (part == "..")
            return {};
    const fs::path file = folder / relative;
    // The error_code form reports a missing file as false instead of throwing.
    std::error_code error;
    return fs::is_regular_file(file, error) ? file : fs::path();
}

LoopbackServer::Document FeedServer::Answer(const LoopbackServer::Request& request) const {
    const fs::path file = FileFor(m_folder, request.path);
    std::ifstream in(file, std::ios::binary);
    // A missing file, a non-regular file or an unreadable file all get the 404 page.
    if (file.empty() || !in)
        return {"<html><body>Not found: " + request.path + "</body></html>", "text/html", 404};
    std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ReplaceAll(body, kBasePlaceholder, Url(""));
    return {body, ContentType(file)};
}

fs::path DemoFeedFolder() {
    return SENTINEX_DEMO_FEED_DIR;
}
