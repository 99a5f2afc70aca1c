#pragma once

// Plain sockets for the test servers that speak HTTP (or fail to) by hand.
namespace loopbacksocket {

// A socket listening on 127.0.0.1 at a free port, which goes to *port. Throws
// std::runtime_error naming the server and the reason when it cannot listen.
int Listen(const char* server, int* port);

// Waits up to `milliseconds` until the socket is ready for `events` (POLLIN, POLLOUT).
bool WaitFor(int socket, short events, int milliseconds);

}  // namespace loopbacksocket
