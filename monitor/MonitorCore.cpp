/*
 * Runs the core's entry points and keeps the window's state between them. The constructor hooks
 * tree deletions and selections and the settings store's problem reports; the destructor unhooks
 * them. Each entry point passes its work to RunRefresh, whose RefreshScope sets m_bRefreshing, so
 * a timer tick or command arriving inside a running refresh does nothing. A refresh is
 * UpdateContents (redirector, contents page, page texts) followed by RefreshTree. The timer drives
 * the schedule, the tree saves and the tray flashing, all of which share m_bAlertPending with the
 * alert steps.
 */
#include "monitor/MonitorCore.h"

#include <exception>
#include <filesystem>

#include "app/CommandLine.h"
#include "app/InstallLayout.h"
#include "app/PersistentCheckList.h"
#include "platform/ApplicationName.h"
#include "platform/InternetSession.h"
#include "platform/RegistryStore.h"
#include "platform/Sound.h"
#include "platform/Text.h"
#include "tree/TreeEditRules.h"

namespace {

constexpr char kTreeFile[] = "Sentinex.dat";
// Sections of the settings store that GetCheckedItems reads the checked alert and exclusion
// keywords from.
constexpr char kAlertListSection[] = "AlertList";
constexpr char kExcludeListSection[] = "ExcludeList";

// ContainsKeyword looks for each keyword in a lower-cased name, so a keyword with a capital letter
// left in it could never match.
void LowerCaseAll(std::vector<std::string>& keywords) {
    for (std::string& keyword : keywords)
        keyword = text::ToLower(keyword);
}

// The current directory with a "/" at its end.
std::string CurrentDirectoryWithSeparator() {
    // With the error_code overload a failure yields an empty path instead of throwing, so the
    // result is then just "/".
    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    // Examples: "/home/u" becomes "/home/u/", and "/" stays "/".
    if (directory.empty() || directory.back() != '/')
        directory += '/';
    return directory;
}

}  // namespace

// Marks a refresh as running for as long as it lives: the downloads report to its watch, the
// user's edits of the tree wait, and the window knows.
class CMonitorCore::RefreshScope {
public:
    // Runs before the refresh body; the destructor undoes each step in reverse order, on a throw
    // as well, so m_bRefreshing never stays set.
    explicit RefreshScope(CMonitorCore& core) : m_core(core) {
        m_core.m_bRefreshing = true;
        m_core.m_transfers.Reset();
        InternetSession::SetWatch(&m_core.m_transfers);
        m_core.m_tree.LockUserEdits(true);
        m_core.OnRefreshRunning(true);
    }
    ~RefreshScope() {
        m_core.OnRefreshRunning(false);
        m_core.m_tree.LockUserEdits(false);
        InternetSession::SetWatch(nullptr);
        m_core.m_bRefreshing = false;
    }
    RefreshScope(const RefreshScope&) = delete;
    RefreshScope& operator=(const RefreshScope&) = delete;

private:
    CMonitorCore& m_core;
};

// Hears the tree: a deleted item takes every handle to it along, and a new selection is shown.
class CMonitorCore::TreeEvents : public ItemTreeListener {
public:
    explicit TreeEvents(CMonitorCore& core) : m_core(core) {}
    void OnItemDeleted(HTREEITEM item) override { m_core.OnDeleteItemTree(item); }
    void OnSelectionChanged(HTREEITEM /*item*/) override { m_core.OnSelChangedTree(); }

private:
    CMonitorCore& m_core;
};

// The message file is fixed to the current directory at construction; a later change of directory
// does not move it.
CMonitorCore::CMonitorCore()
    : m_strMessageFile(MessageFilePath(CurrentDirectoryWithSeparator())),
      m_clock([] { return std::time(nullptr); }),
      m_pTreeEvents(std::make_unique<TreeEvents>(*this)) {
    m_tree.SetFileName(kTreeFile);
    // Lets a deleted item clear m_hShownItem and m_hVersionItem before either handle can be used
    // again.
    m_tree.AddListener(m_pTreeEvents.get());
    registry::SetProblemHandler(
        [this](const std::string& problem) { ShowSettingsProblem(problem); });
}

CMonitorCore::~CMonitorCore() {
    // Cleared first so that a settings call made during destruction cannot reach this object's
    // hooks.
    registry::SetProblemHandler(nullptr);
    m_tree.RemoveListener(m_pTreeEvents.get());
}

void CMonitorCore::PlaySound() {
    PlayAlertWave();
}

void CMonitorCore::RunAside(const std::function<void()>& work) {
    // The default runs the work inline, so RunStepAside's cancel check only runs after the step
    // has ended.
    work();
}

