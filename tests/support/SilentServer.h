#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// A plain listening socket on 127.0.0.1 at a free port that accepts connections but never
// sends an HTTP answer: either it reads the request and closes the connection, or it keeps the
// connection open and silent until the server is destroyed. It shows how a client copes with a
// server that dies or hangs.
class SilentServer {
public:
    enum class Behaviour { CloseAfterRequest, NeverAnswer };

    explicit SilentServer(Behaviour behaviour);
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by path.
    std::string Url(const std::string& path) const;

private:
    void Run();

    Behaviour m_behaviour;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::vector<int> m_held;  // connections kept open, touched only by the serving thread
    std::thread m_thread;
};
