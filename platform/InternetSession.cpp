#include "platform/InternetSession.h"

#include <atomic>

#include "platform/CurlSession.h"
#include "platform/HttpCache.h"

namespace {

std::atomic<InternetSession*> g_override{nullptr};
std::atomic<TransferWatch*> g_watch{nullptr};

}  // namespace

InternetSession& InternetSession::Shared() {
    if (InternetSession* session = g_override.load())
        return *session;
    // Opened on first use and deliberately never closed: it lives until the process ends, and
    // no destructor of another static object can find it already gone. A failure to open it
    // raises, and the next call tries again.
    static CurlSession* const real = new CurlSession({}, std::make_unique<HttpCache>());
    return *real;
}

void InternetSession::SetShared(InternetSession* session) {
    g_override.store(session);
}

void InternetSession::SetWatch(TransferWatch* watch) {
    g_watch.store(watch);
}

TransferWatch* InternetSession::Watch() {
    return g_watch.load();
}
