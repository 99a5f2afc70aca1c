/*
 * Builds and frees tag trees. New puts a node and its name and text bytes into one NodeStorage
 * allocation, and child arrays grow either in that storage or on the heap. The Deleter tells the
 * two kinds apart by the child list's storage. Storage memory is never freed piece by piece, and
 * Clear tears a subtree down in a loop, not by recursion.
 */
#include "content/TagNode.h"

#include <cstring>
#include <new>
#include <utility>

#include "content/TemplateExpander.h"
#include "platform/Text.h"

CTagNode::Ptr CTagNode::New(NodeStorage& storage, std::string_view name, std::string_view text,
                            CTagNode* parent) {
    // The node and its texts in one piece of the storage, the texts right behind the node.
    void* memory =
        storage.Allocate(sizeof(CTagNode) + name.size() + text.size(), alignof(CTagNode));
    // The name bytes come first, then the text: name "a" with text "xy" takes sizeof(CTagNode) + 3
    // bytes.
    char* const bytes = static_cast<char*>(memory) + sizeof(CTagNode);
    std::memcpy(bytes, name.data(), name.size());
    std::memcpy(bytes + name.size(), text.data(), text.size());
    return Ptr(new (memory)
                   CTagNode(NodeText::Placed{{bytes, name.size()}},
                            NodeText::Placed{{bytes + name.size(), text.size()}}, parent, storage));
}

void CTagNode::Deleter::operator()(CTagNode* node) const {
    // A placed node only gets its destructor; its memory goes back when the storage is released.
    if (node->m_children.m_pStorage)
        node->~CTagNode();
    else
        delete node;
}

CTagNode::ChildList::~ChildList() {
    clear();
    // An array in storage is left for the storage to release.
    if (!m_pStorage)
        ::operator delete(m_items);
}

void CTagNode::ChildList::Reserve(std::size_t capacity) {
    if (capacity <= m_capacity)
        return;
    const std::size_t bytes = capacity * sizeof(Ptr);
    Ptr* items = static_cast<Ptr*>(m_pStorage ? m_pStorage->Allocate(bytes, alignof(Ptr))
                                              : ::operator new(bytes));
    for (std::size_t i = 0; i < m_size; ++i) {
        new (&items[i]) Ptr(std::move(m_items[i]));
        m_items[i].~Ptr();
    }
    // The old array in storage is abandoned, not freed, so growing from 4 to 8 to 16 leaves the
    // smaller arrays until the storage is released.
    if (!m_pStorage)
        ::operator delete(m_items);
    m_items = items;
    m_capacity = static_cast<std::uint32_t>(capacity);
}

void CTagNode::ChildList::push_back(Ptr child) {
    if (m_pStorage && child && child->m_children.m_pStorage != m_pStorage)
        m_pStorage->NoteForeignNode();
    // The capacity goes 0, 4, 8, 16, doubling once it has reached four.
    if (m_size == m_capacity)
        Reserve(m_capacity < 4 ? 4 : 2 * static_cast<std::size_t>(m_capacity));
    new (&m_items[m_size++]) Ptr(std::move(child));
}

void CTagNode::ChildList::clear() {
    while (m_size != 0)
        pop_back();
}

void CTagNode::ChildList::Append(Ptr* first, std::size_t count) {
    Reserve(m_size + count);
    for (std::size_t i = 0; i < count; ++i)
        push_back(std::move(first[i]));
}

void CTagNode::ChildList::Release(const NodeStorage& storage) {
    for (std::size_t i = 0; i < m_size; ++i) {
        // Nodes of this storage are let go so that clear does not destroy them.
        if (m_items[i] && m_items[i]->m_children.m_pStorage == &storage)
            m_items[i].release();
    }
    clear();
}

CTagNode::~CTagNode() {
    Clear();
}

void CTagNode::Clear() {
    // The child array serves as the work list: a child hands its own children over before it
    // is deleted, so no destructor ever recurses and no further list is needed.
    while (!m_children.empty()) {
        Ptr child = std::move(m_children.back());
        m_children.pop_back();
        // The grandchildren join this list, so a chain a million levels deep is freed one level
        // per loop.
        for (Ptr& grandchild : child->m_children)
            m_children.push_back(std::move(grandchild));
        // The moved-from slots are null, so the child has nothing left to delete when it goes out
        // of scope.
        child->m_children.clear();
    }
    m_strName.clear();
    m_strText.clear();
}

const CTagNode* CTagNode::FindChild(const std::string& name) const {
    for (const auto& child : m_children) {
        if (text::EqualsNoCase(child->m_strName, name))
            return child.get();
    }
    return nullptr;
}

bool CTagNode::GetChildText(const std::string& name, std::string& out) const {
    const CTagNode* child = FindChild(name);
    out = child ? std::string_view(child->m_strText) : std::string_view();
    return child != nullptr;
}

bool CTagNode::ExpandTemplate(std::string& out) const {
    // Each call makes a fresh expander with its own default budget, so this may throw
    // ExpansionLimitError.
    return TemplateExpander(m_strTemplate).Expand(*this, out);
}
