// sentinex-demo-server: serves the demo advisory feed on 127.0.0.1 until SIGINT or SIGTERM.
//
// Usage: sentinex-demo-server PORT [FEED_FOLDER]
// PORT 0 picks a free port. The program prints the redirector address to give Sentinex:
//     Sentinex /test http://127.0.0.1:PORT/monitor/data.html

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "demo/FeedServer.h"

namespace {

bool ReadPort(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = int(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    if (argc < 2 || argc > 3 || !ReadPort(argv[1], port)) {
        std::fprintf(stderr, "Usage: %s PORT [FEED_FOLDER]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argc == 3 ? argv[2] : DemoFeedFolder();
    if (!std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "%s: no feed folder at %s\n", argv[0], folder.c_str());
        return 2;
    }

    // Block the stop signals before the server starts its threads, so that they all inherit
    // the mask and only sigwait below receives the signal.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        FeedServer server(folder, port);
        std::printf("Serving %s\nRedirector: %s\n", folder.c_str(), server.RedirectorUrl().c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::printf("Stopping.\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
