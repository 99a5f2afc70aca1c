/*
 * Implements HostileServer: a loopback listener, an acceptor thread that polls it, and one thread
 * per connection. Each connection thread reads the request head, looks up the path in m_routes,
 * and answers with a document, a redirect or an attack. m_mutex guards the routes, request counts,
 * callback and thread list. m_stopping is set under that mutex by the destructor, checked by every
 * loop at least every 20 ms, and wakes Pause through m_stop, so the destructor can join all
 * threads promptly. The hostile namespace builds documents that grow large or deep only once a
 * client parses them.
 */
#include "support/HostileServer.h"

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include "support/LoopbackSocket.h"

namespace {

// Every blocking wait is cut into slices of this length, so a stop is noticed within one slice.
constexpr int kPollMilliseconds = 20;  // how soon a serving thread notices a stop
// 128 shifted left by 20: the 128 MiB the bomb inflates to.
constexpr std::size_t kBombBytes = std::size_t{128} << 20;

using loopbacksocket::WaitFor;

// 128 MiB of zeros, gzip-compressed once for every bomb of the process.
const std::string& GzipBomb() {
    // A function-local static is built once, on first use, and its initialization is thread-safe
    // in C++.
    static const std::string compressed = [] {
        z_stream stream{};
        // 15 + 16: a gzip header and trailer around the deflate stream.
        deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        // Compresses 1 MiB of zeros 128 times instead of holding 128 MiB in memory.
        std::string zeros(std::size_t{1} << 20, '\0');
        std::string out;
        char buffer[65536];
        for (std::size_t done = 0; done < kBombBytes; done += zeros.size()) {
            stream.next_in = reinterpret_cast<Bytef*>(zeros.data());
            stream.avail_in = static_cast<uInt>(zeros.size());
            // Z_FINISH is used only for the last megabyte, when done plus one chunk reaches
            // kBombBytes, and it writes the gzip trailer. Earlier chunks are fed without flushing.
            const int flush = done + zeros.size() >= kBombBytes ? Z_FINISH : Z_NO_FLUSH;
            // Drains output until deflate leaves room in the buffer, meaning it has nothing more
            // to write for this input.
            do {
                stream.next_out = reinterpret_cast<Bytef*>(buffer);
                stream.avail_out = sizeof buffer;
                deflate(&stream, flush);
                out.append(buffer, sizeof buffer - stream.avail_out);
            } while (stream.avail_out == 0);
        }
        deflateEnd(&stream);
        return out;
    }();
    return compressed;
}

std::string Head(const std::string& status, const std::string& headers) {
    return "HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n";
}

}  // namespace

// The acceptor starts only after m_listener and m_port are set, because Accept polls m_listener.
HostileServer::HostileServer() {
    m_listener = loopbacksocket::Listen("hostile server", &m_port);
    m_acceptor = std::thread([this] { Accept(); });
}

HostileServer::~HostileServer() {
    {
        // Setting m_stopping under the mutex before notifying keeps a Pause from missing the
        // wake-up between checking its predicate and starting to wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    // The acceptor is joined first, so no new connection thread is added to m_connections while
    // the loop below walks it.
    m_acceptor.join();
    for (std::thread& connection : m_connections)
        connection.join();
    // The listener is closed only after every thread that polls it has ended.
    close(m_listener);
}

std::string HostileServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void HostileServer::Add(const std::string& path, std::string body) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A later Add, AddAttack or AddRedirect for the same path replaces this route; the attack
    // field is not read for documents.
    m_routes[path] = {Route::Kind::Document, std::move(body), Attack::Hang};
}

void HostileServer::AddAttack(const std::string& path, Attack attack) {
    if (attack == Attack::GzipBomb)
        GzipBomb();  // made now, not while a client waits for it
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = {Route::Kind::Attack, {}, attack};
}

void HostileServer::AddRedirect(const std::string& path, const std::string& location) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = {Route::Kind::Redirect, location, Attack::Hang};
}

void HostileServer::OnAttackStarted(std::function<void(Attack)> callback) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onAttack = std::move(callback);
}

int HostileServer::Requests(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_requests.find(path);
    // A path never requested counts as zero.
    return found == m_requests.end() ? 0 : found->second;
}

void HostileServer::Accept() {
    while (!m_stopping) {
        // Polling with a timeout, instead of blocking in accept, lets the loop see m_stopping.
        if (!WaitFor(m_listener, POLLIN, kPollMilliseconds))
            continue;
        // SOCK_CLOEXEC keeps the connection socket out of programs the tests start with exec.
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.emplace_back([this, connection] {
            Serve(connection);
            // The serving thread closes its own socket whichever way Serve returns.
            close(connection);
        });
    }
}

void HostileServer::Serve(int connection) {
    std::string head;
    char buffer[4096];
    // Reads until the blank line that ends the head; any body after it is ignored.
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (m_stopping)
            return;
        if (!WaitFor(connection, POLLIN, kPollMilliseconds))
            continue;
        const ssize_t count = recv(connection, buffer, sizeof buffer, 0);
        // Zero means the client closed and negative means an error. Either ends the connection
        // without an answer.
        if (count <= 0)
            return;
        head.append(buffer, static_cast<std::size_t>(count));
    }
    // "GET /path?query HTTP/1.1": the path alone names the route.
    const std::size_t start = head.find(' ') + 1;
    const std::size_t end = head.find_first_of(" ?", start);
    const std::string path = head.substr(start, end - start);
    // An unknown path is answered with this page; found picks 404 over 200 in the Document branch.
    Route route{Route::Kind::Document, "<html>Not found</html>", Attack::Hang};
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted before the lookup, so unknown paths are counted too.
        ++m_requests[path];
        if (const auto known = m_routes.find(path); known != m_routes.end()) {
            // Copied out, so the answer is sent without holding the mutex.
            route = known->second;
            found = true;
        }
    }
    switch (route.kind) {
        case Route::Kind::Document:
            // The head with Content-Length and Connection: close, followed by the body, all in one
            // Send.
            Send(connection, Head(found ? "200 OK" : "404 Not Found",
                                  "Content-Type: text/html\r\nContent-Length: " +
                                      std::to_string(route.text.size()) + "\r\n") +
                                 route.text);
            return;
        case Route::Kind::Redirect:
            Send(connection,
                 Head("302 Found", "Location: " + route.text + "\r\nContent-Length: 0\r\n"));
            return;
        case Route::Kind::Attack:
            RunAttack(connection, route.attack);
            return;
    }
}

