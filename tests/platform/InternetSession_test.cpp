/*
 * Exercises the download session against local servers. CurlSession must hand back any body
 * unchanged and send a fixed set of headers carrying the current application name. Every
 * unreachable, malformed or overlong fetch must become a DownloadError, and the session's limits
 * must hold against servers that stall, trickle or inflate their bodies. A TransferWatch installed
 * through WatchScope lets tests read the bytes moved and cancel from another thread, and an
 * HttpCache under a temporary home drives the conditional-request tests. NoProxy is declared
 * before each server, so its environment change is in place before any request and is undone last.
 */
#include "platform/InternetSession.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/ApplicationName.h"
#include "platform/CurlSession.h"
#include "platform/TransferWatch.h"
#include "support/HostileServer.h"
#include "support/LoopbackServer.h"
#include "support/SilentServer.h"
#include "support/TempHome.h"

using namespace std::chrono_literals;

namespace {

// A proxy configured on the machine must not carry the loopback requests elsewhere.
class NoProxy {
public:
    // Remembers whether no_proxy was set and its text, so the destructor can put the environment
    // back exactly; the asterisk makes every host bypass a proxy.
    NoProxy() {
        if (const char* value = std::getenv("no_proxy"))
            m_previous = value, m_had = true;
        setenv("no_proxy", "*", 1);
    }
    // Restores the earlier value, or removes the variable when there was none, so later tests do
    // not inherit this setting.
    ~NoProxy() {
        if (m_had)
            setenv("no_proxy", m_previous.c_str(), 1);
        else
            unsetenv("no_proxy");
    }

private:
    std::string m_previous;
    bool m_had = false;
};

// A port on 127.0.0.1 where nothing listens: bound once by us and released again.
int UnusedPort() {
    // The address starts zeroed, so binding with port 0 lets the kernel pick a free loopback port,
    // and getsockname reads back which port it chose. Once the socket is closed nothing listens
    // there, and a connection to it is refused.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), length);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

// The short windows keep the failing cases quick: one second for the rate window and for
// connecting. At most three redirects are allowed, which the two-hop /moved-twice stays within
// while a path that redirects to itself exceeds it.
DownloadLimits ShortLimits() {
    DownloadLimits limits;
    limits.rateWindow = 1s;
    limits.connectTimeout = 1s;
    limits.maxRedirects = 3;
    return limits;
}

// Get raises DownloadError whose text contains `reason`, within `bound`.
void ExpectRefusedWithin(InternetSession& session, const std::string& url,
                         const std::string& reason, std::chrono::milliseconds bound) {
    SCOPED_TRACE(url);
    // Timing starts before the call, so the bound covers connecting, transferring and raising the
    // error. A body returned instead of an error is reported with its size.
    const auto start = std::chrono::steady_clock::now();
    try {
        const std::string body = session.Get(url);
        ADD_FAILURE() << "no error raised; " << body.size() << " bytes";
    } catch (const DownloadError& error) {
        EXPECT_NE(std::string(error.what()).find(reason), std::string::npos) << error.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, bound);
}

// Get raises DownloadError with a description for the user.
void ExpectDownloadError(InternetSession& session, const std::string& url) {
    // Only a non-empty message is required, because the causes tested through this helper share no
    // common wording.
    SCOPED_TRACE(url);
    try {
        session.Get(url);
        ADD_FAILURE() << "no error raised";
    } catch (const DownloadError& error) {
        EXPECT_STRNE(error.what(), "");
    }
}

// Three runs of every byte value from 0 to 255, followed by a blank-line sequence and text, so the
// body holds NUL, CR and LF and something shaped like the end of an HTTP header block. That is 3 ×
// 256 + 7 = 775 bytes.
std::string AllByteValues() {
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int value = 0; value < 256; ++value)
            bytes += static_cast<char>(value);
    return bytes + "\r\n\r\nend";
}

class InternetSessionTest : public ::testing::Test {
protected:
    NoProxy m_noProxy;
    LoopbackServer m_server;
};

// The 404 and 500 cases expect the error page's body back just like a 200 answer, so judging the
// page is left to the caller.
TEST_F(InternetSessionTest, HandsOverWhateverBodyTheServerSends) {
    const std::string binary = AllByteValues();
    // 3 << 20 is 3,145,728 bytes, so the body arrives in many pieces that must all be joined.
    const std::string large(3 << 20, 'x');
    m_server.Add("/binary", {binary, "application/octet-stream"});
    m_server.Add("/large", {large});
    m_server.Add("/empty", {""});
    m_server.Add("/gone", {"<html>Gone for good</html>", "text/html", 404});
    m_server.Add("/broken", {"<html>Server trouble</html>", "text/html", 500});
    m_server.AddRedirect("/moved", "/binary");
    // The first redirect gives a bare path and the second a full URL, so both forms of target are
    // followed; /moved-twice takes two hops, within the limit of 3.
    m_server.AddRedirect("/moved-twice", m_server.Url("/moved"));
    // A 300 ms delay stays under ShortLimits' one-second rate window, so this answer is expected
    // to arrive whole.
    m_server.AddSlow("/slow", 300ms, {"late but whole"});

    const std::pair<const char*, std::string> cases[] = {
        {"/binary", binary},
        {"/large", large},
        {"/empty", ""},
        {"/gone", "<html>Gone for good</html>"},
        {"/broken", "<html>Server trouble</html>"},
        {"/moved", binary},
        {"/moved-twice", binary},
        {"/slow", "late but whole"},
    };
    // One session is reused for every case, so nothing from one transfer may affect the next.
    CurlSession session(ShortLimits());
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(session.Get(m_server.Url(path)), expected);
    }
}

