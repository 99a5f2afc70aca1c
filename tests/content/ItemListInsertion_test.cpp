#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/TagDocument.h"
#include "tree/ItemTree.h"

namespace {

// A parsed document and a tree with one folder to insert into.
class ItemListInsertionTest : public ::testing::Test {
protected:
    void SetUp() override { m_folder = m_tree.InsertItem("Folder", 1, 1); }

    void Parse(const std::string& body) {
        m_doc.m_strText = "<?xml version=\"1.0\"?>" + body;
        m_doc.Parse();
    }

    // The items below the folder in pre-order: "path=image:data".
    std::vector<std::string> Items() const {
        std::vector<std::string> lines;
        m_tree.WriteItemLines(lines, m_tree.GetChildItem(m_folder));
        for (std::string& line : lines) {
            const ItemLine parsed = CItemTree::ParseItemLine(line);
            line = parsed.path + "=" + std::to_string(parsed.image) + ":" + parsed.data;
        }
        return lines;
    }

    CItemTree m_tree;
    HTREEITEM m_folder = nullptr;
    CTagDocument m_doc;
};

using Lines = std::vector<std::string>;

TEST_F(ItemListInsertionTest, PairsBecomeItemsWhicheverElementComesFirst) {
    Parse(
        "<Items><Item><Name>A</Name><URL>http://a</URL></Item>"
        "<Item><url>http://b</url><NAME>B</NAME></Item>"
        "<Item><Name>Half</Name></Item></Items>");
    m_doc.m_nImage = m_doc.m_nSelectedImage = 1;
    m_doc.InsertItems(m_tree, "Name", "URL", m_folder);
    EXPECT_EQ(Items(), (Lines{"Folder|A=1:http://a", "Folder|B=1:http://b"}));
}

TEST_F(ItemListInsertionTest, ElementsAfterAPairNestBelowItsItem) {
    Parse("<F><Name>F</Name><URL>u</URL><Item><Name>X</Name><URL>v</URL></Item></F>");
    m_doc.InsertItems(m_tree, "Name", "URL", m_folder);
    // Without an image pair (-1) the items keep the tree's default image 0.
    EXPECT_EQ(Items(), (Lines{"Folder|F=0:u", "Folder|F|X=0:v"}));
}

TEST_F(ItemListInsertionTest, DeeplyNestedListDoesNotExhaustTheStack) {
    constexpr int kDepth = 200000;
    std::string body;
    for (int i = 0; i < kDepth; ++i)
        body += "<L><Name>n</Name><URL>u</URL>";
    m_doc.m_strText = "<?xml?>" + body;
    m_doc.Parse();
    m_doc.InsertItems(m_tree, "Name", "URL", m_folder);
    EXPECT_EQ(m_tree.GetCount(), kDepth + 1);
    m_tree.DeleteAllItems();  // deep trees are freed without recursion as well
}

class ItemListDepthTest : public ItemListInsertionTest,
                          public ::testing::WithParamInterface<int> {};

// Item k of a list nested this deep stands at level k below the top-level folder, down to the
// deepest level the tree file can place; deeper items stand beside the item at that level, so
// that the file gives back the tree as it was built.
TEST_P(ItemListDepthTest, DeeperItemsStandWhereTheFileWouldPutThemBack) {
    const int nesting = GetParam();
    const int deepest = CItemTree::kDeepestItemLevel;
    std::string body;
    for (int k = 1; k <= nesting; ++k)
        body += "<L><Name>" + std::to_string(k) + "</Name><URL>u</URL>";
    for (int k = 1; k <= nesting; ++k)
        body += "</L>";
    Parse(body);
    m_doc.InsertItems(m_tree, "Name", "URL", m_folder);

    Lines lines;
    m_tree.WriteItemLines(lines, TVI_ROOT);
    ASSERT_EQ(lines.size(), static_cast<size_t>(nesting + 1));
    for (int k = 1; k <= nesting; ++k) {
        const std::string path = CItemTree::ParseItemLine(lines[k]).path;
        const size_t bar = path.rfind('|');
        EXPECT_EQ(path.substr(bar + 1), std::to_string(k));
        EXPECT_EQ(std::count(path.begin(), path.end(), '|'), std::min(k, deepest)) << path;
        if (k > deepest) {
            EXPECT_EQ(path.substr(0, bar), CItemTree::ParseItemLine(lines[deepest - 1]).path);
        }
    }
    CItemTree reread;
    reread.ReadItemLines(lines);
    Lines again;
    reread.WriteItemLines(again, TVI_ROOT);
    EXPECT_EQ(again, lines);
}

INSTANTIATE_TEST_SUITE_P(Nestings, ItemListDepthTest, ::testing::Values(30, 31, 32, 40));

const char kRecords[] =
    "<List>"
    "<Record><Platform>Linux</Platform><Title>kernel</Title><Id>1</Id></Record>"
    "<Record><Platform>Windows</Platform><Title>smb</Title><Id>2</Id></Record>"
    "<Record><Platform>linux</Platform><Title>glibc</Title><Id>3</Id></Record>"
    "</List>";

TEST_F(ItemListInsertionTest, RecordsAreGroupedInOrderOfFirstUse) {
    Parse(kRecords);
    m_doc.m_nImage = m_doc.m_nSelectedImage = 1;
    EXPECT_TRUE(m_doc.InsertGroupedItems(m_tree, "Record", "Title", "Platform", "default",
                                         "<b>%Title%</b> #%Id% %title%", m_folder));
    EXPECT_EQ(Items(),
              (Lines{"Folder|Linux=1:default", "Folder|Linux|kernel=1:<b>kernel</b> #1 %title%",
                     "Folder|Linux|glibc=1:<b>glibc</b> #3 %title%", "Folder|Windows=1:default",
                     "Folder|Windows|smb=1:<b>smb</b> #2 %title%"}));
}

TEST_F(ItemListInsertionTest, OtherRecordNamesJoinTheGroupBefore) {
    Parse(
        "<List><Note><Platform>BSD</Platform><Title>a</Title></Note>"
        "<Record><Title>b</Title></Record>"
        "<Note><Platform>Solaris</Platform><Title>c</Title></Note>"
        "<Record><Platform>Existing</Platform><Title>d</Title></Record></List>");
    m_tree.InsertItem("EXISTING", 0, 0, m_folder);
    m_doc.m_nImage = m_doc.m_nSelectedImage = 1;
    EXPECT_TRUE(
        m_doc.InsertGroupedItems(m_tree, "record", "Title", "Platform", "dflt", "", m_folder));
    // A first record of another name makes its own group; a record without the group field
    // files under a group with an empty name; an existing child takes records of its name.
    EXPECT_EQ(Items(),
              (Lines{"Folder|EXISTING=0:", "Folder|EXISTING|d=1:", "Folder|BSD=1:dflt",
                     "Folder|BSD|a=1:", "Folder|=1:dflt", "Folder||b=1:", "Folder||c=1:"}));
}

// Records read while parsing are filed exactly as those of the parsed list, however the tags
// nest, end early or break off.
TEST_F(ItemListInsertionTest, RecordsReadWhileParsingGiveTheSameItems) {
    const std::string templateText = "%Title%/%Id%/%Note%";
    const char* const bodies[] = {
        kRecords,
        "<List><Record><Platform>A</Platform><Title>t</Title><Id>1</Id><Note><Deep>x</Deep>"
        "</Note>after</Record><Record>bare text</Record><Other><Title>o</Title></Other></List>"
        "<Second><Record><Title>never</Title></Record></Second>",
        "<List><Record><Platform>A</Platform><Title>t</Title></Wrong><Record><Title>u</Title>",
        "<List><Record><Title>a</Title></Record></><Record><Title>b</Title></Record>",
        "<List></List><List><Record><Title>late</Title></Record></List>",
        "<List>just text</List>",
        "<Lone>",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        Parse(body);
        m_doc.m_nImage = m_doc.m_nSelectedImage = 1;
        ASSERT_TRUE(m_doc.InsertGroupedItems(m_tree, "Record", "Title", "Platform", "d",
                                             templateText, m_folder));
        const Lines parsedWhole = Items();
        m_tree.DeleteAllItems();
        m_folder = m_tree.InsertItem("Folder", 1, 1);
        m_doc.m_strText = "<?xml version=\"1.0\"?>" + std::string(body);
        ASSERT_TRUE(m_doc.ParseGroupedItems(m_tree, "Record", "Title", "Platform", "d",
                                            templateText, m_folder));
        EXPECT_EQ(Items(), parsedWhole);
        m_tree.DeleteAllItems();
        m_folder = m_tree.InsertItem("Folder", 1, 1);
    }
    m_doc.m_strText = "<?xml?> no element";
    EXPECT_FALSE(m_doc.ParseGroupedItems(m_tree, "Record", "Title", "Platform", "d", "", m_folder));
    EXPECT_EQ(m_tree.GetCount(), 1);
}

// A long list is read in the memory of a few records: every record takes the place of the one
// before it.
TEST_F(ItemListInsertionTest, RecordsReadWhileParsingShareTheirMemory) {
    std::string body = "<List>";
    for (int i = 0; i < 2000; ++i)
        body += "<Record><Platform>P</Platform><Title>" + std::to_string(i) +
                "</Title><Id>x</Id></Record>";
    m_doc.m_strText = "<?xml?>" + body + "</List>";
    std::set<const CTagNode*> places;
    ASSERT_TRUE(m_doc.ParseRecords([&](const CTagNode& record) { places.insert(&record); }));
    EXPECT_EQ(places.size(), 1u);
    EXPECT_TRUE(m_doc.GetRoot()->m_children.front()->m_children.empty());
}

TEST_F(ItemListInsertionTest, DocumentWithoutElementsInsertsNothing) {
    Parse("");
    EXPECT_FALSE(
        m_doc.InsertGroupedItems(m_tree, "Record", "Title", "Platform", "d", "t", m_folder));
    Parse("<List></List>");
    EXPECT_TRUE(
        m_doc.InsertGroupedItems(m_tree, "Record", "Title", "Platform", "d", "t", m_folder));
    m_doc.InsertItems(m_tree, "Name", "URL", m_folder);
    EXPECT_EQ(m_tree.GetCount(), 1);
}

}  // namespace
