/*
 * Tests the tree file's binary line format and the save and load paths built on it. The codec
 * tests build exact byte strings with Bytes and pass them to EncodeLines and DecodeLines, checking
 * each length and count form at its boundary, wide-character lines, truncation and the in-place
 * decoder that returns views. The persistence tests run in a temporary home directory and drive
 * CItemTree through SetFileName, OnAttach to load and OnDestroy to save, with a MessageRecorder
 * catching what the tree would show the user. Later cases call treefile::SaveLines, LoadLines and
 * FileLines directly to check replacement, unchanged files and failures.
 */
#include "tree/TreeFile.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <clocale>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "TreeBuilder.h"
#include "platform/ApplicationName.h"
#include "support/TempHome.h"
#include "tree/ItemTree.h"

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Builds a byte string from small integers so test data can spell out exact bytes, zeros included;
// each value is cast to char, so values from 0 to 255 give those bytes.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

TEST(TreeFileTest, EmptyListIsTwoZeroBytes) {
    // The line count is a two-byte little-endian number, so zero lines encode as just that count,
    // and decoding it empties whatever the list held before.
    EXPECT_EQ(treefile::EncodeLines({}), Bytes({0, 0}));
    Lines lines = {"x"};
    EXPECT_TRUE(treefile::DecodeLines(Bytes({0, 0}), lines));
    EXPECT_TRUE(lines.empty());
}

TEST(TreeFileTest, LengthPrefixesChangeFormAtTheirBoundaries) {
    struct Case {
        size_t length;
        std::string prefix;
    };
    // A length below 255 takes one byte. From 255 to 0xFFFD it is 0xFF followed by a two-byte
    // little-endian length. From 0xFFFE up it is 0xFF, then FF FF, then a four-byte length,
    // because the two-byte value 0xFFFE marks a wide line and 0xFFFF the four-byte escape. For
    // example, 0xFFFE gives FF FF FF FE FF 00 00.
    const Case cases[] = {
        {0, Bytes({0})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {0xFFFD, Bytes({0xFF, 0xFD, 0xFF})},
        {0xFFFE, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {0x10000, Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        const Lines lines = {std::string(c.length, 'a')};
        const std::string bytes = treefile::EncodeLines(lines);
        // Each case encodes a single line, so the expected bytes are the count 1 0, then the
        // prefix, then the line itself.
        EXPECT_EQ(bytes, Bytes({1, 0}) + c.prefix + lines[0]) << c.length;
        Lines decoded;
        EXPECT_TRUE(treefile::DecodeLines(bytes, decoded));
        EXPECT_EQ(decoded, lines) << c.length;
    }
}

TEST(TreeFileTest, CountEscapesFromTwoBytesAtFFFF) {
    // The count field uses the same escape. 0xFFFE still fits in two bytes (FE FF), while 0xFFFF
    // is written as FF FF followed by the four-byte count FF FF 00 00. The trailing 1 is the first
    // line's one-byte length.
    for (size_t count : {size_t{0xFFFE}, size_t{0xFFFF}}) {
        const Lines lines(count, "x");
        const std::string bytes = treefile::EncodeLines(lines);
        const std::string head =
            count == 0xFFFE ? Bytes({0xFE, 0xFF, 1}) : Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 1});
        EXPECT_EQ(bytes.substr(0, head.size()), head);
        Lines decoded;
        EXPECT_TRUE(treefile::DecodeLines(bytes, decoded));
        EXPECT_EQ(decoded.size(), count);
    }
}

TEST(TreeFileTest, WideLinesAreConvertedToTheLocale) {
    // The conversion follows the process locale, so the test switches to a UTF-8 locale and
    // restores "C" at the end.
    if (!std::setlocale(LC_ALL, "C.UTF-8"))
        GTEST_SKIP() << "no UTF-8 locale";
    // "Aé", a character outside the basic plane as a surrogate pair, and a lone surrogate.
    const std::string bytes = Bytes({1,    0,    0xFF, 0xFE, 0xFF, 5,    'A', 0,   0xE9, 0,
                                     0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xDC, 'r', 'e', 's',  't'});
    // After FF, the marker FE FF announces a wide line whose next byte, 5, counts UTF-16 code
    // units rather than bytes. The ten bytes that follow are read as little-endian units and
    // converted to UTF-8, and the lone surrogate becomes '?'. The trailing "rest" lies past the
    // one announced line and does not make decoding fail.
    Lines lines;
    EXPECT_TRUE(treefile::DecodeLines(bytes, lines));
    EXPECT_EQ(lines, Lines{"A\xC3\xA9\xF0\x9F\x98\x80?"});
    std::setlocale(LC_ALL, "C");
}

TEST(TreeFileTest, EveryTruncationFailsAndLeavesTheListAlone) {
    // The lines cover a one-byte prefix, a 300-byte line with the three-byte prefix and an empty
    // last line, so the cuts land inside every kind of field.
    const std::string bytes = treefile::EncodeLines({"first", std::string(300, 'b'), ""});
    const std::string wide = Bytes({1, 0, 0xFF, 0xFE, 0xFF, 2, 'A', 0, 'B', 0});
    for (const std::string& whole : {bytes, wide}) {
        // Cuts run from zero bytes to one byte short of the whole, so every proper prefix must
        // fail, and the list must keep its old contents: the decoder writes into it only on
        // success.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            Lines lines = {"kept"};
            EXPECT_FALSE(treefile::DecodeLines(whole.substr(0, cut), lines)) << cut;
            EXPECT_EQ(lines, Lines{"kept"});
        }
    }
}

