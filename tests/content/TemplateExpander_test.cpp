/*
 * Checks TemplateExpander against a reference that replaces one child's placeholder at a time. It
 * uses random templates and records, one expander reused across records with differing child
 * names, and an ExpansionBudget that must throw ExpansionLimitError before a page or its work goes
 * past the limits. An expander is built once per template and is called again for later records,
 * so the tests call Expand repeatedly to show that reuse never changes the page.
 */
#include "content/TemplateExpander.h"

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/TagNode.h"

namespace {

// The plain reading: for each child in order, replace every %Name% left to right.
std::string ExpandOneChildAtATime(const std::string& templateText, const CTagNode& node) {
    // Reference expansion: each child in turn rewrites the whole text, so text inserted by one
    // child can be matched by any later child.
    std::string out = templateText;
    for (const auto& child : node.m_children) {
        // A child with an empty name gives the placeholder "%%".
        const std::string placeholder = '%' + std::string(child->m_strName) + '%';
        std::string result;
        // Scanning resumes after the matched placeholder in the old text, so a child's inserted
        // text is never rescanned for that same child. For example, with child A holding "%A%",
        // the template "%A%" matches at 0, scanning resumes at 3 and finds nothing more, and the
        // result stays "%A%".
        size_t from = 0;
        for (size_t found; (found = out.find(placeholder, from)) != std::string::npos;
             from = found + placeholder.size())
            result += out.substr(from, found - from) + std::string(child->m_strText);
        // The tail after the last match is appended; with no match, from stays 0 and the text is
        // unchanged.
        out = result + out.substr(from);
    }
    return out;
}

std::string RandomText(std::mt19937& random, const std::string& alphabet, size_t maxLength) {
    // The length is drawn from 0 to maxLength, so empty texts, including empty templates, occur.
    std::string text(random() % (maxLength + 1), ' ');
    for (char& c : text)
        c = alphabet[random() % alphabet.size()];
    return text;
}

// Short words over a few letters and '%' make overlapping placeholders, placeholders that
// form across inserted text and repeated names common, so every shortcut is tried against the
// plain reading.
TEST(TemplateExpanderTest, MatchesTheChildByChildReading) {
    std::mt19937 random(20261212);
    const std::vector<std::string> names = {"A", "B", "AB", "", "xA", "Bx", "Title", "A%B"};
    for (int round = 0; round < 20000; ++round) {
        // On even rounds both the template and the children's texts may contain '%', so inserted
        // text can form new placeholders; on odd rounds it cannot.
        const bool withPercent = round % 2 == 0;
        // Listing '%' three times makes it the most frequent character. Every third round appends
        // a fixed tail whose placeholders use real child names.
        const std::string templateText = RandomText(random, withPercent ? "%%%ABx>" : "%%AB", 14) +
                                         (round % 3 == 0 ? "<p>%Title%</p>%A%<br>%B%" : "");
        CTagNode record;
        const size_t children = random() % 5;
        for (size_t i = 0; i < children; ++i) {
            const std::string& name = names[random() % names.size()];
            const std::string text = RandomText(random, withPercent ? "%ABx" : "ABx", 4);
            record.m_children.push_back(std::make_unique<CTagNode>(name, text, &record));
        }
        TemplateExpander expander(templateText);
        std::string out;
        // Twice: the second run reuses the plan made by the first.
        for (int run = 0; run < 2; ++run) {
            // Expand is expected to report success exactly when the template is not empty, and its
            // page must match the reference in both cases.
            EXPECT_EQ(expander.Expand(record, out), !templateText.empty());
            ASSERT_EQ(out, ExpandOneChildAtATime(templateText, record))
                << "template " << templateText << ", round " << round;
        }
    }
}

// Builds a record from (name, text) pairs.
std::unique_ptr<CTagNode> Record(const std::vector<std::pair<std::string, std::string>>& fields) {
    auto record = std::make_unique<CTagNode>();
    for (const auto& [name, text] : fields)
        record->m_children.push_back(std::make_unique<CTagNode>(name, text, record.get()));
    return record;
}

// A grouped list expands every record through one expander, so a plan made for one record
// meets records of other shapes: each page must still read as the plain reading has it.
TEST(TemplateExpanderTest, OneExpanderServesConsecutiveRecordsOfAnyShape) {
    const std::string templateText = "<%Title%|%Link%|%Cve%>";
    TemplateExpander expander(templateText);
    std::string out;
    // The first record has no Cve child and the second has no Link child, so each leaves that
    // placeholder as literal text.
    expander.Expand(*Record({{"Title", "T1"}, {"Link", "L1"}}), out);
    EXPECT_EQ(out, "<T1|L1|%Cve%>");
    expander.Expand(*Record({{"Title", "T2"}, {"Cve", "C2"}}), out);
    EXPECT_EQ(out, "<T2|%Link%|C2>");

    std::mt19937 random(20261213);
    const std::vector<std::string> names = {"Title", "Link", "Cve"};
    for (int round = 0; round < 2000; ++round) {
        std::vector<std::pair<std::string, std::string>> fields;
        const size_t count = random() % 4;
        for (size_t i = 0; i < count; ++i)
            fields.emplace_back(names[random() % names.size()], std::to_string(round));
        const auto record = Record(fields);
        expander.Expand(*record, out);
        ASSERT_EQ(out, ExpandOneChildAtATime(templateText, *record)) << "round " << round;
    }
}

// The second record lists B before A, and A inserts "%B%" after B has already been replaced, so
// the inserted text stays literal: "[%B%|x]". Expanding the first record again then gives "[1|2]",
// so the order used for the second record is not reused for the first.
TEST(TemplateExpanderTest, KeepsItsPlanOnlyForTheSameChildNames) {
    TemplateExpander expander("[%A%|%B%]");
    CTagNode first;
    first.m_children.push_back(std::make_unique<CTagNode>("A", "1", &first));
    first.m_children.push_back(std::make_unique<CTagNode>("B", "2", &first));
    CTagNode second;
    second.m_children.push_back(std::make_unique<CTagNode>("B", "x", &second));
    second.m_children.push_back(std::make_unique<CTagNode>("A", "%B%", &second));
    std::string out;
    expander.Expand(first, out);
    EXPECT_EQ(out, "[1|2]");
    expander.Expand(second, out);
    EXPECT_EQ(out, "[%B%|x]");
    expander.Expand(first, out);
    EXPECT_EQ(out, "[1|2]");
}

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string Repeat(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Neither the plan nor the child-by-child reading builds a page beyond the budget, and both
// charge their work: the bound is reached before the memory or the time is spent.
TEST(TemplateExpanderTest, HoldsEveryPageAndItsWorkToTheBudget) {
    // Fifty children whose text is a single '%', each of them another pass over a page of about
    // 900 bytes; the last case expects that work to be refused at the 20000-step limit.
    Fields manyPasses;
    for (int i = 0; i < 50; ++i)
        manyPasses.push_back({"C" + std::to_string(i), "%"});
    const struct {
        const char* what;
        std::string templateText;
        Fields fields;
        const char* refusal;  // empty: the page is built
    } cases[] = {
        {"planned page within", Repeat("[%A%]", 10), {{"A", std::string(98, 'a')}}, ""},
        {"planned page too large",
         Repeat("[%A%]", 10),
         {{"A", std::string(99, 'a')}},
         "an item page would be larger than 1000 bytes"},
        {"page read child by child too large",
         Repeat("[%A%]", 10),
         {{"A", "%" + std::string(98, 'a')}},
         "an item page would be larger than 1000"},
        {"template alone too large",
         std::string(1001, 't'),
         {},
         "an item page would be larger than 1000"},
        {"too many passes over the page", "%C0%" + std::string(900, 't'), manyPasses,
         "takes more than 20000 steps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTagNode record;
        for (const auto& [name, text] : c.fields)
            record.m_children.push_back(std::make_unique<CTagNode>(name, text, &record));
        // Reading the budget test below, the three limits are the bytes allowed per page, the
        // bytes allowed for all pages together, and the steps allowed for one expansion.
        ExpansionBudget budget({1000, 1000000, 20000});
        TemplateExpander expander(c.templateText, &budget);
        std::string out;
        // An empty refusal means the page must be built and must equal the reference.
        if (*c.refusal == '\0') {
            EXPECT_TRUE(expander.Expand(record, out));
            EXPECT_EQ(out, ExpandOneChildAtATime(c.templateText, record));
            continue;
        }
        try {
            expander.Expand(record, out);
            // Reaching this line means Expand returned a page instead of throwing.
            ADD_FAILURE() << "expanded to " << out.size() << " bytes";
        } catch (const ExpansionLimitError& error) {
            EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
        }
    }
}

TEST(ExpansionBudgetTest, CountsThePagesOfTheWholeRefresh) {
    // With 100 bytes per page and 250 in total: after 100 + 100, a charge of 101 exceeds the page
    // limit and 51 exceeds the total. Neither refusal is counted, since 50 still fills the total
    // exactly, and after that even 1 byte is refused.
    ExpansionBudget budget({100, 250, 1000});
    budget.ChargePage(100);
    budget.ChargePage(100);
    EXPECT_THROW(budget.ChargePage(101), ExpansionLimitError);
    EXPECT_THROW(budget.ChargePage(51), ExpansionLimitError);
    budget.ChargePage(50);
    EXPECT_THROW(budget.ChargePage(1), ExpansionLimitError);
}

}  // namespace
