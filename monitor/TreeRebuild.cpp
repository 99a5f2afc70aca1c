// The rebuild of the item tree from the contents page. The new tree is built apart, on the
// work aside, while the tree shown stays as it is; the user's "Saved" folder and the read marks
// are taken from the tree shown on the caller's thread, and the finished tree is swapped in
// with the user's place carried over. Messages follow, as the steps met them.

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "monitor/AlertSteps.h"
#include "monitor/MonitorCore.h"
#include "monitor/TreePlace.h"
#include "monitor/TreeRebuildJob.h"
#include "platform/ApplicationName.h"
#include "platform/FreeMemory.h"
#include "platform/InternetSession.h"
#include "platform/Text.h"

namespace {

constexpr char kVersionDataMessage[] =
    "Product version data on server not formatted correctly.  Please visit contact technical "
    "support";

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

// Holds back the tree's listeners from following a change item by item.
class BulkChange {
public:
    explicit BulkChange(CItemTree& tree) : m_tree(tree) { m_tree.BeginBulkChange(); }
    ~BulkChange() { m_tree.EndBulkChange(); }
    BulkChange(const BulkChange&) = delete;
    BulkChange& operator=(const BulkChange&) = delete;

private:
    CItemTree& m_tree;
};

// Sets a flag for as long as it lives.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
};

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
    TakePageText(page, "Default", m_strDefault);

    // Whatever way the rebuild ends, the tree built apart does not stay.
    const DeleteItemsOnExit discard(m_nextTree);
    TreeRebuildJob job(m_nextTree, page,
                       {m_excludeKeywords, m_alertKeywords, m_strAlertFolder, m_expansionLimits});
    RunStepAside([&job] { job.BuildServerFolders(); });

    // The user's folder goes back on every way out, also when a format error or a failed
    // download stopped the build; the read marks are taken as the tree shown has them now,
    // and those made later are noted for the new tree.
    const HTREEITEM userFolder = PutUserFolderBack(FindUserFolder());
    ReadItemIndex read = alertsteps::FindReadItems(m_tree, m_pendingReadMarks);
    std::vector<ItemKey> pending;
    {
        const FlagScope noting(m_bNotingReadMarks);
        m_readMarksDuringRebuild.clear();
        RunStepAside([&job, &read] { job.ApplyKeywordsAndReadMarks(read); });
        // The read marks of items a stopped build did not bring wait for the next rebuild.
        if (!job.IsComplete())
            pending = read.UnmatchedReadItems();
        m_strAlertFolder = job.AlertFolder();
        SwapInNewTree(userFolder, job.VersionItem());
    }
    m_pendingReadMarks = std::move(pending);
    // The old items go off the caller's thread; the refresh is past being cancelled. In a
    // program that stays resident, what they, the item lists and their nodes held goes back
    // to the system instead of staying with the program until the next refresh.
    RunAside([this] {
        m_nextTree.DeleteAllItems();
        if (m_bGiveMemoryBack)
            GiveFreeMemoryBack();
    });

    if (const std::exception_ptr downloadError = job.DownloadError())
        std::rethrow_exception(downloadError);
    if (!job.FormatError().empty()) {
        ShowMessageBox(job.FormatError(), "Error", MessageIcon::Error);
        return false;
    }
    if (job.IsVersionDataMissing())
        ShowMessageBox(kVersionDataMessage, ApplicationName(), MessageIcon::None);
    if (CheckAlerts() && bSound)
        PlayAlertSound();
    return true;
}

void CMonitorCore::SwapInNewTree(HTREEITEM userFolder, HTREEITEM versionItem) {
    TreePlace place = TreePlace::Of(m_tree);
    for (ItemKey& mark : m_readMarksDuringRebuild)
        place.AddReadMark(std::move(mark));
    m_readMarksDuringRebuild.clear();
    // One bulk change: the view resets once, and shows the open folders and the selection
    // that the new tree has at its end.
    const BulkChange bulk(m_tree);
    m_tree.SwapItems(m_nextTree);
    m_tree.SetDropFolder(userFolder, true);
    m_hVersionItem = versionItem;
    const HTREEITEM selected = place.RestoreIn(m_tree);
    const FlagScope restoring(m_bRestoringPlace);
    m_tree.SelectItem(selected);
}

HTREEITEM CMonitorCore::PutUserFolderBack(HTREEITEM oldFolder) {
    HTREEITEM folder = nullptr;
    if (oldFolder) {
        // Item by item, so that names, data and statuses stay exactly as they were.
        for (HTREEITEM item = oldFolder; item; item = m_tree.GetNextSiblingItem(item)) {
            const HTREEITEM copy = m_nextTree.CopySubtree(TVI_ROOT, item);
            if (!folder)
                folder = copy;
        }
    } else {
        folder = m_nextTree.InsertItem(kSavedFolder, StatusRead, StatusRead, TVI_ROOT);
        m_nextTree.SetItemData(folder, m_strSavedDefault);
    }
    m_nextTree.SetDropFolder(folder, true);
    return folder;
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