void HostileServer::RunAttack(int connection, Attack attack) {
    // Copied under the lock, so the callback runs without the mutex held and a later
    // OnAttackStarted does not affect this attack.
    std::function<void(Attack)> started;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        started = m_onAttack;
    }
    const auto begin = [&] {
        if (started)
            started(attack);
    };
    // Read once per attack; a SetTrickleInterval made meanwhile applies from the next connection.
    const std::chrono::milliseconds interval = m_trickleInterval;
    switch (attack) {
        case Attack::Trickle:
            // The head goes out before the callback, so when it fires the client already has the
            // status and length and is waiting for body bytes.
            if (!Send(connection,
                      Head("200 OK", "Content-Type: text/html\r\nContent-Length: 100000\r\n")))
                return;
            begin();
            // Stops after the announced 100000 bytes, when the client goes away, or when the
            // server stops.
            for (int sent = 0; sent < 100000 && Send(connection, "x") && Pause(interval); ++sent) {
            }
            return;
        case Attack::TrickleHead: {
            // The head never gets its closing blank line, so the client can never finish reading
            // it.
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Padding: " +
                                     std::string(100000, 'x');
            begin();
            for (char c : head)
                if (!Send(connection, std::string(1, c)) || !Pause(interval))
                    return;
            return;
        }
        case Attack::Hang:
            begin();
            // Pause returns early on a stop, so a hang holds its thread only until the destructor
            // runs.
            Pause(std::chrono::hours(1));
            return;
        case Attack::Endless: {
            // The announced length is 2 to the 40th bytes, far more than any test reads.
            if (!Send(connection, Head("200 OK",
                                       "Content-Type: text/html\r\n"
                                       "Content-Length: 1099511627776\r\n")))
                return;
            begin();
            const std::string block(65536, 'x');
            // Sends until a send fails because the client stopped reading or left, or the server
            // stops.
            while (Send(connection, block)) {
            }
            return;
        }
        case Attack::GzipBomb: {
            const std::string& body = GzipBomb();
            begin();
            // The compressed body goes out with its true Content-Length; its full size shows only
            // once the client inflates it.
            Send(connection, Head("200 OK",
                                  "Content-Type: text/html\r\nContent-Encoding: gzip\r\n"
                                  "Content-Length: " +
                                      std::to_string(body.size()) + "\r\n") +
                                 body);
            return;
        }
    }
}

bool HostileServer::Send(int connection, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        if (m_stopping)
            return false;
        // Waits for room in the socket buffer in 20 ms slices, so a stop is still noticed.
        if (!WaitFor(connection, POLLOUT, kPollMilliseconds))
            continue;
        const ssize_t count =
            send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        // Transient errors retry; any other error, or zero bytes sent, ends the send as a failure.
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

bool HostileServer::Pause(std::chrono::milliseconds interval) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for with a predicate returns true only once m_stopping is true, so Pause returns true
    // when the whole interval passed.
    return !m_stop.wait_for(lock, interval, [this] { return m_stopping.load(); });
}

namespace hostile {

std::string DeeplyNestedList(std::size_t levels) {
    // Opens levels Item elements, each with its own Name and URL, then closes them all. With
    // levels 3, the Items nest three deep inside List.
    std::string list = "<?xml?><List>";
    for (std::size_t level = 0; level < levels; ++level)
        list += "<Item><Name>Level " + std::to_string(level) + "</Name><URL>http://x/" +
                std::to_string(level) + "</URL>";
    for (std::size_t level = 0; level < levels; ++level)
        list += "</Item>";
    return list + "</List>";
}

TemplateBomb::TemplateBomb(std::size_t placeholders, std::size_t records, std::size_t fieldBytes) {
    // Each placeholder is three characters.
    itemTemplate.reserve(placeholders * 3);
    for (std::size_t i = 0; i < placeholders; ++i)
        itemTemplate += "%X%";
    list = "<?xml?><Records>";
    // With 1000 placeholders and a fieldBytes of 1000, each record adds about 1 KB to the list but
    // expands to a 1,000,000-byte page.
    for (std::size_t record = 0; record < records; ++record)
        list += "<Record><Group>Bombs</Group><Title>Bomb " + std::to_string(record) +
                "</Title><X>" + std::string(fieldBytes, 'b') + "</X></Record>";
    list += "</Records>";
}

std::string TemplateBomb::Folder(const std::string& listUrl, const std::string& templateUrl) {
    // Only the two addresses vary; the rest of the element is fixed text.
    return "<RootFolder><Name>Bombs</Name><SubLevels>2</SubLevels><LoadURL>" + listUrl +
           "</LoadURL><ItemRoot>Record</ItemRoot><Default>folder</Default><ItemName>Title"
           "</ItemName><GroupBy>Group</GroupBy><TemplateURL>" +
           templateUrl + "</TemplateURL></RootFolder>\n";
}

}  // namespace hostile
