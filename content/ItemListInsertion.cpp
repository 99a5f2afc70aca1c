// Turns parsed item lists into items of the item tree: name/address pairs of any nesting for
// folders with one sub-level, grouped records rendered through a template for two sub-levels.

#include <cstdint>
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

// Grouped records into items, in two passes. The first, record by record in document order,
// files each record's title and page (through the template) under its group, making groups as
// they are first needed; a record named other than itemRoot goes to the group of the record
// before it. The second makes the items, group by group: the tree comes out as if they were
// made record by record, but the items and their names lie in memory in the order that every
// later walk over the tree visits them.
class RecordGrouping {
public:
    RecordGrouping(CItemTree& tree, const std::string& itemRoot, const std::string& itemName,
                   const std::string& groupBy, const std::string& defaultData,
                   const std::string& templateText, HTREEITEM parent, int image, int selectedImage,
                   ExpansionBudget* budget)
        : m_tree(tree),
          m_itemRoot(itemRoot),
          m_itemName(itemName),
          m_groupBy(groupBy),
          m_defaultData(defaultData),
          m_expander(templateText, budget),
          m_parent(parent),
          m_image(image),
          m_selectedImage(selectedImage) {
        // The children of `parent` and the groups made here, and the first of them with each
        // name, ignoring case. Looking groups up by name keeps a list of thousands of records
        // linear.
        for (HTREEITEM child = tree.GetChildItem(parent); child;
             child = tree.GetNextSiblingItem(child)) {
            m_groupByName.emplace(text::ToLower(tree.GetItemText(child)), m_groups.size());
            m_groups.push_back({child, {}, {}, {}});
        }
    }

    // The first pass, for one record.
    void File(const CTagNode& record) {
        const CTagNode* const field = record.FindChild(m_groupBy);
        const std::string_view groupName = field ? field->m_strText : std::string_view();
        const bool selectsGroup = text::EqualsNoCase(record.m_strName, m_itemRoot);
        if (selectsGroup) {
            text::ToLower(groupName, m_foldedName);
            const auto found = m_groupByName.find(m_foldedName);
            m_group = found == m_groupByName.end() ? kNoGroup : found->second;
        }
        if (m_group == kNoGroup) {
            m_group = m_groups.size();
            m_groups.push_back(
                {m_tree.InsertItem(groupName, m_image, m_selectedImage, m_parent), {}, {}, {}});
            m_tree.SetItemData(m_groups.back().item, m_defaultData);
            m_groupByName.emplace(selectsGroup ? m_foldedName : text::ToLower(groupName), m_group);
        }
        Group& records = m_groups[m_group];
        if (const CTagNode* title = record.FindChild(m_itemName))
            records.titles += title->m_strText;
        records.titleEnds.push_back(records.titles.size());
        // The pages go into the tree's memory in document order, where the whole list of them
        // is written once; the items take them over without a copy.
        try {
            m_expander.Expand(record, m_page);
            m_expander.Budget().ChargePage(m_page.size());
        } catch (const ExpansionLimitError& error) {
            throw ExpansionLimitError("The item pages of \"" +
                                      std::string(m_tree.GetItemText(m_parent)) +
                                      "\" are too large: " + error.what() + ".");
        }
        records.pages.push_back(m_tree.StoreData(m_page));
    }

    // The second pass.
    void MakeItems() {
        for (const Group& records : m_groups) {
            std::size_t titleStart = 0;
            for (std::size_t i = 0; i < records.pages.size(); ++i) {
                const std::string_view title(records.titles.data() + titleStart,
                                             records.titleEnds[i] - titleStart);
                const HTREEITEM item =
                    m_tree.InsertItem(title, m_image, m_selectedImage, records.item);
                m_tree.SetItemData(item, records.pages[i]);
                titleStart = records.titleEnds[i];
            }
        }
    }

private:
    static constexpr std::size_t kNoGroup = SIZE_MAX;

    CItemTree& m_tree;
    const std::string& m_itemRoot;
    const std::string& m_itemName;
    const std::string& m_groupBy;
    const std::string& m_defaultData;
    // Every record shows the same template, so it is cut into pieces once for all of them.
    TemplateExpander m_expander;
    const HTREEITEM m_parent;
    const int m_image;
    const int m_selectedImage;
    std::vector<Group> m_groups;
    std::unordered_map<std::string, std::size_t> m_groupByName;
    std::size_t m_group = kNoGroup;  // the group of the record filed last
    std::string m_page;
    std::string m_foldedName;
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
    RecordGrouping grouping(tree, itemRoot, itemName, groupBy, defaultData, templateText, parent,
                            m_nImage, m_nSelectedImage, budget);
    for (const auto& record : m_root.m_children.front()->m_children)
        grouping.File(*record);
    grouping.MakeItems();
    return true;
}

bool CTagDocument::ParseGroupedItems(CItemTree& tree, const std::string& itemRoot,
                                     const std::string& itemName, const std::string& groupBy,
                                     const std::string& defaultData,
                                     const std::string& templateText, HTREEITEM parent,
                                     ExpansionBudget* budget) {
    RecordGrouping grouping(tree, itemRoot, itemName, groupBy, defaultData, templateText, parent,
                            m_nImage, m_nSelectedImage, budget);
    if (!ParseRecords([&grouping](const CTagNode& record) { grouping.File(record); }))
        return false;
    // Every record is filed: the text, as large as the list, goes before the items come.
    std::string().swap(m_strText);
    grouping.MakeItems();
    return true;
}