TEST_F(InternetSessionTest, SendsAPlainGetWithTheApplicationNameAsUserAgent) {
    m_server.Add("/doc", {"text"});
    CurlSession session;
    session.Get(m_server.Url("/doc"));

    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/doc");
    EXPECT_EQ(requests[0].Header("User-Agent"), ApplicationName());
    EXPECT_EQ(requests[0].Header("Accept"), "*/*");
    std::set<std::string> names;
    for (const auto& header : requests[0].headers)
        names.insert(header.first);
    // Comparing the full set of header names makes any extra header fail this test; this session
    // has no cache, so it sends no conditional header.
    EXPECT_EQ(names, (std::set<std::string>{"Host", "User-Agent", "Accept", "Accept-Encoding"}));
    EXPECT_EQ(requests[0].Header("Accept-Encoding"), "gzip, deflate");

    // A tool that takes on the program's name later is named in its next download.
    const std::string ownName = ApplicationName();
    // The name is read at each request rather than fixed when the session is built: the Get after
    // renaming must already carry the new name.
    SetApplicationName("Sentinex");
    session.Get(m_server.Url("/doc"));
    SetApplicationName(ownName);
    EXPECT_EQ(m_server.Requests().back().Header("User-Agent"), "Sentinex");
}

TEST_F(InternetSessionTest, RaisesWhenTheAddressCannotBeOpenedOrRead) {
    SilentServer closing(SilentServer::Behaviour::CloseAfterRequest);
    SilentServer stalling(SilentServer::Behaviour::NeverAnswer);
    // A 10 s delay far exceeds the one-second rate window, so the session is expected to give up
    // first.
    m_server.AddSlow("/stalled", 10s, {"too late"});
    // A path that redirects to itself never ends; the maxRedirects of 3 stops it.
    m_server.AddRedirect("/loop", "/loop");

    const std::string cases[] = {
        "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/",  // connection refused
        "http://nonexistent.invalid/",                             // unknown host
        "http://127.0.0.1:99999/",                                 // malformed: port
        "htp//no-scheme",                                          // malformed: scheme
        "",                                                        // empty address
        "gopher://127.0.0.1/",                                     // scheme not offered
        closing.Url("/"),                                          // closed without an answer
        stalling.Url("/"),                                         // nothing ever arrives
        m_server.Url("/stalled"),                                  // head held back too long
        m_server.Url("/loop"),                                     // endless redirects
    };
    CurlSession session(ShortLimits());
    for (const std::string& url : cases)
        ExpectDownloadError(session, url);
}

// The cap is inclusive: 1000 bytes against maxBodyBytes 1000 passes and 1001 fails.
TEST_F(InternetSessionTest, RefusesBodiesLargerThanTheCap) {
    DownloadLimits limits;
    limits.maxBodyBytes = 1000;
    CurlSession session(limits);
    m_server.Add("/fits", {std::string(1000, 'a')});
    m_server.Add("/too-large", {std::string(1001, 'a')});

    EXPECT_EQ(session.Get(m_server.Url("/fits")).size(), 1000u);
    EXPECT_THROW(session.Get(m_server.Url("/too-large")), DownloadError);
    // The session stays usable after a refused body.
    EXPECT_EQ(session.Get(m_server.Url("/fits")).size(), 1000u);
}