TEST(TreeFileTest, InPlaceDecodingPointsIntoTheBytesAndConvertsOnlyWideLines) {
    // Three lines with one-byte prefixes, then a wide line of two units appended by hand.
    const std::string bytes = treefile::EncodeLines({"first", "", "third"}) +
                              Bytes({0xFF, 0xFE, 0xFF, 2, 'A', 0, 'B', 0});
    std::string withWide = bytes;
    // Raising the count byte from 3 to 4 makes the appended wide line part of the list.
    withWide[0] = 4;
    std::vector<std::string_view> lines;
    std::deque<std::string> converted;
    ASSERT_TRUE(treefile::DecodeLines(withWide, lines, converted));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "first");
    // The first view starts three bytes in, after the two count bytes and the one-byte length,
    // which shows narrow lines are not copied.
    EXPECT_EQ(lines[0].data(), withWide.data() + 3);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "third");
    EXPECT_EQ(lines[3], "AB");
    // Only the wide line needed converting, so the deque holds one string. A deque keeps earlier
    // elements in place as more are added, so views into it stay valid.
    EXPECT_EQ(converted.size(), 1u);
    // A count far beyond what the bytes can hold fails without reserving for it.
    EXPECT_FALSE(treefile::DecodeLines(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 'x'}), lines,
                                       converted));
    // FF FF escapes to the four-byte count FF FF FF 7F, far more lines than the two remaining
    // bytes could hold; the failure leaves the vector at its earlier four views.
    EXPECT_EQ(lines.size(), 4u);
}

// Records every message text the tree shows and keeps the caption and icon of the last one, so
// tests can check both the count and the content.
struct MessageRecorder : TreeMessageSink {
    std::vector<std::string> texts;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    void ShowTreeMessage(const std::string& text, const std::string& c, MessageIcon i) override {
        texts.push_back(text);
        caption = c;
        icon = i;
    }
};

class TreeFilePersistenceTest : public TempHomeTest {
protected:
    // Builds items named by |-separated paths, including a 300-byte data string whose saved line
    // needs the three-byte length prefix, and one item given no data at all.
    static void Fill(CItemTree& tree) {
        Build(tree, {{"News", 1},
                     {"News|Item", 1, "http://host/a"},
                     {"News|Read", 0, ""},
                     {"Saved", 0},
                     {"Saved|Kept", 0, std::string(300, 'k').c_str()},
                     {"Saved|Bare", 2}});
    }
    MessageRecorder messages;
};

