#include "content/TagNode.h"

#include "platform/Text.h"

namespace {

// Replaces every occurrence of placeholder in text, left to right; the inserted replacement is
// not searched again for the same placeholder.
void ReplaceAll(std::string& text, const std::string& placeholder, const std::string& replacement) {
    size_t found = text.find(placeholder);
    if (found == std::string::npos)
        return;
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    do {
        result.append(text, from, found - from);
        result.append(replacement);
        from = found + placeholder.size();
        found = text.find(placeholder, from);
    } while (found != std::string::npos);
    result.append(text, from, std::string::npos);
    text.swap(result);
}

}  // namespace

void CTagNode::Deleter::operator()(CTagNode* node) const {
    if (node->m_bInStorage)
        node->~CTagNode();
    else
        delete node;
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
        for (Ptr& grandchild : child->m_children)
            m_children.push_back(std::move(grandchild));
        child->m_children.clear();
    }
    m_strName.clear();
    m_strText.clear();
}

bool CTagNode::GetChildText(const std::string& name, std::string& out) const {
    out.clear();
    for (const auto& child : m_children) {
        if (text::EqualsNoCase(child->m_strName, name)) {
            out = child->m_strText;
            return true;
        }
    }
    return false;
}

bool CTagNode::ExpandTemplate(std::string& out) const {
    out = m_strTemplate;
    if (out.empty())
        return false;
    for (const auto& child : m_children)
        ReplaceAll(out, '%' + child->m_strName + '%', child->m_strText);
    return true;
}
