#include "platform/InternetSession.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/ApplicationName.h"
#include "platform/CurlSession.h"
#include "support/LoopbackServer.h"
#include "support/SilentServer.h"
#include "support/TempHome.h"

using namespace std::chrono_literals;

namespace {

// A proxy configured on the machine must not carry the loopback requests elsewhere.
class NoProxy {
public:
    NoProxy() {
        if (const char* value = std::getenv("no_proxy"))
            m_previous = value, m_had = true;
        setenv("no_proxy", "*", 1);
    }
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

DownloadLimits ShortLimits() {
    DownloadLimits limits;
    limits.stallSeconds = 1;
    limits.maxRedirects = 3;
    return limits;
}

// Get raises DownloadError with a description for the user.
void ExpectDownloadError(InternetSession& session, const std::string& url) {
    SCOPED_TRACE(url);
    try {
        session.Get(url);
        ADD_FAILURE() << "no error raised";
    } catch (const DownloadError& error) {
        EXPECT_STRNE(error.what(), "");
    }
}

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

TEST_F(InternetSessionTest, HandsOverWhateverBodyTheServerSends) {
    const std::string binary = AllByteValues();
    const std::string large(3 << 20, 'x');
    m_server.Add("/binary", {binary, "application/octet-stream"});
    m_server.Add("/large", {large});
    m_server.Add("/empty", {""});
    m_server.Add("/gone", {"<html>Gone for good</html>", "text/html", 404});
    m_server.Add("/broken", {"<html>Server trouble</html>", "text/html", 500});
    m_server.AddRedirect("/moved", "/binary");
    m_server.AddRedirect("/moved-twice", m_server.Url("/moved"));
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
    EXPECT_EQ(names, (std::set<std::string>{"Host", "User-Agent", "Accept"}));

    // A tool that takes on the program's name later is named in its next download.
    const std::string ownName = ApplicationName();
    SetApplicationName("Sentinex");
    session.Get(m_server.Url("/doc"));
    SetApplicationName(ownName);
    EXPECT_EQ(m_server.Requests().back().Header("User-Agent"), "Sentinex");
}

TEST_F(InternetSessionTest, RaisesWhenTheAddressCannotBeOpenedOrRead) {
    SilentServer closing(SilentServer::Behaviour::CloseAfterRequest);
    SilentServer stalling(SilentServer::Behaviour::NeverAnswer);
    m_server.AddSlow("/stalled", 10s, {"too late"});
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

class LocalFileTest : public TempHomeTest {};

TEST_F(LocalFileTest, ReadsLocalFilesInTextMode) {
    const std::string stored = std::string("a\r\nb\r\r\nc\rd\n\r", 12) + '\0' + "\r\n";
    const std::string expected = std::string("a\nb\r\nc\rd\n\r", 10) + '\0' + "\n";
    WriteFile(Home() / "page.html", stored);
    WriteFile(Home() / "with space.html", stored);
    const std::string absolute = (Home() / "page.html").string();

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

class RecordingSession : public InternetSession {
public:
    std::string Get(const std::string& url) override { return "recorded " + url; }
};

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