// The watch of a task for as long as it lives.
class WatchScope {
public:
    // Installs the watch through InternetSession::SetWatch, which is not tied to one session
    // object, and clears it on destruction so the watch is not left installed after its owner
    // goes. Copying is deleted so that only one scope ever clears it.
    explicit WatchScope(TransferWatch& watch) { InternetSession::SetWatch(&watch); }
    ~WatchScope() { InternetSession::SetWatch(nullptr); }
    WatchScope(const WatchScope&) = delete;
    WatchScope& operator=(const WatchScope&) = delete;
};

// The list is 20000 lines of near-identical markup, so it compresses well, and the true flag in
// its response has the server send it compressed.
TEST_F(InternetSessionTest, TakesBodiesCompressedAndCapsThemDecoded) {
    std::string list;
    for (int i = 0; i < 20000; ++i)
        list += "<Advisory><Title>ADV-" + std::to_string(i) + "</Title></Advisory>\n";
    m_server.Add("/list.xml", {list, "text/xml", 200, {}, true});
    DownloadLimits limits;
    // The cap equals the decoded size exactly, so this fetch passes. The cap one byte lower
    // further down fails, which shows the cap is measured on the decoded body rather than the
    // bytes on the wire.
    limits.maxBodyBytes = list.size();
    CurlSession session(limits);
    TransferWatch watch;
    {
        const WatchScope scope(watch);
        EXPECT_EQ(session.Get(m_server.Url("/list.xml")), list);
    }
    // Fewer than a fifth of the decoded size counted by the watch shows the transfer itself was
    // compressed.
    EXPECT_LT(watch.BytesMoved(), list.size() / 5);  // it came compressed

    limits.maxBodyBytes = list.size() - 1;
    CurlSession capped(limits);
    EXPECT_THROW(capped.Get(m_server.Url("/list.xml")), DownloadError);
}

class ConditionalRequestTest : public TempHomeTest {
protected:
    // Each Fetch builds a new session over the same cache directory, so anything reused between
    // fetches must come from the files rather than memory. Resetting the watch makes BytesMoved
    // cover this fetch alone.
    std::string Fetch(const std::string& path) {
        CurlSession session({}, std::make_unique<HttpCache>((Home() / "cache").string()));
        const WatchScope scope(m_watch);
        m_watch.Reset();
        return session.Get(m_server.Url(path));
    }
    // Reads a header of the latest request the server saw; the checks against "" treat a missing
    // header as empty.
    std::string LastHeader(const std::string& name) const {
        return m_server.Requests().back().Header(name);
    }

    NoProxy m_noProxy;
    LoopbackServer m_server;
    TransferWatch m_watch;
};

// A document the server has not changed comes from the kept copy after a 304, whichever
// validator the server uses; a changed one comes whole and replaces the copy.
TEST_F(ConditionalRequestTest, AnUnchangedDocumentComesFromTheCopy) {
    // 200000 bytes makes a full transfer easy to tell from a 304 answer, which must move less than
    // 1% of it: at most 2000 bytes.
    const std::string page(200000, 'p');
    m_server.Add("/etag", {page, "text/html", 200, {{"ETag", "\"v1\""}}});
    m_server.Add("/dated",
                 {page, "text/html", 200, {{"Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT"}}});
    m_server.Add("/plain", {page});

    EXPECT_EQ(Fetch("/etag"), page);
    // The first fetch has no kept copy, so it asks without a validator.
    EXPECT_EQ(LastHeader("If-None-Match"), "");
    const std::uint64_t whole = m_watch.BytesMoved();
    EXPECT_EQ(Fetch("/etag"), page);
    EXPECT_EQ(LastHeader("If-None-Match"), "\"v1\"");
    EXPECT_LT(m_watch.BytesMoved(), whole / 100);

    EXPECT_EQ(Fetch("/dated"), page);
    EXPECT_EQ(Fetch("/dated"), page);
    // The stored Last-Modified value comes back unchanged as If-Modified-Since.
    EXPECT_EQ(LastHeader("If-Modified-Since"), "Tue, 01 Dec 2026 10:00:00 GMT");
    EXPECT_LT(m_watch.BytesMoved(), whole / 100);

    EXPECT_EQ(Fetch("/plain"), page);  // nothing to ask with: always whole
    EXPECT_EQ(Fetch("/plain"), page);
    EXPECT_EQ(LastHeader("If-None-Match"), "");
    // With neither ETag nor Last-Modified nothing is asked for conditionally, so the second fetch
    // again moves at least the whole page.
    EXPECT_GE(m_watch.BytesMoved(), page.size());

    // Adding the path again replaces its response. The kept v1 copy no longer matches, the whole
    // new body comes back, and the next fetch asks with v2, showing the copy was replaced.
    m_server.Add("/etag", {"changed", "text/html", 200, {{"ETag", "\"v2\""}}});
    EXPECT_EQ(Fetch("/etag"), "changed");
    EXPECT_EQ(Fetch("/etag"), "changed");
    EXPECT_EQ(LastHeader("If-None-Match"), "\"v2\"");
}

