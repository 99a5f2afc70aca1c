#pragma once

#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "content/NodeStorage.h"

// One element of a parsed tag document: its name (everything between "<" and ">" of the start
// tag), its own text, an optional template, its child elements in document order and its
// parent. A node owns its children and deletes its whole subtree when destroyed; every walk
// over a subtree is iterative, so even a document nested millions of levels deep is freed
// without exhausting the call stack.
class CTagNode {
public:
    // Frees a node made with new, or only destroys one placed by New in a shared storage.
    // Converts from std::default_delete, so std::make_unique<CTagNode>() can be a child.
    struct Deleter {
        Deleter() = default;
        Deleter(std::default_delete<CTagNode>) {}
        void operator()(CTagNode* node) const;
    };
    using Ptr = std::unique_ptr<CTagNode, Deleter>;

    // A node placed in storage, which is released as a whole and must outlive the node: a
    // parser allocates thousands of nodes this way for the price of a few allocations.
    static Ptr New(NodeStorage& storage, std::string_view name, std::string_view text,
                   CTagNode* parent) {
        void* memory = storage.Allocate(sizeof(CTagNode), alignof(CTagNode));
        Ptr node(new (memory) CTagNode(name, text, parent, &storage));
        node->m_bInStorage = true;
        return node;
    }

    CTagNode() = default;
    CTagNode(std::string_view name, std::string_view text, CTagNode* parent)
        : CTagNode(name, text, parent, std::pmr::get_default_resource()) {}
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
    // Child arrays of parsed nodes live in the document's storage as well.
    std::pmr::vector<Ptr> m_children;
    CTagNode* m_pParent = nullptr;  // not owned; null for a document's root

private:
    // childStorage holds the child array: the heap, or the storage of a node made by New.
    CTagNode(std::string_view name, std::string_view text, CTagNode* parent,
             std::pmr::memory_resource* childStorage)
        : m_strName(name), m_strText(text), m_children(childStorage), m_pParent(parent) {}

    bool m_bInStorage = false;  // placed by New: destroy only, the storage frees the memory
};