TEST_F(TreeFilePersistenceTest, SaveAndLoadRoundTripByteForByte) {
    Lines written;
    {
        CItemTree tree;
        // OnDestroy saves to this name, so the file exists only once the block has ended.
        tree.SetFileName("Sentinex.dat");
        Fill(tree);
        // written captures the tree's lines before the save, to compare with the file's bytes.
        tree.WriteItemLines(written, TVI_ROOT);
        tree.OnDestroy();
    }
    const std::string saved = ReadFile("Sentinex.dat");
    EXPECT_EQ(saved, treefile::EncodeLines(written));

    CItemTree loaded;
    loaded.SetFileName("Sentinex.dat");
    // OnAttach loads the file; reading the lines back shows the round trip loses nothing.
    loaded.OnAttach();
    Lines reread;
    loaded.WriteItemLines(reread, TVI_ROOT);
    EXPECT_EQ(reread, written);
    // Permissions set just before the save must survive it; since the bytes are unchanged, the
    // file is left in place rather than rewritten with a default mode.
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions("Sentinex.dat", mode);
    loaded.OnDestroy();
    EXPECT_EQ(ReadFile("Sentinex.dat"), saved);
    EXPECT_EQ(fs::status("Sentinex.dat").permissions(), mode);
    // The entry count shows the save left no temporary or set-aside file in the home directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(Home()), fs::directory_iterator()), 2);
}

TEST_F(TreeFilePersistenceTest, MissingOrUnnamedFileLoadsNothingQuietly) {
    // A name with no file behind it and an empty name both load nothing; neither raises a message
    // or marks the tree modified.
    for (const char* name : {"Missing.dat", ""}) {
        CItemTree tree;
        tree.SetMessageSink(&messages);
        tree.SetFileName(name);
        tree.OnAttach();
        EXPECT_EQ(tree.GetCount(), 0) << name;
        EXPECT_FALSE(tree.IsModified());
    }
    EXPECT_TRUE(messages.texts.empty());
}

// The items of a loaded tree keep their names and data in the file's bytes: copies into
// another tree, and the loaded tree's own later changes, outlive it and its storage.
TEST_F(TreeFilePersistenceTest, LoadedItemsOutliveTheBytesTheyWereReadFrom) {
    {
        CItemTree tree;
        tree.SetFileName("Sentinex.dat");
        Fill(tree);
        tree.OnDestroy();
    }
    CItemTree copy;
    Lines expected;
    {
        CItemTree loaded;
        loaded.SetFileName("Sentinex.dat");
        loaded.OnAttach();
        const HTREEITEM news = loaded.GetRootItem();
        // The first child is renamed and given new data after loading, so the tree mixes strings
        // read from the file with strings of its own.
        loaded.SetItemText(loaded.GetChildItem(news), "Renamed");
        loaded.SetItemData(loaded.GetChildItem(news), "http://host/b");
        // Both top-level subtrees are copied to the root, which duplicates loaded items inside the
        // same tree.
        loaded.CopySubtree(TVI_ROOT, news);
        loaded.CopySubtree(TVI_ROOT, loaded.GetNextSiblingItem(news));
        loaded.WriteItemLines(expected, TVI_ROOT);
        CItemTree moved;
        // SwapItems moves the items into moved; when the block ends, loaded and the bytes it read
        // go away, while copy must hold strings of its own.
        loaded.SwapItems(moved);
        for (HTREEITEM item = moved.GetRootItem(); item; item = moved.GetNextSiblingItem(item))
            copy.CopySubtree(TVI_ROOT, item);
    }
    Lines copied;
    copy.WriteItemLines(copied, TVI_ROOT);
    // copy must give the same lines the loaded tree gave, so its items do not depend on loaded or
    // on the bytes it read.
    EXPECT_EQ(copied, expected);
}