// A copy cut to its first 30 bytes must be treated as no copy, so the next request asks without a
// validator. That whole answer is stored again, and the third fetch asks with the ETag once more.
TEST_F(ConditionalRequestTest, ADamagedCopyIsIgnoredAndAnErrorPageKeepsTheCopy) {
    m_server.Add("/list.xml", {"the list", "text/xml", 200, {{"ETag", "\"v1\""}}, true});
    EXPECT_EQ(Fetch("/list.xml"), "the list");
    const HttpCache cache((Home() / "cache").string());
    // A second HttpCache over the same directory gives the file path of the entry for this URL.
    const std::string path = cache.EntryPath(m_server.Url("/list.xml"));
    WriteFile(path, ReadFile(path).substr(0, 30));  // cut short, as by a crash

    EXPECT_EQ(Fetch("/list.xml"), "the list");
    EXPECT_EQ(LastHeader("If-None-Match"), "");  // asked for whole
    EXPECT_EQ(Fetch("/list.xml"), "the list");
    EXPECT_EQ(LastHeader("If-None-Match"), "\"v1\"");  // the copy is whole again

    // A 500 answer is handed to the caller as its body but must not replace the kept copy, so the
    // following fetch still asks with v1.
    m_server.Add("/list.xml", {"<html>Server trouble</html>", "text/html", 500});
    EXPECT_EQ(Fetch("/list.xml"), "<html>Server trouble</html>");
    m_server.Add("/list.xml", {"the list", "text/xml", 200, {{"ETag", "\"v1\""}}});
    EXPECT_EQ(Fetch("/list.xml"), "the list");
    EXPECT_EQ(LastHeader("If-None-Match"), "\"v1\"");
}

