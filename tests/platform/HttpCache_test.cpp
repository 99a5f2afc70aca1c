/*
 * Checks HttpCache, which keeps one entry file per address holding the last body with its entity
 * tag and last-modified validators. Store writes or drops an entry, Find returns it or nothing,
 * Touch marks it used, and EntryPath names its file. The tests cover replacement, damaged entries,
 * a size limit with least-recently-used eviction by file time, and the default folder under the
 * user's cache home.
 */
#include "platform/HttpCache.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/ApplicationName.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

class HttpCacheTest : public TempHomeTest {
protected:
    std::string Folder() const { return (Home() / "cache").string(); }
};

TEST_F(HttpCacheTest, KeepsTheLastBodyWithItsValidatorsPerAddress) {
    const HttpCache cache(Folder());
    EXPECT_EQ(cache.Find("http://a/list.xml"), std::nullopt);

    // Zero, carriage return, line feed and 0xff bytes check that bodies are kept byte for byte.
    const std::string binary("\0\r\n\xff body", 9);
    cache.Store("http://a/list.xml", {"\"v1\"", "", binary});
    cache.Store("http://a/other.xml", {"", "Tue, 01 Dec 2026 10:00:00 GMT", "other"});
    // A second store for the same address replaces both validators and the body.
    cache.Store("http://a/list.xml", {"\"v2\"", "Wed, 02 Dec 2026 10:00:00 GMT", binary + "2"});

    const auto list = cache.Find("http://a/list.xml");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->etag, "\"v2\"");
    EXPECT_EQ(list->lastModified, "Wed, 02 Dec 2026 10:00:00 GMT");
    EXPECT_EQ(list->body, binary + "2");
    ASSERT_TRUE(cache.Find("http://a/other.xml"));
    EXPECT_EQ(cache.Find("http://a/other.xml")->body, "other");
    EXPECT_EQ(cache.Find("http://A/list.xml"), std::nullopt);  // addresses count exactly

    // A body without validators cannot be asked about: it replaces nothing and the old entry,
    // which no longer describes the document, goes.
    cache.Store("http://a/list.xml", {"", "", "new"});
    EXPECT_EQ(cache.Find("http://a/list.xml"), std::nullopt);
    EXPECT_FALSE(fs::exists(cache.EntryPath("http://a/list.xml")));
}

TEST_F(HttpCacheTest, AnEntryThatCannotBeReadWholeIsGoneNeverFatal) {
    const HttpCache cache(Folder());
    const std::string url = "http://a/list.xml";
    cache.Store(url, {"\"v1\"", "", std::string(1000, 'x')});
    const std::string path = cache.EntryPath(url);
    const std::string good = ReadFile(path);

    std::string flipped = good;
    // Changes one byte ten from the end, inside the stored body, keeping the size.
    flipped[flipped.size() - 10] = 'y';
    const HttpCache other(Folder());
    other.Store("http://b/", {"\"b\"", "", "b"});
    const std::string damaged[] = {
        "",                                      // empty
        good.substr(0, good.size() - 1),         // cut short
        good + "x",                              // longer than it says
        flipped,                                 // a byte changed
        "SentinexHttpCache1 oops\n",             // a head that does not parse
        ReadFile(other.EntryPath("http://b/")),  // another address's entry
    };
    // Every damaged form reads as absent and deletes the file, so a bad entry costs only a new
    // fetch.
    for (const std::string& bytes : damaged) {
        WriteFile(path, bytes);
        EXPECT_EQ(cache.Find(url), std::nullopt) << bytes.size();
        EXPECT_FALSE(fs::exists(path));
    }
    // A directory at the entry path also reads as no entry, without an error escaping.
    fs::create_directories(path);  // not even a file
    EXPECT_EQ(cache.Find(url), std::nullopt);
    fs::remove(path);
    // Writing the good bytes back makes the entry readable again, so it depends on nothing but its
    // file.
    WriteFile(path, good);
    EXPECT_TRUE(cache.Find(url));
}

TEST_F(HttpCacheTest, StaysWithinItsSizeDroppingTheLeastRecentlyUsedFirst) {
    // With a 2500-byte limit, two 1000-byte bodies fit and a third forces one out.
    const HttpCache cache(Folder(), 2500);
    const auto store = [&](const char* url) {
        cache.Store(url, {"\"e\"", "", std::string(1000, 'x')});
    };
    store("http://a/1");
    store("http://a/2");
    const auto aged = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // File times are set an hour back, with entry 1 the older, so only Touch can make it outlive
    // entry 2.
    fs::last_write_time(cache.EntryPath("http://a/1"), aged - std::chrono::minutes(1));
    fs::last_write_time(cache.EntryPath("http://a/2"), aged);
    cache.Touch("http://a/1");  // used again: now the newest
    store("http://a/3");
    EXPECT_TRUE(cache.Find("http://a/1"));
    EXPECT_EQ(cache.Find("http://a/2"), std::nullopt);
    EXPECT_TRUE(cache.Find("http://a/3"));

    // A body larger than the whole limit is not kept and evicts nothing.
    cache.Store("http://a/huge", {"\"e\"", "", std::string(3000, 'x')});  // alone too large
    EXPECT_EQ(cache.Find("http://a/huge"), std::nullopt);
    EXPECT_TRUE(cache.Find("http://a/3"));
}

TEST_F(HttpCacheTest, LivesInTheUsersCacheFolder) {
    const HttpCache cache;
    EXPECT_EQ(cache.Directory(), (CacheHome() / ApplicationName() / "http").string());
    cache.Store("http://a/", {"\"e\"", "", "body"});
    EXPECT_TRUE(fs::exists(CacheHome() / ApplicationName() / "http"));
    // Directory is worked out at each call, so it follows the environment; Find still succeeds
    // because the fixture's cache home is the home folder's .cache.
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(cache.Directory(), (Home() / ".cache" / ApplicationName() / "http").string());
    EXPECT_TRUE(cache.Find("http://a/"));
}

}  // namespace
