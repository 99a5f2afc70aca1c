#include "support/LoopbackSocket.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace loopbacksocket {

int Listen(const char* server, int* port) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // With sin_port left 0, bind picks a free port and getsockname reads back which. The chain
    // stops at the first failing call, and errno is copied before close can change it.
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const std::string reason = std::strerror(errno);
        if (listener >= 0)
            close(listener);
        throw std::runtime_error(std::string("The ") + server + " could not listen: " + reason);
    }
    *port = ntohs(address.sin_port);
    return listener;
}

// Returns false both on timeout and when poll itself fails.
bool WaitFor(int socket, short events, int milliseconds) {
    pollfd entry{socket, events, 0};
    return poll(&entry, 1, milliseconds) > 0;
}

}  // namespace loopbacksocket
