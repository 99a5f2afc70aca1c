#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "content/NodeStorage.h"
#include "content/NodeText.h"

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

    // The child array: the operations of a vector that callers use, on an array that lives in
    // the node's storage (or on the heap for a node made on its own). It notes in the storage
    // when a node from elsewhere is put below a node placed there.
    class ChildList {
    public:
        explicit ChildList(NodeStorage* storage) : m_pStorage(storage) {}
        ~ChildList();
        ChildList(const ChildList&) = delete;
        ChildList& operator=(const ChildList&) = delete;

        std::size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        Ptr& operator[](std::size_t i) { return m_items[i]; }
        const Ptr& operator[](std::size_t i) const { return m_items[i]; }
        Ptr& front() { return m_items[0]; }
        const Ptr& front() const { return m_items[0]; }
        Ptr& back() { return m_items[m_size - 1]; }
        const Ptr& back() const { return m_items[m_size - 1]; }
        Ptr* begin() { return m_items; }
        Ptr* end() { return m_items + m_size; }
        const Ptr* begin() const { return m_items; }
        const Ptr* end() const { return m_items + m_size; }
        Ptr* data() { return m_items; }
        const Ptr* data() const { return m_items; }

        void push_back(Ptr child);
        void pop_back() { m_items[--m_size].~Ptr(); }
        void clear();
        // Moves count nodes in at the end, growing the array at most once.
        void Append(Ptr* first, std::size_t count);
        // Empties the list without destroying the nodes placed in storage, which that storage
        // releases as a whole; any other node is deleted as usual.
        void Release(const NodeStorage& storage);

    private:
        friend class CTagNode;
        void Reserve(std::size_t capacity);

        Ptr* m_items = nullptr;
        std::uint32_t m_size = 0;
        std::uint32_t m_capacity = 0;
        NodeStorage* m_pStorage;  // where the array and the node live; null: the heap
    };

    // A node placed in storage, which is released as a whole and must outlive the node: a
    // parser allocates thousands of nodes this way for the price of a few allocations. Its
    // texts and its child array live in the storage too.
    static Ptr New(NodeStorage& storage, std::string_view name, std::string_view text,
                   CTagNode* parent);

    CTagNode() : CTagNode({}, {}, nullptr, nullptr) {}
    CTagNode(std::string_view name, std::string_view text, CTagNode* parent)
        : CTagNode(name, text, parent, nullptr) {}
    ~CTagNode();
    CTagNode(const CTagNode&) = delete;
    CTagNode& operator=(const CTagNode&) = delete;

    // The first direct child whose name equals name ignoring letter case; null when none has.
    const CTagNode* FindChild(const std::string& name) const;
    // Empties out, then copies the text of that child. False (out empty) when there is none.
    bool GetChildText(const std::string& name, std::string& out) const;

    void SetTemplate(const std::string& text) { m_strTemplate = text; }

    // out = the template with every %ChildName% (exact letter case) replaced by that child's
    // text, child by child in document order. False when there is no template.
    bool ExpandTemplate(std::string& out) const;

    // Deletes all children and empties name and text.
    void Clear();

    NodeText m_strName;
    NodeText m_strText;
    NodeText m_strTemplate;
    ChildList m_children;
    CTagNode* m_pParent = nullptr;  // not owned; null for a document's root

private:
    CTagNode(std::string_view name, std::string_view text, CTagNode* parent, NodeStorage* storage)
        : m_strName(name, storage),
          m_strText(text, storage),
          m_strTemplate({}, storage),
          m_children(storage),
          m_pParent(parent) {}
    // Takes name and text where they already lie in the storage.
    CTagNode(NodeText::Placed name, NodeText::Placed text, CTagNode* parent, NodeStorage& storage)
        : m_strName(name, storage),
          m_strText(text, storage),
          m_strTemplate(NodeText::Placed{}, storage),
          m_children(&storage),
          m_pParent(parent) {}
};
