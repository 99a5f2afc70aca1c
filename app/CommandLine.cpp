#include "app/CommandLine.h"

std::string CommandLineTail(int argc, const char* const* argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            tail += ' ';
        tail += argv[i];
    }
    return tail;
}

std::string ContentsUrlFromCommandLine(const std::string& tail, const std::string& defaultUrl) {
    static const std::string kSwitch = "/test";
    const auto found = tail.find(kSwitch);
    if (found == std::string::npos)
        return defaultUrl;
    // Skip the switch and the one separator character after it, whatever that character is,
    // but never read beyond the end of the tail.
    const auto start = found + kSwitch.size() + 1;
    return start < tail.size() ? tail.substr(start) : std::string();
}

std::string MessageFilePath(const std::string& currentDirectory) {
    const bool endsInSlash = !currentDirectory.empty() && currentDirectory.back() == '/';
    return currentDirectory + (endsInSlash ? "" : "/") + "Message.html";
}