// A file that cannot be read is kept for the user under a name of its own and named in a
// message; the tree starts empty, and what it saves later does not replace those bytes.
TEST_F(TreeFilePersistenceTest, AFileThatCannotBeReadIsSetAsideAndNamed) {
    CItemTree source;
    Fill(source);
    Lines lines;
    source.WriteItemLines(lines, TVI_ROOT);
    const std::string bytes = treefile::EncodeLines(lines);
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* reason;
    };
    // Three inputs the loader rejects: the encoded tree missing its last three bytes, a few bytes
    // that are not a tree, and a directory, whose read error carries the system's text.
    const Case cases[] = {
        {"truncated", [&] { WriteFile("Sentinex.dat", bytes.substr(0, bytes.size() - 3)); },
         "it ends before its last line"},
        {"garbage", [&] { WriteFile("Sentinex.dat", "\x09\x00not a tree file"); },
         "it ends before its last line"},
        {"a folder", [&] { fs::create_directory("Sentinex.dat"); }, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass starts with no file and a kept folder; the previous pass moved its set-aside
        // file into kept.
        fs::remove("Sentinex.dat");
        fs::create_directories("kept");
        c.make();
        // A directory has no bytes to compare, so its set-aside copy is only counted.
        const bool folder = fs::is_directory("Sentinex.dat");
        const std::string original = folder ? "" : ReadFile("Sentinex.dat");
        messages.texts.clear();
        {
            CItemTree tree;
            tree.SetMessageSink(&messages);
            tree.SetFileName("Sentinex.dat");
            tree.OnAttach();
            EXPECT_EQ(tree.GetCount(), 0);
            // Inserting an item and destroying the tree forces a save, which must write a new file
            // rather than into the set-aside bytes.
            tree.InsertItem("New", 1, 1);
            tree.OnDestroy();
        }
        std::vector<fs::path> aside;
        // Set-aside files are named after the tree file plus ".broken-", and each pass must leave
        // exactly one.
        for (const auto& entry : fs::directory_iterator(Home()))
            if (entry.path().filename().string().rfind("Sentinex.dat.broken-", 0) == 0)
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        if (!folder) {
            EXPECT_EQ(ReadFile(aside[0]), original);
        }
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], "The saved tree " + (Home() / "Sentinex.dat").string() +
                                         " cannot be read (" + c.reason +
                                         "). It has been kept as " + aside[0].string() +
                                         ", and the tree starts empty.");
        EXPECT_EQ(messages.icon, MessageIcon::Warning);
        Lines saved;
        std::string reason;
        // The later save produced a readable file holding only the new item, with its empty data
        // field between two tabs.
        EXPECT_EQ(treefile::LoadLines("Sentinex.dat", saved, reason),
                  treefile::LoadOutcome::Loaded);
        EXPECT_EQ(saved, Lines{"New\t\t1\t1"});
        // Moving the set-aside file out of the home directory keeps the next pass's count at one.
        fs::rename(aside[0], Home() / "kept" / c.what);
    }
}

// When even the move fails, the file stays as it is and nothing is saved over it.
TEST_F(TreeFilePersistenceTest, AFileThatCannotBeMovedAsideIsNeverSavedOver) {
    // The link points at itself, so opening it fails, and the tree must report that it could not
    // move the file aside.
    fs::create_symlink("Sentinex.dat", "Sentinex.dat");
    CItemTree tree;
    tree.SetMessageSink(&messages);
    tree.SetFileName("Sentinex.dat");
    tree.OnAttach();
    tree.InsertItem("New", 1, 1);
    tree.OnDestroy();
    // The only message is the failed move; the save on destroy adds none, the link remains and no
    // new entry appears.
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("cannot be moved aside"), std::string::npos)
        << messages.texts[0];
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("Sentinex.dat")));
    EXPECT_EQ(std::distance(fs::directory_iterator(Home()), fs::directory_iterator()), 2);
}

TEST_F(TreeFilePersistenceTest, ALinkedTreeFileIsSavedThroughTheLink) {
    fs::create_directory("dots");
    // Sentinex.dat links to a file in dots that does not exist yet, so the save has to create the
    // target.
    fs::create_symlink("dots/tree.dat", "Sentinex.dat");
    CItemTree tree;
    tree.SetFileName("Sentinex.dat");
    Fill(tree);
    std::string error;
    // SaveFile fills error and returns false on failure; here it must succeed.
    ASSERT_TRUE(tree.SaveFile(error)) << error;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("Sentinex.dat")));
    Lines lines;
    tree.WriteItemLines(lines, TVI_ROOT);
    // The bytes land in the link's target, and the link itself stays a link.
    EXPECT_EQ(ReadFile("dots/tree.dat"), treefile::EncodeLines(lines));
}

