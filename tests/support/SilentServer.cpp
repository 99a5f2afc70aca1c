#include "support/SilentServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/LoopbackSocket.h"

namespace {

constexpr int kPollMilliseconds = 20;  // how soon the serving thread notices a stop

bool WaitReadable(int socket, int milliseconds) {
    return loopbacksocket::WaitFor(socket, POLLIN, milliseconds);
}

// Reads until the blank line that ends the request's head, the client gives up, or a second
// passes; closing with unread data would reset the connection instead of closing it.
void ReadRequestHead(int socket) {
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && WaitReadable(socket, 1000)) {
        const ssize_t count = recv(socket, buffer, sizeof buffer, 0);
        if (count <= 0)
            return;
        head.append(buffer, static_cast<size_t>(count));
    }
}

}  // namespace

SilentServer::SilentServer(Behaviour behaviour) : m_behaviour(behaviour) {
    m_listener = loopbacksocket::Listen("silent server", &m_port);
    m_thread = std::thread([this] { Run(); });
}

SilentServer::~SilentServer() {
    m_stopping = true;
    m_thread.join();
    for (int connection : m_held)
        close(connection);
    close(m_listener);
}

std::string SilentServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void SilentServer::Run() {
    while (!m_stopping) {
        if (!WaitReadable(m_listener, kPollMilliseconds))
            continue;
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        if (m_behaviour == Behaviour::NeverAnswer) {
            m_held.push_back(connection);
            continue;
        }
        ReadRequestHead(connection);
        close(connection);
    }
}
