#include "support/SilentServer.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kPollMilliseconds = 20;  // how soon the serving thread notices a stop

bool WaitReadable(int socket, int milliseconds) {
    pollfd entry{socket, POLLIN, 0};
    return poll(&entry, 1, milliseconds) > 0;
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
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const std::string reason = std::strerror(errno);
        if (m_listener >= 0)
            close(m_listener);
        throw std::runtime_error("The silent server could not listen: " + reason);
    }
    m_port = ntohs(address.sin_port);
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
