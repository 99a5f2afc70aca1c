// Saving the tree file between exits, so that a crash, a power cut or a killed session loses
// at most the last few seconds of the user's read marks, copies and deletions.

#include <algorithm>
#include <utility>

#include "monitor/MonitorCore.h"
#include "platform/ApplicationName.h"

void CMonitorCore::SaveTreeWhenDue() {
    // A rebuild in progress (its message box open) is saved once it has ended.
    if (m_bRefreshing)
        return;
    if (!m_tree.IsModified()) {
        m_bSavePending = false;
        return;
    }
    const std::time_t now = m_clock();
    const std::uint64_t revision = m_tree.GetRevision();
    if (!m_bSavePending || revision != m_nSeenRevision) {
        if (!m_bSavePending)
            m_tSaveLatest = now + kSaveLatestSeconds;
        m_bSavePending = true;
        m_nSeenRevision = revision;
        m_tSaveDue = std::min<std::time_t>(now + kSaveQuietSeconds, m_tSaveLatest);
    }
    // A clock set back by more than any delay here does not hold the save back.
    if (now < m_tSaveDue && m_tSaveDue - now <= kSaveRetrySeconds)
        return;
    std::string error;
    if (m_tree.SaveFile(error)) {
        m_bSavePending = false;
        m_bSaveFailureShown = false;
        return;
    }
    // Set before the message box, whose event loop keeps the timer ticking.
    m_tSaveDue = m_tSaveLatest = now + kSaveRetrySeconds;
    if (!std::exchange(m_bSaveFailureShown, true))
        ShowMessageBox(error, ApplicationName(), MessageIcon::Warning);
}
