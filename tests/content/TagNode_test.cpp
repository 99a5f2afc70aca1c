/*
 * Checks a tag node's direct-child lookup, its template expansion, its clearing and its teardown,
 * building each tree by hand through the public child list. Every test starts from a fresh node,
 * and for GetChildText and ExpandTemplate both the return value and what is left in the output
 * string are checked.
 */
#include "content/TagNode.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Appends a child whose parent pointer is the given node and returns it, so calls can nest and
// build a grandchild in one expression. The reference stays valid as the vector grows, because
// only the owning pointers move.
CTagNode& AddChild(CTagNode& parent, const std::string& name, const std::string& text) {
    parent.m_children.push_back(std::make_unique<CTagNode>(name, text, &parent));
    return *parent.m_children.back();
}

TEST(TagNodeTest, GetChildTextFindsTheFirstDirectChildIgnoringCase) {
    CTagNode record;
    AddChild(record, "TITLE", "First");
    AddChild(record, "Title", "Second");
    AddChild(AddChild(record, "Group", ""), "Deep", "below");
    // The "stale" start shows that a successful lookup replaces the output instead of appending to
    // it.
    std::string out = "stale";
    EXPECT_TRUE(record.GetChildText("title", out));
    EXPECT_EQ(out, "First");
    EXPECT_TRUE(record.GetChildText("group", out));
    EXPECT_EQ(out, "");
    out = "stale";
    EXPECT_FALSE(record.GetChildText("Deep", out));  // grandchildren are not searched
    // A failed lookup still leaves the output empty, not holding its previous value.
    EXPECT_EQ(out, "");
    out = "stale";
    EXPECT_FALSE(record.GetChildText("Missing", out));
    EXPECT_EQ(out, "");
}

TEST(TagNodeTest, ExpandTemplateReplacesPlaceholdersChildByChild) {
    struct Case {
        const char* what;
        const char* templateText;
        std::vector<std::pair<std::string, std::string>> children;
        const char* expanded;
    } const cases[] = {
        {"every occurrence, exact case only",
         "<b>%Title%</b> %Title% %title%",
         {{"Title", "X"}},
         "<b>X</b> X %title%"},
        {"replacement inserted unchanged", "[%A%]", {{"A", "<i>&amp;%</i>"}}, "[<i>&amp;%</i>]"},
        {"later children act on inserted text", "%A%", {{"A", "%B%"}, {"B", "x"}}, "x"},
        {"earlier children do not", "%B%", {{"A", "y"}, {"B", "%A%"}}, "%A%"},
        {"a child's own placeholder is not expanded again", "%A%%A%", {{"A", "%A%"}}, "%A%%A%"},
        {"empty name replaces %%", "100%% sure", {{"", "!"}}, "100! sure"},
        {"no children", "plain %X%", {}, "plain %X%"},
    };
    // Each case gets a new record, so children and templates never carry over from one case to the
    // next.
    for (const Case& c : cases) {
        CTagNode record;
        for (const auto& [name, text] : c.children)
            AddChild(record, name, text);
        record.SetTemplate(c.templateText);
        std::string out;
        EXPECT_TRUE(record.ExpandTemplate(out)) << c.what;
        EXPECT_EQ(out, c.expanded) << c.what;
    }
}

TEST(TagNodeTest, ExpandTemplateWithoutTemplateFails) {
    CTagNode record;
    AddChild(record, "Title", "X");
    std::string out = "stale";
    EXPECT_FALSE(record.ExpandTemplate(out));
    // Without a template the expansion fails and still empties the output.
    EXPECT_EQ(out, "");
}

TEST(TagNodeTest, ClearDeletesChildrenNameAndText) {
    CTagNode root;
    root.m_strName = "R";
    root.m_strText = "t";
    root.SetTemplate("%A%");
    AddChild(AddChild(root, "A", "1"), "B", "2");
    root.Clear();
    EXPECT_TRUE(root.m_children.empty());
    EXPECT_EQ(root.m_strName, "");
    EXPECT_EQ(root.m_strText, "");
    // Clear empties the children, name and text but leaves the template set by SetTemplate in
    // place.
    EXPECT_EQ(root.m_strTemplate, "%A%");
}

// Resetting the top node must tear down a chain one million levels deep, and the test passes only
// if that finishes without running out of stack.
TEST(TagNodeTest, DestroysADeepChainWithoutRecursion) {
    auto top = std::make_unique<CTagNode>();
    CTagNode* node = top.get();
    for (int i = 0; i < 1000000; ++i)
        node = &AddChild(*node, "n", "");
    top.reset();
}

}  // namespace
