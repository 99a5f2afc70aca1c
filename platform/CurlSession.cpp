#include "platform/CurlSession.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include <curl/curl.h>

#include "platform/ApplicationName.h"
#include "platform/Text.h"
#include "platform/TransferPace.h"
#include "platform/TransferWatch.h"

namespace {

// Schemes handed to curl, for the first request and for redirects alike. Local files are read
// by the session itself, so a server can never redirect a download onto the user's disk.
constexpr const char* kNetworkSchemes = "http,https";
// The encodings offered; curl decodes them before the body reaches AppendToBody.
constexpr const char* kEncodings = "gzip, deflate";

void InitCurlOnce() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK)
        throw DownloadError(curl_easy_strerror(result));
}

// One download in flight: the body so far, and why the session stopped it, if it did.
struct Transfer {
    enum class Stop { None, TooLarge, TooSlow, Cancelled };

    Transfer(CURL* curl, const DownloadLimits& limits, TransferWatch* watch)
        : limit(limits.maxBodyBytes),
          curl(curl),
          watch(watch),
          pace(limits.minBytesPerSecond, limits.rateWindow, TransferPace::Clock::now()) {}

    std::string bytes;
    std::size_t limit;
    CURL* curl;
    TransferWatch* watch;  // null when no task watches
    TransferPace pace;
    Stop stop = Stop::None;
    bool sized = false;
};

