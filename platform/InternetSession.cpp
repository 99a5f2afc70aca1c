#include "platform/InternetSession.h"

#include <atomic>

#include "platform/CurlSession.h"

namespace {

std::atomic<InternetSession*> g_override{nullptr};

}  // namespace

InternetSession& InternetSession::Shared() {
    if (InternetSession* session = g_override.load())
        return *session;
    // Opened on first use and deliberately never closed: it lives until the process ends, and
    // no destructor of another static object can find it already gone. A failure to open it
    // raises, and the next call tries again.
    static CurlSession* const real = new CurlSession();
    return *real;
}

void InternetSession::SetShared(InternetSession* session) {
    g_override.store(session);
}
