#include "platform/CurlSession.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <curl/curl.h>

#include "platform/ApplicationName.h"
#include "platform/Text.h"

namespace {

// Schemes handed to curl, for the first request and for redirects alike. Local files are read
// by the session itself, so a server can never redirect a download onto the user's disk.
constexpr const char* kNetworkSchemes = "http,https";

void InitCurlOnce() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK)
        throw DownloadError(curl_easy_strerror(result));
}

struct Body {
    std::string bytes;
    std::size_t limit;
    CURL* curl;
    bool tooLarge = false;
    bool sized = false;
};

size_t AppendToBody(char* data, size_t size, size_t count, void* userdata) {
    auto* body = static_cast<Body*>(userdata);
    const size_t length = size * count;
    if (length > body->limit - body->bytes.size()) {
        body->tooLarge = true;
        return 0;  // any count other than the one offered makes curl abort the transfer
    }
    if (!body->sized) {
        // The announced length sizes the text once instead of letting it grow through copies
        // of megabytes; it is only a hint, and never more than the limit.
        body->sized = true;
        curl_off_t announced = -1;
        if (curl_easy_getinfo(body->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
                CURLE_OK &&
            announced > 0)
            body->bytes.reserve(std::min(static_cast<std::size_t>(announced), body->limit));
    }
    body->bytes.append(data, length);
    return length;
}

std::string TooLargeMessage(const std::string& url, std::size_t limit) {
    return "The document is larger than " + std::to_string(limit) + " bytes: " + url;
}

bool IsFileAddress(const std::string& url) {
    return url.size() >= 5 && text::EqualsNoCase(url.substr(0, 5), "file:");
}

// "file:///abs/path", "file://localhost/abs/path", "file:/abs/path" and "file:relative/path"
// (against the current directory); escapes such as %20 are decoded.
std::string LocalPath(const std::string& url) {
    std::string path = url.substr(5);
    if (path.compare(0, 2, "//") == 0) {
        const auto slash = path.find('/', 2);
        const std::string host = path.substr(2, slash == std::string::npos ? slash : slash - 2);
        if (!host.empty() && !text::EqualsNoCase(host, "localhost"))
            throw DownloadError("A file address cannot name another host: " + url);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    int length = 0;
    std::unique_ptr<char, decltype(&curl_free)> decoded(
        curl_easy_unescape(nullptr, path.data(), static_cast<int>(path.size()), &length),
        curl_free);
    if (!decoded)
        throw DownloadError("Out of memory while reading " + url);
    return std::string(decoded.get(), static_cast<size_t>(length));
}

// curl would take an address without a scheme for an http address and look up its first
// word as a host name; such an address is malformed here, as on every other platform.
void RequireScheme(const std::string& url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (!parsed)
        throw DownloadError("Out of memory while reading " + url);
    const CURLUcode result = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
    if (result != CURLUE_OK)
        throw DownloadError(std::string(curl_url_strerror(result)) + ": " + url);
}

// Text mode: a carriage return directly before a line feed is dropped.
void DropCarriageReturns(std::string& text) {
    size_t out = 0;
    for (size_t in = 0; in < text.size(); ++in) {
        if (text[in] == '\r' && in + 1 < text.size() && text[in + 1] == '\n')
            continue;
        text[out++] = text[in];
    }
    text.resize(out);
}

}  // namespace

CurlSession::CurlSession(DownloadLimits limits)
    : m_limits(limits), m_errorBuffer(CURL_ERROR_SIZE, '\0') {
    InitCurlOnce();
    m_curl = curl_easy_init();
    if (!m_curl)
        throw DownloadError("The internet session could not be opened");
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, m_errorBuffer.data());
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, AppendToBody);
    // A large receive buffer hands a page of megabytes over in few, large pieces.
    curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, 512L * 1024);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, kNetworkSchemes);
    curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, kNetworkSchemes);
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, m_limits.maxRedirects);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, m_limits.connectTimeoutSeconds);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, m_limits.stallSeconds);
    // No proxy option is set: curl then takes http_proxy, https_proxy, all_proxy and no_proxy
    // from the environment. Nor is any header added: a plain GET with curl's minimal set.
}

CurlSession::~CurlSession() {
    curl_easy_cleanup(m_curl);
}

std::string CurlSession::Get(const std::string& url) {
    if (IsFileAddress(url))
        return ReadLocalFile(url);
    std::lock_guard<std::mutex> lock(m_mutex);
    return Download(url);
}

std::string CurlSession::Download(const std::string& url) {
    RequireScheme(url);
    Body body{{}, m_limits.maxBodyBytes, m_curl};
    m_errorBuffer[0] = '\0';
    // Read at each download: a companion tool may take on the program's name after start.
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, ApplicationName().c_str());
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &body);
    const CURLcode result = curl_easy_perform(m_curl);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, nullptr);
    if (result == CURLE_OK)
        return std::move(body.bytes);
    if (body.tooLarge)
        throw DownloadError(TooLargeMessage(url, m_limits.maxBodyBytes));
    const char* detail = m_errorBuffer.c_str();
    throw DownloadError(*detail ? detail : curl_easy_strerror(result));
}

std::string CurlSession::ReadLocalFile(const std::string& url) const {
    const std::string path = LocalPath(url);
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                            std::fclose);
    if (!file)
        throw DownloadError("Cannot open " + path + ": " + std::strerror(errno));
    std::string bytes;
    char chunk[65536];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        if (count > m_limits.maxBodyBytes - bytes.size())
            throw DownloadError(TooLargeMessage(url, m_limits.maxBodyBytes));
        bytes.append(chunk, count);
    }
    if (std::ferror(file.get()))
        throw DownloadError("Cannot read " + path + ": " + std::strerror(errno));
    DropCarriageReturns(bytes);
    return bytes;
}