void CMonitorCore::ShowSettingsProblem(const std::string& problem) {
    ShowMessageBox(problem, ApplicationName(), MessageIcon::Warning);
}

void CMonitorCore::NotifyAlert(const AlertNotice& /*notice*/) {}

// --- Entry points ---------------------------------------------------------------------------

template <typename Refresh>
void CMonitorCore::RunRefresh(Refresh refresh) {
    if (m_bRefreshing)
        return;
    // A refresh changes the tree, so a tree-file write still running aside must end first.
    WaitForTreeWrite();
    // Taken before the refresh so that only an episode this refresh began leads to a desktop
    // notice.
    const bool bEpisodeBefore = m_bAlertPending;
    {
        const RefreshScope running(*this);
        try {
            refresh();
        } catch (const DownloadCancelled&) {
            // Cancelled: as a failed download, but nobody needs to be told.
        } catch (const std::exception& error) {
            // Shown while the failed refresh still counts as running: the box opens a nested
            // event loop in which the timer keeps ticking.
            ShowDownloadError(error.what());
        }
    }
    // The flashing choice stands for every sign of an alert outside the window.
    if (!bEpisodeBefore && m_bAlertPending && m_bAlertFlash) {
        const AlertNotice notice = DescribeAlerts();
        // DescribeAlerts counts only alert items without children, so alerts that are all folders
        // give nAlerts 0 and no notice.
        if (notice.nAlerts > 0)
            NotifyAlert(notice);
    }
}

void CMonitorCore::RunStepAside(const std::function<void()>& work) {
    RunAside(work);
    // Checked once the step has ended: the step in flight finishes and the refresh stops at this
    // boundary.
    if (m_transfers.IsCancelled())
        throw DownloadCancelled("The update was cancelled");
}

void CMonitorCore::CancelRefresh() {
    if (m_bRefreshing)
        m_transfers.Cancel();
}

void CMonitorCore::ShowDownloadError(const char* what) {
    // A null or empty text falls back to the generic message.
    const std::string text = what && *what ? what : "Internal application error.";
    ShowMessageBox(text, ApplicationName(), MessageIcon::Error);
}

bool CMonitorCore::StartUpContents() {
    bool bFetched = false;
    RunRefresh([&] {
        bFetched = UpdateContents();
        if (!bFetched) {
            m_strDefault =
                InstallLayout::Running().WelcomePage(CurrentDirectoryWithSeparator()).string();
            NavigateContent(m_strDefault);
            return;
        }
        m_alertKeywords = GetCheckedItems(kAlertListSection);
        LowerCaseAll(m_alertKeywords);
        m_excludeKeywords = GetCheckedItems(kExcludeListSection);
        LowerCaseAll(m_excludeKeywords);
        if (m_bRefreshOnStartUp)
            ReadPageTexts();
        NavigateBanner(m_strBanner);
        // A tree with items and no start-up refresh is kept as it is, with its user folder as the
        // drop folder. Otherwise the tree is rebuilt without sound.
        if (m_tree.GetChildCount(TVI_ROOT) > 0 && !m_bRefreshOnStartUp)
            m_tree.SetDropFolder(FindUserFolder(), true);
        else
            RefreshTree(false);
    });
    if (!bFetched)
        return false;
    m_tree.SetContextMenu(IDR_ITEM_POPUP, PrepareItemMenu);
    // Shown after RunRefresh has ended, so the start page appears after the rebuild and after the
    // context menu is installed.
    if (!m_strDefault.empty())
        NavigateContent(m_strDefault);
    return true;
}

void CMonitorCore::OnUpdate() {
    RunRefresh([this] {
        if (UpdateContents())
            RefreshTree(true);
    });
}

void CMonitorCore::OnTimer(int nIdEvent) {
    if (nIdEvent != m_nWindowTimerId)
        return;
    // A negative interval from a hand-edited store would refresh at every tick; it counts as
    // no automatic refresh, like 0.
    if (m_nRefreshMinutes > 0 && !m_bRefreshing && CanStartScheduledRefresh()) {
        const std::time_t now = m_clock();
        // The first eligible tick only starts the schedule. With 15 minutes and a first tick at
        // 1000, the refresh comes at the first tick where now is at least 1900.
        if (m_tLastRefresh == 0) {
            m_tLastRefresh = now;
        } else if (now - m_tLastRefresh >= static_cast<std::time_t>(m_nRefreshMinutes) * 60) {
            OnUpdate();
            // Stamped with the time taken before the refresh, so the interval counts from the
            // refresh's start.
            m_tLastRefresh = now;
        }
    }
    SaveTreeWhenDue();
    if (!IsWindowShown())
        FlashTrayIcon();
}

