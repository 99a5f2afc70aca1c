#include "support/LoopbackServer.h"

#include <stdexcept>

#include <httplib.h>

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
        std::shared_ptr<const Document> document = Answer(FromClient(in));
        out.status = document->status;
        for (const auto& [name, value] : document->headers)
            out.set_header(name, value);
        // The body is sent from the document itself, however large, without a copy. The
        // server would announce no length for an empty provider, so an empty body is set.
        const size_t length = document->body.size();
        if (length == 0) {
            out.set_content("", document->contentType);
            return;
        }
        out.set_content_provider(length, document->contentType,
                                 [document](size_t offset, size_t count, httplib::DataSink& sink) {
                                     return sink.write(document->body.data() + offset, count);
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

void LoopbackServer::Add(const std::string& path, Document document) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_exact[path] = [document = std::make_shared<const Document>(std::move(document))](
                        const Request&) { return document; };
}

void LoopbackServer::AddRedirect(const std::string& path, const std::string& target) {
    Add(path, Document{"", "text/html", 302, {{"Location", target}}});
}

void LoopbackServer::AddSlow(const std::string& path, std::chrono::milliseconds delay,
                             Document document) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_exact[path] = [this, delay, document = std::make_shared<const Document>(std::move(document))](
                        const Request&) {
        std::unique_lock<std::mutex> wait(m_mutex);
        m_stop.wait_for(wait, delay, [this] { return m_stopping; });
        return document;
    };
}

void LoopbackServer::AddPrefix(const std::string& prefix, Handler handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_prefixes[prefix] = [handler = std::move(handler)](const Request& request) {
        return std::make_shared<const Document>(handler(request));
    };
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::shared_ptr<const LoopbackServer::Document> LoopbackServer::Answer(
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
        return std::make_shared<const Document>(Document{
            "<html><body>Not found: " + request.path + "</body></html>", "text/html", 404});
    return route(request);
}
