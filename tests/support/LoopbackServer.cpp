#include "support/LoopbackServer.h"

#include <algorithm>
#include <stdexcept>

#include <httplib.h>
#include <zlib.h>

#include "platform/Text.h"

namespace {

// Headers that the server library adds to each request on its own; they are not the client's.
bool IsServerAnnotation(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
           name == "LOCAL_PORT";
}

LoopbackServer::Request FromClient(const httplib::Request& in) {
    LoopbackServer::Request request{in.path, {}};
    for (const auto& [name, value] : in.headers)
        if (!IsServerAnnotation(name))
            request.headers.emplace_back(name, value);
    return request;
}

// The body in the gzip format, as a server that compresses its answers sends it.
std::string Gzip(const std::string& body) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib cannot compress");
    std::string out(deflateBound(&stream, static_cast<uLong>(body.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    stream.avail_in = static_cast<uInt>(body.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("zlib cannot compress");
    return out;
}

// The value of the document's own header with this name, or empty.
std::string HeaderOf(const LoopbackServer::Document& document, const std::string& name) {
    for (const auto& [key, value] : document.headers)
        if (text::EqualsNoCase(key, name))
            return value;
    return {};
}

// The client holds the document as it is now.
bool IsNotModified(const LoopbackServer::Request& request,
                   const LoopbackServer::Document& document) {
    if (document.status != 200)
        return false;
    const std::string etag = HeaderOf(document, "ETag");
    const std::string lastModified = HeaderOf(document, "Last-Modified");
    return (!etag.empty() && request.Header("If-None-Match") == etag) ||
           (!lastModified.empty() && request.Header("If-Modified-Since") == lastModified);
}

}  // namespace

std::string LoopbackServer::Request::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (text::EqualsNoCase(key, name))
            return value;
    return {};
}

LoopbackServer::LoopbackServer(int port) : m_server(std::make_unique<httplib::Server>()) {
    // Each connection carries one request and is then closed, so the destructor never waits
    // for a client that keeps an idle connection open (such as the process-wide session); a
    // client that connects and sends nothing is given up after a second.
    m_server->set_keep_alive_max_count(1);
    m_server->set_keep_alive_timeout(1);
    m_server->set_pre_routing_handler([this](const httplib::Request& in, httplib::Response&) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(FromClient(in));
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_server->Get(".*", [this](const httplib::Request& in, httplib::Response& out) {
        const Request request = FromClient(in);
        std::shared_ptr<const Prepared> prepared = Answer(request);
        const Document& document = prepared->document;
        for (const auto& [name, value] : document.headers)
            out.set_header(name, value);
        if (IsNotModified(request, document)) {
            out.status = 304;
            return;
        }
        out.status = document.status;
        const bool gzipped =
            document.gzip && request.Header("Accept-Encoding").find("gzip") != std::string::npos;
        const std::string& body = gzipped ? prepared->gzipped : document.body;
        if (gzipped)
            out.set_header("Content-Encoding", "gzip");
        // The body is sent from the document itself, however large, without a copy. The
        // server would announce no length for an empty provider, so an empty body is set.
        if (body.empty()) {
            out.set_content("", document.contentType);
            return;
        }
        const std::size_t rate = document.bytesPerSecond;
        const auto start = std::chrono::steady_clock::now();
        out.set_content_provider(
            body.size(), document.contentType,
            [this, prepared, &body, rate, start](size_t offset, size_t count,
                                                 httplib::DataSink& sink) {
                if (rate == 0)
                    return sink.write(body.data() + offset, count);
                // A twentieth of a second's worth at a time, each when its time has come.
                count = std::min(count, std::max<std::size_t>(rate / 20, 1));
                const auto due =
                    start + std::chrono::microseconds(static_cast<long long>(offset * 1e6 / rate));
                return WaitUntil(due) && sink.write(body.data() + offset, count);
            });
    });
    // The library's default also shares the port (SO_REUSEPORT), which would let a second
    // server bind a port that one already serves and take half of its connections.
    m_server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    m_port = port == 0 ? m_server->bind_to_any_port("127.0.0.1")
                       : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (m_port <= 0)
        throw std::runtime_error("The loopback server could not bind to 127.0.0.1 port " +
                                 std::to_string(port));
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs; connecting before it is fine, since
    // the socket already listens.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    m_server->stop();
    m_thread.join();
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::shared_ptr<const LoopbackServer::Prepared> LoopbackServer::Prepare(Document document) {
    auto prepared = std::make_shared<Prepared>();
    if (document.gzip)
        prepared->gzipped = Gzip(document.body);
    prepared->document = std::move(document);
    return prepared;
}

void LoopbackServer::Add(const std::string& path, Document document) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_exact[path] = [prepared = Prepare(std::move(document))](const Request&) { return prepared; };
}

void LoopbackServer::AddRedirect(const std::string& path, const std::string& target) {
    Add(path, Document{"", "text/html", 302, {{"Location", target}}});
}

void LoopbackServer::AddSlow(const std::string& path, std::chrono::milliseconds delay,
                             Document document) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_exact[path] = [this, delay, prepared = Prepare(std::move(document))](const Request&) {
        WaitUntil(std::chrono::steady_clock::now() + delay);
        return prepared;
    };
}

void LoopbackServer::AddPrefix(const std::string& prefix, Handler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_prefixes[prefix] = [handler = std::move(handler)](const Request& request) {
        return Prepare(handler(request));
    };
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool LoopbackServer::WaitUntil(std::chrono::steady_clock::time_point due) const {
    std::unique_lock<std::mutex> wait(m_mutex);
    return !m_stop.wait_until(wait, due, [this] { return m_stopping; });
}

std::shared_ptr<const LoopbackServer::Prepared> LoopbackServer::Answer(
    const Request& request) const {
    Route route;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (auto exact = m_exact.find(request.path); exact != m_exact.end()) {
            route = exact->second;
        } else {
            size_t longest = 0;
            for (const auto& [prefix, candidate] : m_prefixes) {
                if (request.path.compare(0, prefix.size(), prefix) == 0 &&
                    prefix.size() >= longest) {
                    longest = prefix.size();
                    route = candidate;
                }
            }
        }
    }
    if (!route)
        return Prepare(
            {"<html><body>Not found: " + request.path + "</body></html>", "text/html", 404});
    return route(request);
}
