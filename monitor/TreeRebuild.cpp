// The rebuild of the item tree from the contents page: one top-level folder per "RootFolder",
// filled from an address, an item list or a grouped record list; then the version notice, the
// user's "Saved" folder carried over from the old tree and the alert steps.

#include <exception>
#include <future>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "monitor/MonitorCore.h"
#include "platform/ApplicationName.h"
#include "platform/FreeMemory.h"
#include "platform/Text.h"

namespace {

constexpr char kVersionDataMessage[] =
    "Product version data on server not formatted correctly.  Please visit contact technical "
    "support";

std::string FormatError(const std::string& detail) {
    return "Contents page improperly formatted " + detail + ".  Please contact technical support";
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Addresses in the page may escape "&" as "&amp;" or "%26"; nothing else is decoded.
std::string DecodeAddress(std::string address) {
    ReplaceAll(address, "&amp;", "&");
    ReplaceAll(address, "%26", "&");
    return address;
}

// The nodes of a parsed item list hold copies of their names and texts, so the downloaded
// text, as large as the list, is given back before the items are made.
void ForgetListText(CWebDocument& list) {
    std::string().swap(list.m_strText);
}

// Deletes the items of a tree when it goes out of scope.
class DeleteItemsOnExit {
public:
    explicit DeleteItemsOnExit(CItemTree& tree) : m_tree(tree) {}
    ~DeleteItemsOnExit() { m_tree.DeleteAllItems(); }
    DeleteItemsOnExit(const DeleteItemsOnExit&) = delete;
    DeleteItemsOnExit& operator=(const DeleteItemsOnExit&) = delete;

private:
    CItemTree& m_tree;
};

// Reads the named children of node in order; false as soon as one is missing.
bool ReadChildren(const CTagNode& node,
                  std::initializer_list<std::pair<const char*, std::string*>> fields) {
    for (const auto& [name, value] : fields)
        if (!node.GetChildText(name, *value))
            return false;
    return true;
}

// Holds back the tree's listeners from following a rebuild item by item.
class BulkChange {
public:
    explicit BulkChange(CItemTree& tree) : m_tree(tree) { m_tree.BeginBulkChange(); }
    ~BulkChange() { m_tree.EndBulkChange(); }
    BulkChange(const BulkChange&) = delete;
    BulkChange& operator=(const BulkChange&) = delete;

private:
    CItemTree& m_tree;
};

// A folder filled from an item list: pairs of a name and an address, possibly nested.
std::string BuildItemListFolder(CItemTree& tree, const CTagNode& folder, HTREEITEM item,
                                const std::string& name) {
    std::string loadUrl, itemName, itemUrl, defaultData;
    if (!ReadChildren(folder, {{"LoadURL", &loadUrl},
                               {"ItemName", &itemName},
                               {"ItemURL", &itemUrl},
                               {"Default", &defaultData}}))
        return FormatError("(SubLevels 1: " + name + ")");
    tree.SetItemData(item, defaultData);
    CTagDocument list;
    list.m_nImage = list.m_nSelectedImage = StatusUnread;
    list.Load(DecodeAddress(loadUrl));
    ForgetListText(list);
    list.InsertItems(tree, itemName, itemUrl, item);
    return {};
}

// A folder filled from a record list, grouped into sub-folders, each item's page made from the
// template. "FilterItem" "Yes" makes it the alert folder, even when the rest of it is wrong.
std::string BuildGroupedFolder(CItemTree& tree, const CTagNode& folder, HTREEITEM item,
                               const std::string& name, std::string& alertFolder) {
    std::string filter;
    if (folder.GetChildText("FilterItem", filter) && text::EqualsNoCase(filter, "Yes"))
        alertFolder = name;
    std::string loadUrl, itemRoot, defaultData, itemName, groupBy, templateUrl;
    if (!ReadChildren(folder, {{"LoadURL", &loadUrl},
                               {"ItemRoot", &itemRoot},
                               {"Default", &defaultData},
                               {"ItemName", &itemName},
                               {"GroupBy", &groupBy},
                               {"TemplateURL", &templateUrl}}))
        return FormatError("(SubLevels 2: " + name + ")");
    tree.SetItemData(item, defaultData);
    CTagDocument list;
    list.m_nImage = list.m_nSelectedImage = StatusUnread;
    list.Load(DecodeAddress(loadUrl));
    ForgetListText(list);
    CWebDocument itemTemplate;
    itemTemplate.Load(templateUrl);
    if (!list.InsertGroupedItems(tree, itemRoot, itemName, groupBy, defaultData,
                                 itemTemplate.m_strText, item))
        return FormatError("(Template Acces)");
    return {};
}

}  // namespace

bool CMonitorCore::RefreshTree(bool bSound) {
    if (m_docContents.m_strText.empty())
        return false;
    // A text without any element (a rejected page that the settings path rebuilds from) has
    // no page element to build from: the tree stays exactly as it is.
    const CTagNode* root = m_docContents.GetRoot();
    if (root->m_children.empty())
        return false;
    const CTagNode& page = *root->m_children.front();

    m_tree.SelectItem(nullptr);
    // The handle stays valid while the old items wait aside.
    const HTREEITEM userFolder = FindUserFolder();

    // The tree is rebuilt out of the listeners' sight. The user's folder goes back on every
    // way out, also when a format error or a failed download stops the build, and before any
    // message box opens its nested event loop.
    std::string error;
    std::exception_ptr downloadError;
    bool bVersionDataMissing = false;
    {
        BulkChange bulk(m_tree);
        // The old items move aside until the user's folder and the read marks are taken over.
        const DeleteItemsOnExit deletePrevious(m_previousTree);
        m_previousTree.DeleteAllItems();
        m_tree.SwapItems(m_previousTree);
        try {
            TakePageText(page, "Default", m_strDefault);
            error = BuildRootFolders(page);
            if (error.empty())
                bVersionDataMissing = !AddVersionNotice(page);
        } catch (...) {
            downloadError = std::current_exception();
        }
        PutUserFolderBack(userFolder);
        const bool bComplete = error.empty() && !downloadError;
        // While the keyword steps change the new tree, another thread gathers the read items
        // of the old one, which nothing else touches meanwhile.
        std::future<ReadItemIndex> oldRead =
            std::async(std::launch::async | std::launch::deferred,
                       [this] { return FindReadItems(m_previousTree, m_pendingReadMarks); });
        // A stopped build still hides what the user excluded and keeps what was read; its
        // alerts wait for a complete one.
        if (bComplete)
            RemoveExcludedAndMarkAlertItems();
        else
            RemoveExcludedItems();
        ReadItemIndex read = oldRead.get();
        RestoreReadState(read);
        // The read marks of items a stopped build did not bring wait for the next rebuild.
        if (bComplete)
            m_pendingReadMarks.clear();
        else
            m_pendingReadMarks = read.UnmatchedReadItems();
    }
    // The old tree, the item lists and their nodes are gone: what they held goes back to the
    // system instead of staying with the program until the next refresh.
    GiveFreeMemoryBack();
    if (downloadError)
        std::rethrow_exception(downloadError);
    if (!error.empty()) {
        ShowMessageBox(error, "Error", MessageIcon::Error);
        return false;
    }
    if (bVersionDataMissing)
        ShowMessageBox(kVersionDataMessage, ApplicationName(), MessageIcon::None);
    if (CheckAlerts() && bSound)
        PlayAlertSound();
    return true;
}

std::string CMonitorCore::BuildRootFolders(const CTagNode& page) {
    for (const auto& child : page.m_children) {
        if (!text::EqualsNoCase(child->m_strName, "RootFolder"))
            continue;
        std::string error = BuildRootFolder(*child);
        if (!error.empty())
            return error;
    }
    return {};
}

std::string CMonitorCore::BuildRootFolder(const CTagNode& folder) {
    std::string name;
    if (!folder.GetChildText("Name", name))
        return FormatError("(No Name)");
    // The folder stays in the tree even when a later check of it fails.
    const HTREEITEM item = m_tree.InsertItem(name, StatusUnread, StatusUnread, TVI_ROOT);
    std::string subLevels;
    if (!folder.GetChildText("SubLevels", subLevels))
        return FormatError("(Missing sublevel for " + name + ")");
    switch (text::Atoi(subLevels)) {
        case 0: {
            std::string url;
            if (!folder.GetChildText("URL", url))
                return FormatError("(SubLevels 0: URL)");
            m_tree.SetItemData(item, DecodeAddress(std::move(url)));
            return {};
        }
        case 1:
            return BuildItemListFolder(m_tree, folder, item, name);
        case 2:
            return BuildGroupedFolder(m_tree, folder, item, name, m_strAlertFolder);
        default:
            return FormatError("(bad sublevel)");
    }
}

void CMonitorCore::PutUserFolderBack(HTREEITEM oldFolder) {
    HTREEITEM folder = nullptr;
    if (oldFolder) {
        // Item by item, so that names, data and statuses stay exactly as they were.
        for (HTREEITEM item = oldFolder; item; item = m_previousTree.GetNextSiblingItem(item)) {
            const HTREEITEM copy = m_tree.CopySubtree(TVI_ROOT, item);
            if (!folder)
                folder = copy;
        }
    } else {
        folder = m_tree.InsertItem(kSavedFolder, StatusRead, StatusRead, TVI_ROOT);
        m_tree.SetItemData(folder, m_strSavedDefault);
    }
    m_tree.SetDropFolder(folder, true);
}

HTREEITEM CMonitorCore::FindUserFolder() const {
    const HTREEITEM dropFolder = m_tree.GetDropFolder();
    if (dropFolder && !m_tree.GetParentItem(dropFolder))
        return dropFolder;
    HTREEITEM found = nullptr;
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item))
        if (text::EqualsNoCase(m_tree.GetItemText(item), kSavedFolder))
            found = item;
    return found;
}