size_t AppendToBody(char* data, size_t size, size_t count, void* userdata) {
    auto* body = static_cast<Transfer*>(userdata);
    const size_t length = size * count;
    if (length > body->limit - body->bytes.size()) {
        body->stop = Transfer::Stop::TooLarge;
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

// Called by curl as data arrives and about once a second while none does; a non-zero answer
// aborts the transfer.
int ReportProgress(void* userdata, curl_off_t expected, curl_off_t received, curl_off_t,
                   curl_off_t) {
    auto* transfer = static_cast<Transfer*>(userdata);
    const auto bytes = static_cast<std::uint64_t>(std::max<curl_off_t>(received, 0));
    if (transfer->watch) {
        transfer->watch->Report(bytes,
                                static_cast<std::uint64_t>(std::max<curl_off_t>(expected, 0)));
        if (transfer->watch->IsCancelled())
            transfer->stop = Transfer::Stop::Cancelled;
    }
    if (transfer->stop == Transfer::Stop::None &&
        !transfer->pace.Keeps(TransferPace::Clock::now(), bytes))
        transfer->stop = Transfer::Stop::TooSlow;
    return transfer->stop == Transfer::Stop::None ? 0 : 1;
}

long Milliseconds(std::chrono::milliseconds duration) {
    return static_cast<long>(duration.count());
}

// "30", "0.5": a duration in seconds as the user reads it.
std::string InSeconds(std::chrono::milliseconds duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(duration.count()) / 1000);
    return text;
}

// Headers and body as they crossed the wire, compressed and through every redirect.
std::uint64_t BytesMoved(CURL* curl) {
    curl_off_t body = 0;
    long headers = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &body);
    curl_easy_getinfo(curl, CURLINFO_HEADER_SIZE, &headers);
    return static_cast<std::uint64_t>(std::max<curl_off_t>(body, 0)) +
           static_cast<std::uint64_t>(std::max(headers, 0L));
}

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// A validator goes back to the server as it came, unless it could break the request's lines.
bool IsPlainValue(const std::string& value) {
    return !value.empty() && std::none_of(value.begin(), value.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

// "If-None-Match" and "If-Modified-Since" from the kept copy's validators.
HeaderList ConditionalHeaders(const std::optional<HttpCache::Entry>& cached) {
    curl_slist* list = nullptr;
    if (cached) {
        const std::pair<const char*, const std::string&> conditions[] = {
            {"If-None-Match: ", cached->etag}, {"If-Modified-Since: ", cached->lastModified}};
        for (const auto& [name, value] : conditions) {
            if (!IsPlainValue(value))
                continue;
            if (curl_slist* longer = curl_slist_append(list, (name + value).c_str()))
                list = longer;
        }
    }
    return HeaderList(list, curl_slist_free_all);
}

// The value of a header of the last response (after any redirects); empty when it has none.
std::string ResponseHeader(CURL* curl, const char* name) {
    curl_header* header = nullptr;
    if (curl_easy_header(curl, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header)
        return {};
    return header->value;
}

std::string TooLargeMessage(const std::string& url, std::size_t limit) {
    return "The document is larger than " + std::to_string(limit) + " bytes: " + url;
}

std::string CancelledMessage(const std::string& url) {
    return "The download was cancelled: " + url;
}

bool IsCancelled(const TransferWatch* watch) {
    return watch && watch->IsCancelled();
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

CurlSession::CurlSession(DownloadLimits limits, std::unique_ptr<HttpCache> cache)
    : m_limits(limits), m_cache(std::move(cache)), m_errorBuffer(CURL_ERROR_SIZE, '\0') {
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
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(m_limits.connectTimeout));
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, Milliseconds(m_limits.totalTime));
    curl_easy_setopt(m_curl, CURLOPT_ACCEPT_ENCODING, kEncodings);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, ReportProgress);
    // No proxy option is set: curl then takes http_proxy, https_proxy, all_proxy and no_proxy
    // from the environment. Beside curl's minimal set of headers only the encodings and the
    // conditions of a kept copy are sent.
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
    TransferWatch* const watch = InternetSession::Watch();
    if (IsCancelled(watch))
        throw DownloadCancelled(CancelledMessage(url));
    std::optional<HttpCache::Entry> cached = m_cache ? m_cache->Find(url) : std::nullopt;
    const HeaderList conditions = ConditionalHeaders(cached);
    Transfer transfer(m_curl, m_limits, watch);
    m_errorBuffer[0] = '\0';
    // Read at each download: a companion tool may take on the program's name after start.
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, ApplicationName().c_str());
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, conditions.get());
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, &transfer);
    if (watch)
        watch->BeginDownload();
    const CURLcode result = curl_easy_perform(m_curl);
    if (watch)
        watch->EndDownload(BytesMoved(m_curl));
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, nullptr);
    switch (transfer.stop) {
        case Transfer::Stop::None:
            break;
        case Transfer::Stop::TooLarge:
            throw DownloadError(TooLargeMessage(url, m_limits.maxBodyBytes));
        case Transfer::Stop::TooSlow:
            throw DownloadError(
                "The server sent less than " + std::to_string(m_limits.minBytesPerSecond) +
                " bytes a second over " + InSeconds(m_limits.rateWindow) + " seconds: " + url);
        case Transfer::Stop::Cancelled:
            throw DownloadCancelled(CancelledMessage(url));
    }
    if (result != CURLE_OK) {
        const char* detail = m_errorBuffer.c_str();
        throw DownloadError(*detail ? detail : curl_easy_strerror(result));
    }
    long status = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
    if (status == 304 && cached) {
        m_cache->Touch(url);
        return std::move(cached->body);
    }
    // Only a whole document replaces the copy: an error page says nothing about it.
    if (!m_cache || status != 200)
        return std::move(transfer.bytes);
    // The body goes through the entry without a copy.
    HttpCache::Entry fresh{ResponseHeader(m_curl, "ETag"), ResponseHeader(m_curl, "Last-Modified"),
                           std::move(transfer.bytes)};
    m_cache->Store(url, fresh);
    return std::move(fresh.body);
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
        if (IsCancelled(InternetSession::Watch()))
            throw DownloadCancelled(CancelledMessage(url));
        if (count > m_limits.maxBodyBytes - bytes.size())
            throw DownloadError(TooLargeMessage(url, m_limits.maxBodyBytes));
        bytes.append(chunk, count);
    }
    if (std::ferror(file.get()))
        throw DownloadError("Cannot read " + path + ": " + std::strerror(errno));
    DropCarriageReturns(bytes);
    return bytes;
}
