#include "content/TagNode.h"

#include "content/TemplateExpander.h"
#include "platform/Text.h"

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
    return TemplateExpander(m_strTemplate).Expand(*this, out);
}
