#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP server on 127.0.0.1 that attacks its clients: it trickles, hangs, sends without end,
// inflates, or redirects onto the local disk, next to plain documents that lead the client to
// those attacks (a redirector page, a contents page, an item list and its template). Each
// connection is served on a thread of its own until the client gives up or the server is
// destroyed; waits end early when it is destroyed, so no attack holds up a test's end.
class HostileServer {
public:
    enum class Attack {
        Trickle,      // a head announcing 100,000 bytes, then one byte of body per interval
        TrickleHead,  // the head itself, one byte per interval, never complete
        Hang,         // reads the request and never answers
        Endless,      // a head announcing a terabyte, then bytes as fast as the client reads
        GzipBomb,     // "Content-Encoding: gzip", 128 KiB that inflate to 128 MiB of zeros
    };

    HostileServer();
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(const std::string& path) const;

    // Serves body at exactly this path with status 200.
    void Add(const std::string& path, std::string body);
    // Answers path with the attack.
    void AddAttack(const std::string& path, Attack attack);
    // Answers path with "302 Found" and this Location, whatever it names.
    void AddRedirect(const std::string& path, const std::string& location);

    // How long a trickle waits between two bytes (20 ms unless set).
    void SetTrickleInterval(std::chrono::milliseconds interval) { m_trickleInterval = interval; }
    // Called on the serving thread once an attack has begun: the client is now inside its
    // download (for example, to send the program a signal at that moment).
    void OnAttackStarted(std::function<void(Attack)> callback);

    // How many requests arrived for path so far.
    int Requests(const std::string& path) const;

private:
    struct Route {
        enum class Kind { Document, Attack, Redirect } kind;
        std::string text;  // the body, or the redirect's target
        Attack attack;
    };

    void Accept();
    void Serve(int connection);
    void RunAttack(int connection, Attack attack);
    // Sends all of data unless the client goes away or the server stops; false then.
    bool Send(int connection, const std::string& data);
    // Waits for the interval; false when the server stops meanwhile.
    bool Pause(std::chrono::milliseconds interval);

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<std::chrono::milliseconds> m_trickleInterval{std::chrono::milliseconds(20)};
    mutable std::mutex m_mutex;
    std::condition_variable m_stop;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_requests;
    std::function<void(Attack)> m_onAttack;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

// Documents that are harmless on the wire and hostile once processed.
namespace hostile {

// An item list of name/address pairs, each nested in the one before, `levels` deep.
std::string DeeplyNestedList(std::size_t levels);

// A record list and its template: `placeholders` copies of %X% in the template, `records`
// records whose field X holds `fieldBytes` bytes, so that each page is placeholders ×
// fieldBytes long.
struct TemplateBomb {
    TemplateBomb(std::size_t placeholders, std::size_t records, std::size_t fieldBytes);

    // The "RootFolder" element of sub-level 2 named "Bombs" that builds the records from the
    // list at listUrl with the template at templateUrl.
    static std::string Folder(const std::string& listUrl, const std::string& templateUrl);

    std::string list;
    std::string itemTemplate;
};

}  // namespace hostile
