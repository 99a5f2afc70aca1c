// Turns parsed item lists into items of the item tree: name/address pairs of any nesting for
// folders with one sub-level, grouped records rendered through a template for two sub-levels.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/TagDocument.h"
#include "content/TemplateExpander.h"
#include "platform/Text.h"
#include "tree/ItemTree.h"

namespace {

// The level of an item in the tree: 0 at the top, -1 for TVI_ROOT.
int LevelOf(const CItemTree& tree, HTREEITEM item) {
    int level = -1;
    if (item == TVI_ROOT)
        return level;
    for (; item; item = tree.GetParentItem(item))
        ++level;
    return level;
}

// A group folder and, in document order, the records filed into it as the first pass reads
// them: the titles side by side, and the pages already in the tree's memory.
struct Group {
    HTREEITEM item;
    std::string titles;
    std::vector<std::size_t> titleEnds;
    std::vector<CItemTree::StoredData> pages;
};

}  // namespace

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
        int parentLevel;  // the level of `parent` in the tree
        HTREEITEM current;
        std::string name;
        std::string url;
    };
    std::vector<Level> levels;
    levels.push_back({&m_root, 0, parent, LevelOf(tree, parent), parent, {}, {}});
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
            tree.SetItemData(item, level.url);
            level.name.clear();
            level.url.clear();
            level.current = item;
        }
        if (!child.m_children.empty()) {
            HTREEITEM nestedParent = level.current;
            int nestedLevel =
                level.current == level.parent ? level.parentLevel : level.parentLevel + 1;
            // Items below the deepest level the tree file can place go beside their parent
            // instead, where the file would put them back after a restart.
            if (nestedLevel >= CItemTree::kDeepestItemLevel) {
                nestedParent = level.parent;
                nestedLevel = level.parentLevel;
            }
            levels.push_back({&child, 0, nestedParent, nestedLevel, nestedParent, {}, {}});
        }
    }
}

bool CTagDocument::InsertGroupedItems(CItemTree& tree, const std::string& itemRoot,
                                      const std::string& itemName, const std::string& groupBy,
                                      const std::string& defaultData,
                                      const std::string& templateText, HTREEITEM parent,
                                      ExpansionBudget* budget) {
    if (m_root.m_children.empty())
        return false;
    const CTagNode& list = *m_root.m_children.front();

    // The children of `parent` and the groups made here, and the first of them with each
    // name, ignoring case. Looking groups up by name keeps a list of thousands of records
    // linear.
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> groupByName;
    for (HTREEITEM child = tree.GetChildItem(parent); child;
         child = tree.GetNextSiblingItem(child)) {
        groupByName.emplace(text::ToLower(tree.GetItemText(child)), groups.size());
        groups.push_back({child, {}, {}, {}});
    }

    // First pass, in document order: the group, title and page of every record. A record
    // named other than itemRoot goes to the group of the record before it; groups are made
    // as they are first needed.
    constexpr std::size_t kNoGroup = SIZE_MAX;
    std::size_t group = kNoGroup;
    std::string page;
    std::string foldedName;
    // Every record shows the same template, so it is cut into pieces once for all of them.
    std::optional<ExpansionBudget> ownBudget;
    if (!budget)
        budget = &ownBudget.emplace();
    TemplateExpander expander(templateText, budget);
    for (const auto& node : list.m_children) {
        const CTagNode* const field = node->FindChild(groupBy);
        const std::string_view groupName = field ? field->m_strText : std::string_view();
        const bool selectsGroup = text::EqualsNoCase(node->m_strName, itemRoot);
        if (selectsGroup) {
            text::ToLower(groupName, foldedName);
            const auto found = groupByName.find(foldedName);
            group = found == groupByName.end() ? kNoGroup : found->second;
        }
        if (group == kNoGroup) {
            group = groups.size();
            groups.push_back(
                {tree.InsertItem(groupName, m_nImage, m_nSelectedImage, parent), {}, {}, {}});
            tree.SetItemData(groups.back().item, defaultData);
            groupByName.emplace(selectsGroup ? foldedName : text::ToLower(groupName), group);
        }
        Group& records = groups[group];
        if (const CTagNode* title = node->FindChild(itemName))
            records.titles += title->m_strText;
        records.titleEnds.push_back(records.titles.size());
        // The pages go into the tree's memory in document order, where the whole list of them
        // is written once; the items take them over without a copy.
        try {
            expander.Expand(*node, page);
            budget->ChargePage(page.size());
        } catch (const ExpansionLimitError& error) {
            throw ExpansionLimitError("The item pages of \"" +
                                      std::string(tree.GetItemText(parent)) +
                                      "\" are too large: " + error.what() + ".");
        }
        records.pages.push_back(tree.StoreData(page));
    }

    // Second pass: the items, group by group. The tree comes out as if they were made record
    // by record, but the items and their names lie in memory in the order that every later
    // walk over the tree visits them.
    for (const Group& records : groups) {
        std::size_t titleStart = 0;
        for (std::size_t i = 0; i < records.pages.size(); ++i) {
            const std::string_view title(records.titles.data() + titleStart,
                                         records.titleEnds[i] - titleStart);
            const HTREEITEM item = tree.InsertItem(title, m_nImage, m_nSelectedImage, records.item);
            tree.SetItemData(item, records.pages[i]);
            titleStart = records.titleEnds[i];
        }
    }
    return true;
}
