#include "content/NodeText.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "content/NodeStorage.h"
#include "content/TagDocument.h"

namespace {

// The same operations on a text on the heap and on one in a storage.
TEST(NodeTextTest, ReadsAndAssignsLikeAString) {
    NodeStorage storage;
    NodeText onHeap;
    NodeText inStorage("", &storage);
    for (NodeText* text : {&onHeap, &inStorage}) {
        EXPECT_TRUE(text->empty());
        *text = "Advisory title longer than fifteen bytes";
        EXPECT_EQ(*text, "Advisory title longer than fifteen bytes");
        *text = std::string_view(*text).substr(9, 5);  // a part of itself
        EXPECT_EQ(*text, "title");
        EXPECT_NE(*text, "Title");
        std::string copy = *text;
        copy += '!';
        EXPECT_EQ(copy, "title!");
        text->clear();
        EXPECT_EQ(text->size(), 0u);
        EXPECT_EQ(std::string(*text), "");
    }
    onHeap = "x";
    inStorage = onHeap;
    EXPECT_EQ(inStorage, onHeap);
}

// A parsed tree is released with its storage only while no node from elsewhere hangs below
// one of its nodes; a foreign node is freed the ordinary way and the document parses again.
TEST(NodeTextTest, AParsedTreeWithAForeignNodeIsStillFreedAndReparsed) {
    CTagDocument doc;
    doc.m_strText = "<?xml?><List><Item><Name>Alpha</Name></Item></List>";
    doc.Parse();
    CTagNode& item = *doc.GetRoot()->m_children[0]->m_children[0];
    item.SetTemplate("%Name% and a template longer than any short string");
    item.m_strText = "a text assigned after parsing, also longer than that";
    std::string out;
    EXPECT_TRUE(item.ExpandTemplate(out));
    EXPECT_EQ(out, "Alpha and a template longer than any short string");

    auto foreign = std::make_unique<CTagNode>("Extra", "made on its own, on the heap", &item);
    foreign->m_children.push_back(std::make_unique<CTagNode>("Deeper", "also", foreign.get()));
    item.m_children.push_back(std::move(foreign));
    doc.Parse();
    ASSERT_EQ(doc.CountNodes(), 3);
    EXPECT_EQ(doc.GetRoot()->m_children[0]->m_children[0]->m_children.size(), 1u);

    doc.GetRoot()->m_children.push_back(std::make_unique<CTagNode>("Top", "heap", nullptr));
    doc.Parse();
    EXPECT_EQ(doc.CountNodes(), 3);
}

}  // namespace