// The task sees how far the download is and can stop it from another thread; it stays stopped
// until the task starts again.
TEST_F(InternetSessionTest, AWatchFollowsAndCancelsTheDownload) {
    const std::string body(400000, 'b');
    // The server paces this 400000-byte body, which keeps the transfer running long enough for the
    // other thread to step in partway.
    m_server.Add("/slow", {body, "text/html", 200, {}, false, 100000});
    CurlSession session(ShortLimits());
    TransferWatch watch;
    const WatchScope scope(watch);
    // Waits for the first received bytes, then checks that the watch reports a download in
    // progress with the full 400000-byte total, and cancels while Get is still blocking the main
    // thread.
    std::thread canceller([&watch] {
        while (watch.Current().received == 0)
            std::this_thread::sleep_for(1ms);
        EXPECT_TRUE(watch.Current().bDownloading);
        EXPECT_EQ(watch.Current().expected, 400000u);
        watch.Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(session.Get(m_server.Url("/slow")), DownloadCancelled);
    canceller.join();
    // Finishing within 3 s shows the cancel ended the transfer rather than the server completing
    // it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    // After the cancelled Get the watch no longer reports a download and has counted exactly one.
    // The cancel persists, so the next Get fails immediately until Reset clears it.
    EXPECT_FALSE(watch.Current().bDownloading);
    EXPECT_EQ(watch.Downloads(), 1);
    EXPECT_THROW(session.Get(m_server.Url("/slow")), DownloadCancelled);  // at once

    watch.Reset();
    m_server.Add("/fast", {"fast"});
    EXPECT_EQ(session.Get(m_server.Url("/fast")), "fast");
}

// Whatever a server does, a download ends within a few windows of the pace, the total time
// or the body cap, with a reason for the user.
TEST_F(InternetSessionTest, BoundsEveryAttackOfAHostileServer) {
    // Each path triggers one kind of misbehaviour on the server. The redirect to a file URL checks
    // that a web download cannot be turned into a read of a local file.
    HostileServer hostile;
    using Attack = HostileServer::Attack;
    for (const auto& [path, attack] : {std::pair{"/trickle", Attack::Trickle},
                                       {"/trickle-head", Attack::TrickleHead},
                                       {"/hang", Attack::Hang},
                                       {"/endless", Attack::Endless},
                                       {"/bomb", Attack::GzipBomb}})
        hostile.AddAttack(path, attack);
    hostile.AddRedirect("/to-file", "file:///etc/passwd");

    DownloadLimits limits;
    // A 500 ms window makes a stall fail within about half a second. The expected text names 1024
    // bytes a second, the minimum these default-constructed limits keep, and the 0.5-second
    // window.
    limits.rateWindow = 500ms;
    // 1 << 20 is 1048576, the figure the expected refusal text quotes.
    limits.maxBodyBytes = 1 << 20;
    CurlSession session(limits);
    const char* const tooSlow = "less than 1024 bytes a second over 0.5 seconds";
    const std::pair<const char*, const char*> cases[] = {
        {"/trickle", tooSlow},       // 50 bytes a second
        {"/trickle-head", tooSlow},  // the head never ends
        {"/hang", tooSlow},          // nothing ever arrives
        {"/endless", "larger than 1048576 bytes"},
        {"/bomb", "larger than 1048576 bytes"},  // the cap holds for the inflated body
        {"/to-file", "file"},                    // redirects lead to web addresses only
    };
    for (const auto& [path, reason] : cases)
        ExpectRefusedWithin(session, hostile.Url(path), reason, 5s);

    // Fast enough for the pace, but never done: the total time ends it.
    limits.minBytesPerSecond = 10;
    limits.totalTime = 1s;
    CurlSession patient(limits);
    ExpectRefusedWithin(patient, hostile.Url("/trickle"), "timed out", 5s);
}

class LocalFileTest : public TempHomeTest {};

TEST_F(LocalFileTest, ReadsLocalFilesInTextMode) {
    // The stored file mixes CR LF, lone CRs, CR CR LF and an embedded NUL. Text mode turns each CR
    // LF into LF and keeps every other CR and the NUL, so 15 stored bytes become 12.
    const std::string stored = std::string("a\r\nb\r\r\nc\rd\n\r", 12) + '\0' + "\r\n";
    const std::string expected = std::string("a\nb\r\nc\rd\n\r", 10) + '\0' + "\n";
    WriteFile(Home() / "page.html", stored);
    WriteFile(Home() / "with space.html", stored);
    const std::string absolute = (Home() / "page.html").string();

    // All five forms must name the same file: a plain file URL, an explicit localhost host, an
    // upper-case scheme without slashes, a relative name and a percent-encoded space.
    const std::string urls[] = {
        "file://" + absolute,
        "file://localhost" + absolute,
        "FILE:" + absolute,
        "file:page.html",  // relative to the current directory
        "file://" + (Home() / "with%20space.html").string(),
    };
    CurlSession session;
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_EQ(session.Get(url), expected);
    }
}

TEST_F(LocalFileTest, RaisesForFilesThatCannotBeRead) {
    // The body cap applies to files too: 11 bytes against maxBodyBytes 10 fails, as do a missing
    // file, a directory and a host other than the local one.
    DownloadLimits limits;
    limits.maxBodyBytes = 10;
    WriteFile(Home() / "big.html", std::string(11, 'x'));
    std::filesystem::create_directory(Home() / "folder");

    const std::string urls[] = {
        "file://" + (Home() / "missing.html").string(),
        "file://" + (Home() / "folder").string(),
        "file://" + (Home() / "big.html").string(),
        "file://elsewhere/etc/hostname",
    };
    CurlSession session(limits);
    for (const std::string& url : urls)
        ExpectDownloadError(session, url);
}

// Returns a marker built from the URL without touching the network, so a test can tell the
// override apart from the real session.
class RecordingSession : public InternetSession {
public:
    std::string Get(const std::string& url) override { return "recorded " + url; }
};

// Shared gives the same object on each call. SetShared installs an override, and passing nullptr
// removes it and brings back that same original object, not a new one.
TEST(SharedInternetSession, AnOverrideWinsWhileSet) {
    InternetSession& real = InternetSession::Shared();
    EXPECT_EQ(&InternetSession::Shared(), &real);

    RecordingSession recorder;
    InternetSession::SetShared(&recorder);
    EXPECT_EQ(InternetSession::Shared().Get("x"), "recorded x");
    InternetSession::SetShared(nullptr);
    EXPECT_EQ(&InternetSession::Shared(), &real);
}

}  // namespace
