#pragma once

#include <string>
#include <string_view>
#include <vector>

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
class TemplateExpander {
public:
    explicit TemplateExpander(std::string_view templateText);

    // out = the template expanded with node's children. False (out empty) without a template.
    bool Expand(const CTagNode& node, std::string& out);

private:
    struct Piece {
        std::string_view literal;
        int child;  // index of the child whose text follows the literal; -1 for none
    };

    bool SameNames(const CTagNode& node) const;
    void Plan(const CTagNode& node);
    void ExpandSequentially(const CTagNode& node, std::string& out) const;

    std::string_view m_template;
    std::vector<size_t> m_percents;  // positions of every '%' in the template
    // The child names the plan was made for, copied: the node they came from may be gone when
    // the next node is compared with them.
    std::vector<std::string> m_names;
    bool m_planned = false;
    bool m_direct = false;  // the pieces give the same result as the sequential passes
    std::vector<Piece> m_pieces;
};