// The file of an ordinary tree, byte for byte as it has always been written.
TEST_F(TreeFilePersistenceTest, AnOrdinaryTreeFileIsPinnedByteForByte) {
    // The count is 4, and each line's one-byte prefix is its length: 30 for "News", a tab, the
    // 21-character address, then tab 1 tab 1. Fields are the name, the data and two numbers,
    // separated by tabs, and the data is stored as given, backslashes and markup included.
    const std::string pinned = Bytes({4, 0, 30}) + "News\thttp://host/news.html\t1\t1" +
                               Bytes({27}) + "News|Item\thttp://host/a\t1\t1" + Bytes({26}) +
                               "Saved\tKept by the user\t0\t0" + Bytes({34}) +
                               "Saved|Kept\t<p>C:\\temp & co</p>\t0\t0";
    CItemTree tree;
    tree.SetFileName("Sentinex.dat");
    Build(tree, {{"News", 1, "http://host/news.html"},
                 {"News|Item", 1, "http://host/a"},
                 {"Saved", 0, "Kept by the user"},
                 {"Saved|Kept", 0, "<p>C:\\temp & co</p>"}});
    tree.OnDestroy();
    EXPECT_EQ(ReadFile("Sentinex.dat"), pinned);

    CItemTree loaded;
    loaded.SetFileName("Sentinex.dat");
    loaded.OnAttach();
    EXPECT_EQ(loaded.GetCount(), 4);
    // Emptying the file before the save means it no longer matches, so the save must rewrite the
    // pinned bytes from the loaded items.
    WriteFile("Sentinex.dat", "");
    loaded.OnDestroy();
    EXPECT_EQ(ReadFile("Sentinex.dat"), pinned);
}

// Lines larger than the buffer a save writes through, and many small ones around them, come
// back exactly; a source that gives fewer lines than it announced leaves the old file alone.
TEST_F(TreeFilePersistenceTest, StreamedSavesKeepEveryLineAndTheirCount) {
    Lines lines;
    // 3000 lines of varying length, plus a 700 KiB line in the middle and a 300 KiB line at the
    // end, mix one-, three- and seven-byte prefixes with lines larger than a write buffer.
    for (int i = 0; i < 3000; ++i)
        lines.push_back("line " + std::to_string(i) + std::string(i % 300, 'x'));
    lines.insert(lines.begin() + 1000, std::string(700 * 1024, 'L'));
    lines.push_back(std::string(300 * 1024, 'E'));
    std::string error;
    ASSERT_TRUE(treefile::SaveLines("Sentinex.dat", lines, error)) << error;
    EXPECT_EQ(ReadFile("Sentinex.dat"), treefile::EncodeLines(lines));

    const auto entries = [this] {
        return std::distance(fs::directory_iterator(Home()), fs::directory_iterator());
    };
    const auto entriesBefore = entries();
    // This overload takes a line count and a callback that passes each line to add; announcing 2
    // lines and giving 1 must fail.
    const auto shortSource = [&](const std::function<void(std::string_view)>& add) {
        add("only one");
    };
    EXPECT_FALSE(treefile::SaveLines("Sentinex.dat", 2, shortSource, error));
    EXPECT_EQ(ReadFile("Sentinex.dat"), treefile::EncodeLines(lines));
    // The failed save leaves neither a changed file nor a leftover temporary file.
    EXPECT_EQ(entries(), entriesBefore);

    treefile::FileLines file;
    std::string reason;
    // FileLines loads the whole file and exposes its lines, which must match those saved.
    ASSERT_EQ(file.Load("Sentinex.dat", reason), treefile::LoadOutcome::Loaded);
    EXPECT_EQ(Lines(file.Lines().begin(), file.Lines().end()), lines);
}

