// Showing the selected item's page in the content pane: an address directly, any other text
// through the message page "Message.html". A finished download marks the shown item read.

#include <cstring>
#include <optional>
#include <string>

#include "monitor/MonitorCore.h"
#include "platform/AtomicFile.h"

namespace {

constexpr char kNoDataText[] = "Internal Error: No data available";

// Only "http:" and "https:" at the very start, letter case counting, make an address.
bool IsAddress(const std::string& data) {
    return data.compare(0, 5, "http:") == 0 || data.compare(0, 6, "https:") == 0;
}

// The message page around text, every line feed as carriage return and line feed.
std::string MessagePage(const std::string& text) {
    const std::string page = "<HTML><BODY><BR>" + text + "<BODY><HTML>\n";
    std::string bytes;
    bytes.reserve(page.size() + page.size() / 32);
    for (char c : page) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

}  // namespace

void CMonitorCore::OnSelChangedTree() {
    m_hShownItem = m_tree.GetSelectedItem();
    // A rebuild that selects the item again leaves the pane showing what it shows.
    if (!m_hShownItem || m_bRestoringPlace)
        return;
    // A copy: showing the page may run an event loop in which the item goes away.
    const std::optional<TreeItemData> data = m_tree.GetItemData(m_hShownItem);
    const std::string text = data ? std::string(*data) : kNoDataText;
    if (text.empty())
        return;  // the pane keeps what it shows
    if (IsAddress(text)) {
        NavigateContent(text);
        return;
    }
    const std::string page = MessagePage(text);
    const int error = atomicfile::Replace(m_strMessageFile, page);
    if (error == 0) {
        NavigateContent(m_strMessageFile);
        return;
    }
    // The page is shown all the same, from memory; the user learns once why the file stays as
    // it is (a working directory without write access, a full disk).
    ShowContentPage(page, m_strMessageFile);
    if (!m_bMessageFileReported) {
        m_bMessageFileReported = true;
        ShowMessageBox("Unable to create temporary message file\n" + m_strMessageFile + ": " +
                           std::strerror(error) +
                           "\nPages are shown from memory until the program ends.",
                       "Error", MessageIcon::Warning);
    }
}

void CMonitorCore::OnDeleteItemTree(HTREEITEM hItem) {
    if (m_hShownItem == hItem)
        m_hShownItem = nullptr;
    if (m_hVersionItem == hItem)
        m_hVersionItem = nullptr;
}

void CMonitorCore::OnDownloadComplete() {
    // A folder never becomes read by being shown.
    if (m_hShownItem && !m_tree.ItemHasChildren(m_hShownItem)) {
        WaitForTreeWrite();
        // The running rebuild has taken the read marks already: it hears of this one later.
        if (m_bNotingReadMarks && m_tree.GetItemImage(m_hShownItem) != StatusRead)
            m_readMarksDuringRebuild.push_back(
                {m_tree.GetItemPath(m_hShownItem), m_tree.GetItemDataText(m_hShownItem)});
        m_tree.SetItemStatus(m_hShownItem, StatusRead, StatusRead, false, 0);
    }
    if (!CheckAlerts())
        m_bAlertPending = false;  // the last alert was read: the episode ends
}
