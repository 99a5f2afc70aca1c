// Turns parsed item lists into items of the item tree: name/address pairs of any nesting for
// folders with one sub-level, grouped records rendered through a template for two sub-levels.

#include <string>
#include <unordered_map>
#include <vector>

#include "content/TagDocument.h"
#include "content/TemplateExpander.h"
#include "platform/Text.h"
#include "tree/ItemTree.h"

void CTagDocument::InsertItems(CItemTree& tree, const std::string& nameKey,
                               const std::string& urlKey, HTREEITEM parent) const {
    // One level of the document: the pair collected so far belongs to it, its items go below
    // `parent`, and the item made last becomes the parent of the next nested level. The levels
    // wait on an explicit stack, so a list nested arbitrarily deep cannot exhaust the call
    // stack.
    struct Level {
        const CTagNode* node;
        size_t next;
        HTREEITEM parent;
        HTREEITEM current;
        std::string name;
        std::string url;
    };
    std::vector<Level> levels;
    levels.push_back({&m_root, 0, parent, parent, {}, {}});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.node->m_children.size()) {
            levels.pop_back();
            continue;
        }
        const CTagNode& child = *level.node->m_children[level.next++];
        if (text::EqualsNoCase(child.m_strName, nameKey))
            level.name = child.m_strText;
        if (text::EqualsNoCase(child.m_strName, urlKey))
            level.url = child.m_strText;
        if (!level.name.empty() && !level.url.empty()) {
            // -1 leaves the images at the tree's default, 0.
            const bool imaged = m_nImage != -1;
            HTREEITEM item = tree.InsertItem(level.name, imaged ? m_nImage : 0,
                                             imaged ? m_nSelectedImage : 0, level.parent);
            tree.SetItemData(item, std::move(level.url));
            level.name.clear();
            level.url.clear();
            level.current = item;
        }
        if (!child.m_children.empty()) {
            const HTREEITEM nestedParent = level.current;
            levels.push_back({&child, 0, nestedParent, nestedParent, {}, {}});
        }
    }
}

bool CTagDocument::InsertGroupedItems(CItemTree& tree, const std::string& itemRoot,
                                      const std::string& itemName, const std::string& groupBy,
                                      const std::string& defaultData,
                                      const std::string& templateText, HTREEITEM parent) {
    if (m_root.m_children.empty())
        return false;
    CTagNode& records = *m_root.m_children.front();

    // The first child of `parent` with each name, ignoring case; groups made here are added
    // as they appear. Looking groups up here keeps a list of thousands of records linear.
    std::unordered_map<std::string, HTREEITEM> firstChildByName;
    for (HTREEITEM child = tree.GetChildItem(parent); child; child = tree.GetNextSiblingItem(child))
        firstChildByName.emplace(text::ToLower(tree.GetItemText(child)), child);

    HTREEITEM group = nullptr;
    std::string groupName;
    std::string title;
    std::string data;
    std::string foldedName;
    // Every record shows the same template, so it is cut into pieces once for all of them.
    TemplateExpander expander(templateText);
    for (const auto& record : records.m_children) {
        record->GetChildText(groupBy, groupName);
        const bool selectsGroup = text::EqualsNoCase(record->m_strName, itemRoot);
        if (selectsGroup) {
            text::ToLower(groupName, foldedName);
            const auto found = firstChildByName.find(foldedName);
            group = found == firstChildByName.end() ? nullptr : found->second;
        }
        if (!group) {
            group = tree.InsertItem(groupName, m_nImage, m_nSelectedImage, parent);
            tree.SetItemData(group, defaultData);
            firstChildByName.emplace(selectsGroup ? foldedName : text::ToLower(groupName), group);
        }
        record->GetChildText(itemName, title);
        expander.Expand(*record, data);
        HTREEITEM item = tree.InsertItem(title, m_nImage, m_nSelectedImage, group);
        tree.SetItemData(item, std::move(data));
    }
    return true;
}