// A save of the bytes the file holds leaves the file itself alone (same inode, nothing
// flushed); any other bytes replace it whole, wherever they begin to differ: in the first
// buffer, inside a line larger than the buffer, or at the end of a file that is longer.
TEST_F(TreeFilePersistenceTest, ASaveOfTheSameBytesLeavesTheFileAlone) {
    Lines lines;
    for (int i = 0; i < 3000; ++i)
        lines.push_back("line " + std::to_string(i) + std::string(i % 300, 'x'));
    lines.insert(lines.begin() + 1000, std::string(700 * 1024, 'L'));
    const std::string bytes = treefile::EncodeLines(lines);
    struct Case {
        const char* what;
        std::string before;
    };
    std::string insideLargeLine = bytes;
    // This change lies 600 KiB past the first 'L', far beyond the first buffer.
    insideLargeLine[bytes.find('L') + 600 * 1024] = 'M';
    std::string firstBuffer = bytes;
    // Byte 10 falls among the first short lines, well within the first buffer.
    firstBuffer[10] = '?';
    const Case cases[] = {
        {"the same bytes", bytes},
        {"a change in the first buffer", firstBuffer},
        {"a change inside a large line", insideLargeLine},
        {"a longer file", bytes + "more"},
        {"a shorter file", bytes.substr(0, bytes.size() - 5)},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("Sentinex.dat", c.before);
        struct stat before {};
        ASSERT_EQ(::stat("Sentinex.dat", &before), 0);
        std::string error;
        ASSERT_TRUE(treefile::SaveLines("Sentinex.dat", lines, error)) << error;
        EXPECT_EQ(ReadFile("Sentinex.dat"), bytes);
        struct stat after {};
        ASSERT_EQ(::stat("Sentinex.dat", &after), 0);
        // The inode stays the same only when the file already held these bytes; any difference
        // means it was replaced by a new file.
        EXPECT_EQ(after.st_ino == before.st_ino, c.before == bytes);
        EXPECT_FALSE(fs::exists("Sentinex.dat.tmp"));
    }
}

TEST_F(TreeFilePersistenceTest, FailedSaveKeepsTheOldFileAndNamesFileAndReason) {
    WriteFile("Sentinex.dat", "old tree");
    CItemTree tree;
    tree.SetMessageSink(&messages);
    tree.SetFileName("Sentinex.dat");
    Fill(tree);
    // Two hundred extra items make the saved file well over the 64-byte limit set below.
    for (int i = 0; i < 200; ++i)
        tree.InsertItem("filler", 1, 1);

    // A file size limit makes the write fail part-way, as a full disk would.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. Ignoring the
    // signal makes the write fail with EFBIG instead, whose text is "File too large".
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous;
    limit.rlim_cur = 64;
    // Only the soft limit is lowered, so the earlier limits can be restored right after the save.
    setrlimit(RLIMIT_FSIZE, &limit);
    tree.OnDestroy();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // The failed save leaves the old bytes and no partial or temporary file beside them.
    EXPECT_EQ(ReadFile("Sentinex.dat"), "old tree");
    EXPECT_EQ(std::distance(fs::directory_iterator(Home()), fs::directory_iterator()), 2);
    ASSERT_EQ(messages.texts.size(), 1u);
    // The message names the full path and the system's reason, with the application's name as its
    // caption.
    EXPECT_NE(messages.texts[0].find((Home() / "Sentinex.dat").string()), std::string::npos);
    EXPECT_NE(messages.texts[0].find("File too large"), std::string::npos) << messages.texts[0];
    EXPECT_EQ(messages.caption, ApplicationName());
    EXPECT_EQ(messages.icon, MessageIcon::Warning);
}

TEST_F(TreeFilePersistenceTest, SaveIntoAMissingFolderSaysSo) {
    CItemTree tree;
    tree.SetMessageSink(&messages);
    tree.SetFileName("gone/Sentinex.dat");
    // Destroying a tree with no items still attempts a save; its folder does not exist, and the
    // message says so with the full path.
    tree.OnDestroy();
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0],
              "The folder of " + (Home() / "gone/Sentinex.dat").string() + " was not found.");
}

}  // namespace
