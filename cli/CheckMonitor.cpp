#include "cli/CheckMonitor.h"

#include "app/PersistentCheckList.h"
#include "platform/ApplicationName.h"
#include "platform/InstanceLock.h"
#include "platform/Profile.h"
#include "platform/RegistryStore.h"
#include "platform/Text.h"

namespace {

const char* StatusName(int image) {
    switch (image) {
        case StatusRead:
            return "read";
        case StatusUnread:
            return "unread";
        case StatusAlert:
            return "alert";
        default:
            return "unknown";
    }
}

std::vector<std::string> LowerCasedKeywords(const char* section) {
    std::vector<std::string> keywords = GetCheckedItems(section);
    for (std::string& keyword : keywords)
        keyword = text::ToLower(keyword);
    return keywords;
}

}  // namespace

CCheckMonitor::CCheckMonitor(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {
    m_tree.SetMessageSink(this);
}

CCheckMonitor::~CCheckMonitor() {
    m_tree.SetMessageSink(nullptr);
}

CCheckMonitor::Outcome CCheckMonitor::Run() {
    const InstanceLock lock(".", "sentinex-check");
    if (lock.GetState() == InstanceLock::State::HeldElsewhere) {
        m_err << "sentinex-check: " << lock.Holder() << " is running in " << lock.Directory()
              << "; nothing was checked or changed.\n";
        return InstanceRunning;
    }
    m_tree.OnAttach();
    PersistSettings(false);
    LoadKeywords();

    // The program is running already when the Update button is pressed: the decision about
    // skipping the first download at start-up has been taken.
    m_bFirstFetchDone = true;
    OnUpdate();

    m_tree.OnDestroy();
    const bool bSettingsSaved = SaveRefreshedSettings();
    PrintTree(m_out);

    if (!m_bOnline || m_bStopped)
        return RefreshFailed;
    if (!bSettingsSaved)
        return SettingsNotSaved;
    return m_bAlertPending ? AlertPending : NoAlert;
}

void CCheckMonitor::LoadKeywords() {
    m_alertKeywords = LowerCasedKeywords("AlertList");
    m_excludeKeywords = LowerCasedKeywords("ExcludeList");
}

// A refresh takes "Default", "Banner" and "SavedDefault" from the contents page, and the
// rebuild names the alert folder; the window's own settings are left alone.
bool CCheckMonitor::SaveRefreshedSettings() const {
    registry::HiveBatch batch;  // one replacement of the store
    WriteServerTexts();
    return batch.Commit();
}

void CCheckMonitor::PrintTree(std::ostream& out) const {
    std::string line;  // one write per line: a tree of thousands of items prints at once
    m_tree.ForEachItemWithPath(m_tree.GetRootItem(), [&](HTREEITEM item, std::string_view) {
        int depth = 0;
        for (HTREEITEM parent = m_tree.GetParentItem(item); parent;
             parent = m_tree.GetParentItem(parent))
            ++depth;
        line.assign(2 * static_cast<size_t>(depth), ' ');
        line.append(m_tree.GetItemText(item)).append(" [");
        line.append(StatusName(m_tree.GetItemImage(item))).append("]\n");
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    });
}

void CCheckMonitor::ShowMessageBox(const std::string& text, const std::string& caption,
                                   MessageIcon icon) {
    // The stop icon marks the errors that end a rebuild: a format error or a failed download.
    if (icon == MessageIcon::Error)
        m_bStopped = true;
    m_err << caption << ": " << text << '\n';
}

void CCheckMonitor::ShowOfflineReason(const std::string& reason) {
    m_err << ApplicationName() << ": " << reason << '\n';
}

// The tree's own messages (a tree file that cannot be saved) do not decide the outcome.
void CCheckMonitor::ShowTreeMessage(const std::string& text, const std::string& caption,
                                    MessageIcon) {
    m_err << caption << ": " << text << '\n';
}
