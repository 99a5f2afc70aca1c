/*
 * Builds the advisory feed of the refresh benchmarks and puts it on a loopback server.
 * MakeItemList draws every record from a fixed seed, so equal counts give equal text on every
 * call. Serve registers four documents (a redirector page naming the contents page, the contents
 * page, the item list and the template) and returns the redirector's address. The contents page
 * embeds server.Url addresses, so the feed must be served by the server that built them.
 * ServeOptions decide whether each document carries an ETag and gzip, and how fast the item list
 * is sent.
 */
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "bench/support/AdvisoryFeed.h"
#include "support/LoopbackServer.h"

// A feed whose contents page has an address folder and a grouped (sub-level 2) folder of
// `records` advisories shown through a template, the alert folder: the feed of the refresh
// benchmarks, in-process and as whole processes.
namespace recordfeed {

inline const char* const kPlatforms[] = {"Linux",   "Windows", "Windows NT", "Solaris",
                                         "BSD",     "macOS",   "AIX",        "HP-UX",
                                         "Network", "Mail",    "Databases",  "Web Scripts"};
// With eight entries, about one title in eight carries "Beta regression", which gives the refresh
// fixture's "beta" exclusion something to match.
inline const char* const kFlaws[] = {
    "Buffer overrun", "Integer overflow",  "Cross-site scripting", "Privilege escalation",
    "Use after free", "Denial of service", "Path traversal",       "Beta regression"};
inline const char* const kProducts[] = {"kernel",       "print spooler", "mail gateway",
                                        "web server",   "database",      "VPN client",
                                        "office suite", "SSH daemon",    "name service"};
inline const char* const kSeverities[] = {"Critical", "Important", "Moderate", "Low"};

// The records of the item list: group field, title, id, date, severity, summary.
inline std::string MakeItemList(int records) {
    // The draw order fixes the text: per record, four draws in AdvisoryStamp, then platform, flaw,
    // product and severity. Reordering any of them changes every record from there on.
    DeterministicChoices choose(20261212);
    std::string text = "<?xml version=\"1.0\"?>\n<Advisories>\n";
    // An estimate of about 420 bytes a record; longer records only cost reallocations.
    text.reserve(static_cast<size_t>(records) * 420);
    for (int i = 0; i < records; ++i) {
        const AdvisoryStamp stamp(choose, "SNX", i);
        const char* platform = choose.Pick(kPlatforms);
        const char* flaw = choose.Pick(kFlaws);
        const char* product = choose.Pick(kProducts);
        text += "  <Advisory>\n";
        AppendField(text, "Platform", {platform});
        AppendField(text, "Title", {stamp.id, ": ", flaw, " in the ", product});
        AppendField(text, "Id", {stamp.id});
        AppendField(text, "Date", {stamp.date});
        AppendField(text, "Severity", {choose.Pick(kSeverities)});
        AppendField(text, "Summary",
                    {"A ", flaw, " in the ", product, " of ", platform,
                     " systems lets a remote attacker take control of the host. Apply the vendor "
                     "update."});
        text += "  </Advisory>\n";
    }
    text += "</Advisories>\n";
    return text;
}

// Each %Name% placeholder names a field that MakeItemList writes into every record.
inline const char kTemplate[] =
    "<table class=\"advisory\">\n"
    "<tr><th>Advisory</th><td>%Id%</td></tr>\n"
    "<tr><th>Title</th><td>%Title%</td></tr>\n"
    "<tr><th>Platform</th><td>%Platform%</td></tr>\n"
    "<tr><th>Published</th><td>%Date%</td></tr>\n"
    "<tr><th>Severity</th><td>%Severity%</td></tr>\n"
    "</table>\n<p>%Summary%</p>\n"
    "<p><a href=\"https://advisories.example.com/bulletins/%Id%.html\">Full bulletin</a></p>\n";

// How the feed is served.
struct ServeOptions {
    // As a static file server serves files: with an ETag, compressed for a client that
    // accepts it.
    bool bStatic = false;
    // The pace is copied onto the item list document only; the other three documents are always
    // sent at full speed.
    std::size_t listBytesPerSecond = 0;  // the item list's pace; 0: at full speed
};

// Serves the feed with the item list given; returns the redirector page's address.
inline std::string Serve(LoopbackServer& server, std::string itemList,
                         const ServeOptions& options = {}) {
    // Without bStatic, a document is just body and type, and the etag argument goes unused. With
    // it, the document gets that ETag and gzip, so an unchanged refresh can be answered with 304.
    const auto document = [&options](std::string body, const char* type, const char* etag) {
        LoopbackServer::Document served{std::move(body), type};
        if (options.bStatic) {
            served.headers = {{"ETag", etag}};
            served.gzip = true;
        }
        return served;
    };
    // The redirector's body is just "ContentsPage=" followed by the contents page's address.
    server.Add("/data.html", document("<html><body>ContentsPage=" + server.Url("/contents.xml") +
                                          "</body></html>",
                                      "text/html", "\"data-1\""));
    server.Add("/contents.xml",
               document("<?xml version=\"1.0\"?>\n<ContentsPage>\n"
                        "<Default>https://advisories.example.com/</Default>\n"
                        "<RootFolder><Name>Welcome</Name><SubLevels>0</SubLevels>"
                        "<URL>https://advisories.example.com/welcome.html</URL></RootFolder>\n"
                        "<RootFolder><Name>Advisories</Name><SubLevels>2</SubLevels>"
                        "<FilterItem>Yes</FilterItem><LoadURL>" +
                            server.Url("/records.xml") +
                            "</LoadURL><ItemRoot>Advisory</ItemRoot><Default>advisories.html"
                            "</Default><ItemName>Title</ItemName><GroupBy>Platform</GroupBy>"
                            "<TemplateURL>" +
                            server.Url("/template.html") +
                            "</TemplateURL></RootFolder>\n</ContentsPage>\n",
                        "text/xml", "\"contents-1\""));
    // Built apart from the others so that bytesPerSecond can be set before the document is moved
    // into the server.
    LoopbackServer::Document records = document(std::move(itemList), "text/xml", "\"records-1\"");
    records.bytesPerSecond = options.listBytesPerSecond;
    server.Add("/records.xml", std::move(records));
    server.Add("/template.html", document(kTemplate, "text/html", "\"template-1\""));
    // The caller starts at the redirector, which leads on to contents.xml and then to the records
    // and the template.
    return server.Url("/data.html");
}

}  // namespace recordfeed
