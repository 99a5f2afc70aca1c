// The alert steps after every rebuild: exclusion and alert keywords in the alert folder, the
// read marks of the old tree, and the alert episode with its single sound.

#include <string>
#include <string_view>
#include <vector>

#include "monitor/AlertSteps.h"
#include "monitor/MonitorCore.h"
#include "platform/Text.h"

namespace {

// Visits every item below `top` (TVI_ROOT: the whole tree), each one after its descendants,
// without recursion. The visit may delete the item it is given: the children of each level
// are listed before any of them is visited, and they are visited last first. The steps here
// come to the same whatever the order of siblings, and deleting from the end of a folder
// leaves the positions of the siblings still to come as they are, so a folder of thousands of
// items is walked in linear time. A visit changes no other item's children, so whether an
// item has children is read when its level is listed: in one tight loop the reads of many
// items wait for memory at once instead of one by one between visits.
template <typename Visit>
void ForEachChildrenFirst(const CItemTree& tree, HTREEITEM top, Visit visit) {
    struct Child {
        HTREEITEM item;
        bool hasChildren;
    };
    struct Level {
        HTREEITEM owner;
        std::vector<Child> children;  // those still to visit
    };
    const auto childrenOf = [&tree](HTREEITEM item) {
        std::vector<Child> children(static_cast<size_t>(tree.GetChildCount(item)));
        for (size_t row = 0; row < children.size(); ++row)
            children[row].item = tree.GetChildAt(item, static_cast<int>(row));
        for (Child& child : children)
            child.hasChildren = tree.ItemHasChildren(child.item);
        return children;
    };
    std::vector<Level> levels;
    levels.push_back({top, childrenOf(top)});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.children.empty()) {
            const HTREEITEM owner = level.owner;
            levels.pop_back();
            if (!levels.empty())
                visit(owner);
            continue;
        }
        const Child child = level.children.back();
        level.children.pop_back();
        if (child.hasChildren)
            levels.push_back({child.item, childrenOf(child.item)});
        else
            visit(child.item);
    }
}

// True when some keyword occurs in the lower-cased name. There is no word boundary: "nt"
// occurs in "print spooler".
bool ContainsKeyword(const std::string& lowered, const std::vector<std::string>& keywords) {
    for (const std::string& keyword : keywords)
        if (lowered.find(keyword) != std::string::npos)
            return true;
    return false;
}

}  // namespace

namespace alertsteps {

HTREEITEM FindAlertFolder(const CItemTree& tree, std::string_view name) {
    for (HTREEITEM item = tree.GetRootItem(); item; item = tree.GetNextSiblingItem(item))
        if (item != tree.GetDropFolder() && text::EqualsNoCase(tree.GetItemText(item), name))
            return item;
    return nullptr;
}

void ApplyKeywords(CItemTree& tree, HTREEITEM folder, const std::vector<std::string>& exclude,
                   const std::vector<std::string>& alert) {
    const bool bExclude = !exclude.empty();
    const bool bAlert = !alert.empty();
    if (!folder || (!bExclude && !bAlert))
        return;
    // Excluded siblings met one after another are deleted together: between them the walk
    // only reads names and marks other items, so nothing sees the difference, and a folder
    // closes its gaps once.
    std::vector<HTREEITEM> excluded;
    HTREEITEM parent = nullptr;
    const auto deleteExcluded = [&] {
        if (excluded.empty())
            return;
        tree.DeleteSiblings(excluded);
        excluded.clear();
        // The parent's status follows the children it has left.
        tree.SetItemStatus(parent, StatusRead, StatusRead, false, 0);
    };
    std::string lowered;  // the name of the item at hand, lower-cased
    ForEachChildrenFirst(tree, folder, [&](HTREEITEM item) {
        // The excluded children of an item go before the item itself is looked at, so that
        // it is judged with the status its remaining children give it.
        if (item == parent)
            deleteExcluded();
        // A read item never becomes an alert.
        const bool bAlertCandidate = bAlert && tree.GetItemImage(item) > StatusRead;
        if (!bExclude && !bAlertCandidate)
            return;
        text::ToLower(tree.GetItemText(item), lowered);
        if (bExclude && ContainsKeyword(lowered, exclude)) {
            if (tree.GetParentItem(item) != parent) {
                deleteExcluded();
                parent = tree.GetParentItem(item);
            }
            excluded.push_back(item);
        } else if (bAlertCandidate && ContainsKeyword(lowered, alert)) {
            // An alert item turns its unread children too.
            tree.SetItemStatus(item, StatusAlert, StatusAlert, true, StatusUnread);
        }
    });
    deleteExcluded();
}

ReadItemIndex FindReadItems(const CItemTree& oldTree, const std::vector<ItemKey>& pendingMarks) {
    ReadItemIndex read;
    oldTree.ForEachItemWithPath(oldTree.GetRootItem(), [&](HTREEITEM item, std::string_view path) {
        if (oldTree.GetItemImage(item) == StatusRead)
            read.AddReadItem(path, oldTree.GetItemData(item).value_or(TreeItemData()));
    });
    for (const ItemKey& mark : pendingMarks)
        read.AddReadItem(mark.path, mark.data);
    return read;
}

void RestoreReadState(CItemTree& tree, ReadItemIndex& oldRead) {
    if (oldRead.Empty())
        return;
    std::vector<HTREEITEM> items;
    tree.ForEachItemWithPath(tree.GetRootItem(), [&](HTREEITEM item, std::string_view path) {
        oldRead.AddNewItem(path, tree.GetItemData(item).value_or(TreeItemData()));
        items.push_back(item);
    });
    const std::vector<bool> read = oldRead.MatchNewItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (read[i])
            tree.SetItemStatus(items[i], StatusRead, StatusRead, false, 0);
    }
}

}  // namespace alertsteps

void CMonitorCore::RemoveExcludedItems() {
    alertsteps::ApplyKeywords(m_tree, FindAlertFolder(), m_excludeKeywords, {});
}

void CMonitorCore::MarkAlertItems() {
    alertsteps::ApplyKeywords(m_tree, FindAlertFolder(), {}, m_alertKeywords);
}

HTREEITEM CMonitorCore::FindAlertFolder() const {
    return alertsteps::FindAlertFolder(m_tree, m_strAlertFolder);
}

bool CMonitorCore::CheckAlerts() {
    if (!m_tree.FindItemWithStatus(StatusAlert, TVI_ROOT))
        return false;
    if (!m_bAlertPending)
        m_bSoundDue = true;  // a new alert episode begins
    m_bAlertPending = true;
    return true;
}

void CMonitorCore::PlayAlertSound() {
    if (!m_bAlertSound || !m_bSoundDue)
        return;
    m_bSoundDue = false;
    RunAside([this] { PlaySound(); });
}

void CMonitorCore::ClearAlertMarks() {
    ForEachChildrenFirst(m_tree, TVI_ROOT, [this](HTREEITEM item) {
        if (item != m_hVersionItem && m_tree.GetItemImage(item) == StatusAlert)
            m_tree.SetItemImage(item, StatusUnread, StatusUnread);
    });
}
