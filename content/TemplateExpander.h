#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/ExpansionBudget.h"

class CTagNode;

// Expands one template for many nodes: every %ChildName% (exact letter case) is replaced by that
// child's text, child by child in document order, and later children's replacements also act
// on text that earlier ones inserted.
//
// Done literally that is one copy-and-replace pass per child. Where the result cannot depend on
// the order (no text or name brings a '%' of its own, no two placeholders share a '%', and no
// replacement can join the template text around it into a further placeholder) the template
// is cut once into literal pieces and placeholders, and each node's result is assembled in a
// single pass. The plan is kept while consecutive nodes have the same child names.
//
// Every page is held to the budget's page size and every step of work is charged to it, so
// that no template and no record can make an expansion run away; the pages themselves are
// the caller's to charge.
class TemplateExpander {
public:
    // Without a budget the expander keeps one of its own with the default limits.
    explicit TemplateExpander(std::string_view templateText, ExpansionBudget* budget = nullptr);
    // The budget it charges: the one given, or its own.
    ExpansionBudget& Budget() { return m_budget; }

    // out = the template expanded with node's children. False (out empty) without a template.
    // Throws ExpansionLimitError when the page or the work would go beyond the budget.
    bool Expand(const CTagNode& node, std::string& out);

private:
    struct Piece {
        std::string_view literal;
        int child;  // index of the child whose text follows the literal; -1 for none
    };

    bool SameNames(const CTagNode& node) const;
    void Plan(const CTagNode& node);
    void ExpandSequentially(const CTagNode& node, std::string& out) const;
    void ReplaceAll(std::string& text, const std::string& placeholder,
                    std::string_view replacement) const;

    std::optional<ExpansionBudget> m_ownBudget;
    ExpansionBudget& m_budget;
    std::string_view m_template;
    std::vector<size_t> m_percents;  // positions of every '%' in the template
    // The child names the plan was made for, copied: the node they came from may be gone when
    // the next node is compared with them.
    std::vector<std::string> m_names;
    bool m_planned = false;
    bool m_direct = false;  // the pieces give the same result as the sequential passes
    std::vector<Piece> m_pieces;
    std::vector<int> m_placedChildren;  // each child the pieces place, once
};