void CMonitorCore::FlashTrayIcon() {
    // Recomputed at each hidden tick, so reading the last alert stops the flashing.
    m_bAlertPending = m_tree.FindItemWithStatus(StatusAlert, TVI_ROOT) != nullptr;
    if (!m_bAlertPending || !m_bAlertFlash)
        return;
    // Toggled at every 500 ms tick, which makes the flash.
    m_bTrayAlertIcon = !m_bTrayAlertIcon;
    SetTrayIcon(m_bTrayAlertIcon);
}

CMonitorCore::AlertNotice CMonitorCore::DescribeAlerts() const {
    AlertNotice notice;
    m_tree.ForEachItemWithPath(m_tree.GetRootItem(), [&](HTREEITEM item, std::string_view path) {
        // A folder is an alert because of the items in it: those are what the user wants.
        if (m_tree.GetItemImage(item) != StatusAlert || m_tree.ItemHasChildren(item))
            return;
        if (notice.nAlerts++ == 0) {
            notice.name = m_tree.GetItemText(item);
            notice.key = std::string(path) + '\t' + m_tree.GetItemDataText(item);
        }
    });
    return notice;
}

HTREEITEM CMonitorCore::FindAlertItem(const std::string& key) const {
    // An empty key yields null without searching.
    return key.empty() ? nullptr : m_tree.FindItemByKey(key, TVI_ROOT);
}

void CMonitorCore::ApplySettings(const SettingsChoice& choice) {
    m_bRefreshOnStartUp = choice.bRefreshOnStartUp;
    m_bAlertSound = choice.bAlertSound;
    m_nRefreshMinutes = choice.nRefreshMinutes;
    m_bAlertFlash = choice.bAlertFlash;
    WaitForTreeWrite();
    LowerCaseAll(m_alertKeywords);
    LowerCaseAll(m_excludeKeywords);
    // Clearing before marking removes the marks of keywords the dialog dropped; only a rebuild
    // brings back excluded items.
    ClearAlertMarks();
    MarkAlertItems();
    if (!choice.bExclusionsChanged)
        return;
    RunRefresh([this] {
        if (m_docContents.m_strText.empty())
            UpdateContents();
        RefreshTree(false);
    });
}

void CMonitorCore::OnTest() {
    // Shows the current value, then flips it, so the first press shows Offline.
    ShowConnection(m_bTestToggle);
    m_bTestToggle = !m_bTestToggle;
}

void CMonitorCore::DisableAlarms() {
    m_bAlertFlash = 0;
    m_bAlertSound = 0;
    // Ends an episode that has not sounded yet, so PlayAlertSound stays silent.
    m_bSoundDue = false;
}

// --- Refresh start --------------------------------------------------------------------------

bool CMonitorCore::UpdateContents() {
    // Decided once per process: with no start-up refresh and a saved tree of more than four items,
    // the first call skips the download and reports success.
    if (!m_bFirstFetchDone && !m_bRefreshOnStartUp) {
        m_bFirstFetchDone = true;
        if (static_cast<unsigned>(m_tree.GetCount()) > 4u)
            return true;
    }
    // ReadPageTexts runs only when FetchContents succeeded.
    return FetchContents() && ReadPageTexts();
}

bool CMonitorCore::ReadPageTexts() {
    const CTagNode* root = m_docContents.GetRoot();
    if (root->m_children.empty())
        return false;
    // The contents page's first element holds the page texts.
    const CTagNode& page = *root->m_children.front();
    TakePageText(page, "Default", m_strDefault);
    TakePageText(page, "Banner", m_strBanner);
    TakePageText(page, "SavedDefault", m_strSavedDefault);
    return true;
}

void CMonitorCore::TakePageText(const CTagNode& page, const char* name, std::string& member) {
    std::string text;
    page.GetChildText(name, text);
    TakeServerText(member, std::move(text));
}

std::vector<std::string> CMonitorCore::OwnPages() const {
    const std::string directory = CurrentDirectoryWithSeparator();
    const std::string helpPage = ApplicationName() + ".html";
    const InstallLayout& layout = InstallLayout::Running();
    // The message file first, then the welcome and help pages in the current directory, then the
    // installed ones.
    return {m_strMessageFile, directory + "SnxWelcome.html", directory + helpPage,
            layout.WelcomePage(directory).string(), layout.HelpPage(ApplicationName()).string()};
}
