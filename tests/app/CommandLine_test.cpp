#include "app/CommandLine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::string kDefault = "http://feed.example/monitor/data.html";

TEST(ContentsUrlFromCommandLine, TakesTheTextAfterTheTestSwitch) {
    struct Case {
        const char* tail;
        std::string expected;
    };
    const Case cases[] = {
        {"", kDefault},
        {"/other http://a/", kDefault},
        {"/TEST http://a/", kDefault},  // letter case counts
        {"/tes", kDefault},             // shorter than the switch
        {"/test http://a/", "http://a/"},
        {"/testhttp://a/", "ttp://a/"},         // the character after is dropped
        {"/test  http://a/", " http://a/"},     // only one blank is skipped
        {"/test http://a/ b", "http://a/ b"},   // later words belong to the address
        {"-x /test http://a/", "http://a/"},    // anywhere in the tail
        {"-opt=/test=http://a/", "http://a/"},  // inside a word as well
        {"/testing", "ng"},
        {"/test x /test y", "x /test y"},            // the first occurrence counts
        {"/test \"http://a/\" ", "\"http://a/\" "},  // verbatim: quotes and blanks stay
        {"/test", ""},                               // nothing after the switch
        {"/test ", ""},                              // a separator and nothing more
        {"/testx", ""},
        {"/test h", "h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        EXPECT_EQ(ContentsUrlFromCommandLine(c.tail, kDefault), c.expected);
    }
}

TEST(CommandLineTail, JoinsTheArgumentsWithSingleBlanks) {
    struct Case {
        std::vector<const char*> argv;
        std::string expected;
    };
    const Case cases[] = {
        {{"Sentinex"}, ""},
        {{"Sentinex", "/test"}, "/test"},
        {{"Sentinex", "/test", "http://a/"}, "/test http://a/"},
        {{"Sentinex", "/test", "http://a/ b"}, "/test http://a/ b"},
        {{"Sentinex", "", "x"}, " x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(CommandLineTail(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
    }
    EXPECT_EQ(CommandLineTail(0, nullptr), "");
}

TEST(MessageFilePath, AddsASlashOnlyWhenMissing) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/user/sentinex", "/home/user/sentinex/Message.html"},
        {"/home/user/sentinex/", "/home/user/sentinex/Message.html"},
        {"/", "/Message.html"},
    };
    for (const auto& [directory, expected] : cases) {
        SCOPED_TRACE(directory);
        EXPECT_EQ(MessageFilePath(directory), expected);
    }
}

}  // namespace
