/*
 * Tests CTagDocument's tag parser against hand-written expected trees and against ReferenceParser,
 * a recursive reading of the same grammar, on random and binary input. DumpNode turns any tree
 * into one comparable string, so both parsers' results are checked through the same text. The
 * fixture's ParseDump sets m_strText, parses and dumps the root. Further cases cover node counts,
 * a million-level chain, replacing the tree on each parse, and Load through the fake internet
 * session, including a failed download.
 */
#include "content/TagDocument.h"

#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/FakeInternetSession.h"

namespace {

// Writes name, "text" when there is one, and {children} when there are any; siblings are
// separated by a space and an empty name shows as <>. Bytes outside printable ASCII appear as
// \xNN. A child whose parent pointer is wrong is marked with a "!".
void DumpNode(const CTagNode& node, std::string& out) {
    // Escapes bytes below 32 and from 127 up as \xNN with uppercase hex, so a NUL, a newline or a
    // high byte is visible in a failed comparison.
    auto escaped = [&out](const std::string& s) {
        for (unsigned char c : s) {
            if (c < 32 || c >= 127) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    };
    for (size_t i = 0; i < node.m_children.size(); ++i) {
        const CTagNode& child = *node.m_children[i];
        if (i > 0)
            out += ' ';
        // A child that points to the wrong parent still dumps, but the marker makes the comparison
        // fail.
        if (child.m_pParent != &node)
            out += '!';
        if (child.m_strName.empty())
            out += "<>";
        escaped(child.m_strName);
        if (!child.m_strText.empty()) {
            out += '"';
            escaped(child.m_strText);
            out += '"';
        }
        if (!child.m_children.empty()) {
            out += '{';
            DumpNode(child, out);
            out += '}';
        }
    }
}

std::string Dump(const CTagNode& root) {
    std::string out;
    DumpNode(root, out);
    return out;
}

// The grammar read the plain way: recursion per level and a copied string per piece. The
// document's parser must build exactly the same tree.
class ReferenceParser {
public:
    explicit ReferenceParser(const std::string& text) : m_s(text) {}

    void Parse(CTagNode& root) {
        // Next clamps a missing character to the end of the text, so without a '?' the position
        // reaches the end and no element is read.
        m_pos = Next('?', 0);
        m_pos = Next('>', m_pos);
        if (m_pos < m_s.size())
            ++m_pos;
        m_pos = Next('<', m_pos);
        // Each "<!" declaration or comment is skipped by jumping to the next '<' after it; the
        // position never exceeds the text size, so the subtraction cannot wrap.
        while (m_s.size() - m_pos >= 2 && m_s.compare(m_pos, 2, "<!") == 0)
            m_pos = Next('<', m_pos + 2);
        ParseChildren(root);
    }

private:
    size_t Next(char c, size_t from) const { return std::min(m_s.find(c, from), m_s.size()); }

    void ParseChildren(CTagNode& parent) {
        while (m_pos < m_s.size()) {
            m_pos = Next('<', m_pos);
            if (m_pos == m_s.size())
                return;
            ++m_pos;
            size_t stop = Next('>', m_pos);
            const std::string name = m_s.substr(m_pos, stop - m_pos);
            // For an unterminated start tag stop is already the end, and the min keeps the
            // position there instead of one past it.
            m_pos = std::min(stop + 1, m_s.size());
            // Only bytes 1 to 32 are skipped, so a NUL begins the text and trailing blanks stay in
            // it.
            while (m_pos < m_s.size() && static_cast<unsigned char>(m_s[m_pos]) >= 1 &&
                   static_cast<unsigned char>(m_s[m_pos]) <= 32)
                ++m_pos;
            stop = Next('<', m_pos);
            const std::string text = m_s.substr(m_pos, stop - m_pos);
            m_pos = stop;
            std::string close;
            // A close tag right after the text is consumed up to, not past, its '>', which the
            // next search for '<' steps over.
            if (m_s.size() - m_pos >= 2 && m_s[m_pos + 1] == '/') {
                m_pos += 2;
                stop = Next('>', m_pos);
                close = m_s.substr(m_pos, stop - m_pos);
                m_pos = stop;
            }
            // A start tag whose name begins with '/' ends this level. For
            // <A><B><C>1</C></B></A><D>2</D>, C closes itself; B's level then reads </B> as a name
            // and </A> as its close, and returns, so D becomes A's child.
            if (!name.empty() && name[0] == '/')
                return;
            parent.m_children.push_back(std::make_unique<CTagNode>(name, text, &parent));
            // An element not closed right after its text takes the following elements as children;
            // this includes <Item/> and a close tag differing only in letter case.
            if (name != close)
                ParseChildren(*parent.m_children.back());
        }
    }

    // Refers to the caller's string, which must outlive the parser.
    const std::string& m_s;
    size_t m_pos = 0;
};

class TagDocumentTest : public FakeSessionTest {
protected:
    // Parse is expected to succeed for every input, even one without a prolog.
    std::string ParseDump(const std::string& text) {
        m_doc.m_strText = text;
        EXPECT_TRUE(m_doc.Parse());
        return Dump(*m_doc.GetRoot());
    }

    CTagDocument m_doc;
};

TEST_F(TagDocumentTest, StartsEmpty) {
    EXPECT_TRUE(m_doc.m_strText.empty());
    EXPECT_TRUE(m_doc.m_strURL.empty());
    // Both image indices start at -1, and the root has no parent.
    EXPECT_EQ(m_doc.m_nImage, -1);
    EXPECT_EQ(m_doc.m_nSelectedImage, -1);
    EXPECT_EQ(m_doc.CountNodes(), 0);
    EXPECT_EQ(m_doc.GetRoot()->m_pParent, nullptr);
}

// In the comment case the prolog skip jumps from "<!" to the '<' of <b>, so b takes "-->" as its
// text and, never closed, holds Doc as its child.
TEST_F(TagDocumentTest, ReadsTheGrammar) {
    const std::string prolog = "<?xml version=\"1.0\"?>\n";
    struct Case {
        const char* what;
        std::string text;
        const char* tree;
    } const cases[] = {
        {"element with text", prolog + "<Name>Alpha</Name>", "Name\"Alpha\""},
        {"nested list", prolog + "<List><Item><Name>x</Name><URL>u</URL></Item></List>",
         "List{Item{Name\"x\" URL\"u\"}}"},
        {"leading blanks skipped, trailing kept", prolog + "<Name>\n  N </Name>", "Name\"N \""},
        {"control characters 1 to 32 skipped", prolog + "<A>\x01\x1F\t\r\n x\n</A>", "A\"x\\x0A\""},
        {"a NUL byte is text", prolog + std::string("<A>\0x</A>", 9), "A\"\\x00x\""},
        {"text after a child element is lost", prolog + "<A>own<B>b</B>lost</A>",
         "A\"own\"{B\"b\"}"},
        {"attributes belong to the name", prolog + "<Item id=\"1\"><Name>x</Name></Item>",
         "Item id=\"1\"{Name\"x\"}"},
        {"<Item/> is never closed", prolog + "<List><Item/><Name>x</Name></List><Next>y</Next>",
         "List{Item/{Name\"x\"} Next\"y\"}"},
        {"entities stay as written", prolog + "<N>a &amp; b &lt;</N>", "N\"a &amp; b &lt;\""},
        {"close name compared with letter case", prolog + "<Name>x</name><Other>y</Other>",
         "Name\"x\"{Other\"y\"}"},
        {"end tag after a level is swallowed", prolog + "<A><B><C>1</C></B></A><D>2</D>",
         "A{B{C\"1\"} D\"2\"}"},
        {"empty name", prolog + "<><X>1</X>", "<> X\"1\""},
        {"empty name closed by </>", prolog + "<>e</><X>1</X>", "<>\"e\" X\"1\""},
        {"end tag at the top level ends the document", prolog + "<A>1</A></Z><B>2</B>", "A\"1\""},
        {"'>' inside text", prolog + "<A>a>b</A>", "A\"a>b\""},
        {"unterminated element", prolog + "<A>text", "A\"text\""},
        {"unterminated start tag", prolog + "<A", "A"},
        {"unterminated end tag", prolog + "<A>x</A", "A\"x\""},
        {"lone '<' at the end", prolog + "<A>x</A><", "A\"x\" <>"},
        {"no '?' means no elements", "<A>1</A>", ""},
        {"'?' without '>'", "<?xml <A>1</A>", ""},
        {"empty text", "", ""},
        {"prolog is whatever ends at the first '>' after '?'", "junk ? more > <A>1</A>", "A\"1\""},
        {"comment after the prolog", "<?xml?><!-- c --><Doc><Name>N</Name></Doc>",
         "Doc{Name\"N\"}"},
        {"several declarations", prolog + "<!DOCTYPE d>\n<!-- c -->\n<R>1</R>", "R\"1\""},
        {"'<' inside a comment starts the first element", "<?xml?><!-- a <b> --><Doc>x</Doc>",
         "b\"-->\"{Doc\"x\"}"},
        {"comment after the first element is an element", prolog + "<A><!-- c --></A>",
         "A{!-- c --}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDump(c.text), c.tree) << c.what;
}

TEST_F(TagDocumentTest, MatchesThePlainReadingOnRandomText) {
    // Short texts dense in the grammar's own characters reach every branch and odd
    // combination; longer ones with sparse markup cross the scanner's word boundaries.
    const char denseBytes[] =
        "<<<<>>>///?!! \n\x01"
        "AaB\0";
    const char sparseBytes[] = "<>/ \nabcdefghijklmnopqrstuvwxyz0123456789\x80\xFF";
    // sizeof minus one drops only the literal's terminating NUL, keeping the NUL written into the
    // dense alphabet.
    const std::string dense(denseBytes, sizeof denseBytes - 1);
    const std::string sparse(sparseBytes, sizeof sparseBytes - 1);
    std::mt19937 random(20021);
    for (int i = 0; i < 60000; ++i) {
        // Every third text draws up to 300 bytes from the sparse alphabet; the others draw up to
        // 40 bytes from the dense one.
        const std::string& alphabet = (i % 3 == 2) ? sparse : dense;
        const int length = std::uniform_int_distribution<int>(0, (i % 3 == 2) ? 300 : 40)(random);
        std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
        // Starting with "?>" ends the prolog at once, so every random byte goes through the
        // element parser.
        std::string text = "?>";
        for (int n = 0; n < length; ++n)
            text += alphabet[pick(random)];
        CTagNode expected;
        ReferenceParser(text).Parse(expected);
        ASSERT_EQ(ParseDump(text), Dump(expected)) << "text: " << ::testing::PrintToString(text);
    }
}

// A text without '?' still parses and leaves an empty tree, so nothing of the earlier tree
// survives.
TEST_F(TagDocumentTest, EachParseReplacesTheTree) {
    ParseDump("<?x?><A><B>1</B></A>");
    EXPECT_EQ(ParseDump("<?x?><C>2</C>"), "C\"2\"");
    EXPECT_EQ(ParseDump("no prolog"), "");
}

// Without an argument CountNodes counts all six nodes below the root. Given a node, it counts only
// that node's descendants: A gives B, C, D and E, and the childless F gives 0.
TEST_F(TagDocumentTest, CountsNodesBelowANode) {
    ParseDump("<?x?><A><B><C>1</C><D>2</D></B><E>3</E></A><F>4</F>");
    EXPECT_EQ(m_doc.CountNodes(), 6);
    const CTagNode* a = m_doc.GetRoot()->m_children[0].get();
    EXPECT_EQ(m_doc.CountNodes(a), 4);
    EXPECT_EQ(m_doc.CountNodes(a->m_children[0].get()), 2);
    EXPECT_EQ(m_doc.CountNodes(m_doc.GetRoot()->m_children[1].get()), 0);
}

// Neither <Item/> nor <a> is ever closed, so each tag nests under the one before, giving a single
// chain of a million nodes that ends in the last, odd-index <a>.
TEST_F(TagDocumentTest, SurvivesAMillionLevels) {
    const int depth = 1000000;
    std::string text = "<?xml?>";
    for (int i = 0; i < depth; ++i)
        text += (i % 2) ? "<a>" : "<Item/>";
    m_doc.m_strText = text;
    m_doc.Parse();
    EXPECT_EQ(m_doc.CountNodes(), depth);
    const CTagNode* node = m_doc.GetRoot();
    int levels = 0;
    while (!node->m_children.empty()) {
        ASSERT_EQ(node->m_children.size(), 1u);
        node = node->m_children[0].get();
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(node->m_strName, "a");
    // Replacing and destroying the deep tree must not recurse either.
    EXPECT_EQ(ParseDump("<?x?><A>1</A>"), "A\"1\"");
    m_doc.m_strText = text;
    m_doc.Parse();
}

TEST_F(TagDocumentTest, ToleratesBinaryGarbage) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 4; ++round) {
        std::string text(1 << 20, '\0');
        for (char& c : text)
            c = static_cast<char>(byte(random));
        // Forcing a '?' at byte 1000 guarantees the prolog search finds one; the result must match
        // ReferenceParser and hold at least one node.
        text[1000] = '?';
        m_doc.m_strText = text;
        EXPECT_TRUE(m_doc.Parse());
        CTagNode expected;
        ReferenceParser(text).Parse(expected);
        EXPECT_EQ(Dump(*m_doc.GetRoot()), Dump(expected));
        EXPECT_GT(m_doc.CountNodes(), 0);
    }
}

TEST_F(TagDocumentTest, LoadParsesTheDownloadedText) {
    // The fake session answers this URL with the given body, which Load downloads and parses.
    m_session.m_bodies["http://host/list.xml"] = "<?xml?><List><Item>x</Item></List>";
    CWebDocument& plain = m_doc;  // Load reaches the tag parser through the virtual Parse
    plain.Load("http://host/list.xml");
    EXPECT_EQ(Dump(*m_doc.GetRoot()), "List{Item\"x\"}");
}

TEST_F(TagDocumentTest, FailedLoadKeepsTheTree) {
    m_session.m_bodies["http://host/a"] = "<?xml?><A>1</A>";
    m_doc.Load("http://host/a");
    // A Load that throws DownloadError must leave both the earlier text and its parsed tree
    // unchanged.
    EXPECT_THROW(m_doc.Load("http://unresolvable.invalid/"), DownloadError);
    EXPECT_EQ(m_doc.m_strText, "<?xml?><A>1</A>");
    EXPECT_EQ(Dump(*m_doc.GetRoot()), "A\"1\"");
}

}  // namespace
