#pragma once

#include <memory>
#include <string>
#include <vector>

// One element of a parsed tag document: its name (everything between "<" and ">" of the start
// tag), its own text, an optional template, its child elements in document order and its
// parent. A node owns its children and deletes its whole subtree when destroyed; every walk
// over a subtree is iterative, so even a document nested millions of levels deep is freed
// without exhausting the call stack.
class CTagNode {
public:
    CTagNode() = default;
    ~CTagNode();
    CTagNode(const CTagNode&) = delete;
    CTagNode& operator=(const CTagNode&) = delete;

    // Empties out, then copies the text of the first direct child whose name equals name
    // ignoring letter case. False (out empty) when no child has that name.
    bool GetChildText(const std::string& name, std::string& out) const;

    void SetTemplate(const std::string& text) { m_strTemplate = text; }

    // out = the template with every %ChildName% (exact letter case) replaced by that child's
    // text, child by child in document order. False when there is no template.
    bool ExpandTemplate(std::string& out) const;

    // Deletes all children and empties name and text.
    void Clear();

    std::string m_strName;
    std::string m_strText;
    std::string m_strTemplate;
    std::vector<std::unique_ptr<CTagNode>> m_children;
    CTagNode* m_pParent = nullptr;  // not owned; null for a document's root
};
