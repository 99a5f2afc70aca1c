/*
 * Checks that serveraddress::Take strips surrounding white space and accepts only http or https
 * addresses, with the scheme in any case and followed by "//". Any other address makes Take throw
 * a DownloadError. Its message states the reason and quotes the trimmed input.
 */
#include "platform/ServerAddress.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/InternetSession.h"

namespace {

TEST(ServerAddressTest, TakesWebAddressesWithoutTheWhiteSpaceAround) {
    const std::pair<std::string, std::string> accepted[] = {
        {"http://example.org/list.xml", "http://example.org/list.xml"},
        {"https://example.org/a b", "https://example.org/a b"},  // inside: the download's business
        {" \t\r\nHTTP://example.org/\n", "HTTP://example.org/"},
        {"\nhttps://example.org/?a=1&b=2\r\n  ", "https://example.org/?a=1&b=2"},
    };
    // Each accepted form must also pass IsWebAddress after trimming, so the two functions agree.
    for (const auto& [raw, taken] : accepted) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(serveraddress::Take(raw), taken);
        EXPECT_TRUE(serveraddress::IsWebAddress(taken));
    }
}

TEST(ServerAddressTest, RefusesEveryOtherAddressSayingWhy) {
    const std::string refused[] = {
        "",
        "  \n",
        "file:///etc/passwd",
        "FILE:/dev/zero",
        "file:Sentinex.dat",
        "/etc/passwd",
        "list.xml",
        "javascript:alert(1)",
        "ftp://example.org/",
        "http:example.org",
        "httpx://example.org/",
        "data:text/html,<b>x</b>",
    };
    for (const std::string& raw : refused) {
        SCOPED_TRACE(raw);
        EXPECT_FALSE(serveraddress::IsWebAddress(serveraddress::Trim(raw)));
        try {
            serveraddress::Take(raw);
            ADD_FAILURE() << "taken";
        } catch (const DownloadError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("not an http or https address"), std::string::npos) << what;
            // The message quotes the input after trimming, not the raw text with its white space.
            EXPECT_NE(what.find(std::string(serveraddress::Trim(raw))), std::string::npos) << what;
        }
    }
}

}  // namespace
