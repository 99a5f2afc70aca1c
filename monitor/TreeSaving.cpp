// Saving the tree file between exits, so that a crash, a power cut or a killed session loses
// at most the last few seconds of the user's read marks, copies and deletions. The file of a
// large tree takes tens of milliseconds to write; it is written aside, so the window keeps
// answering meanwhile.

#include <algorithm>
#include <exception>
#include <future>
#include <utility>

#include "monitor/MonitorCore.h"
#include "platform/ApplicationName.h"
#include "tree/TreeFile.h"

// One write of the tree file, shared by the save that started it and whatever ends it first.
struct CMonitorCore::TreeWrite {
    std::uint64_t revision = 0;  // the tree's revision the file gets
    bool bWritten = false;
    std::string error;
    std::future<void> done;  // ready once the work aside has set the two above
};

void CMonitorCore::SaveTreeWhenDue() {
    // A rebuild in progress (its message box open) is saved once it has ended, as is a change
    // made while the last save still runs.
    if (m_bRefreshing || m_bSaving)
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
    if (WriteTreeFileAside(error)) {
        m_bSavePending = false;
        m_bSaveFailureShown = false;
        return;
    }
    // Set before the message box, whose event loop keeps the timer ticking.
    m_tSaveDue = m_tSaveLatest = now + kSaveRetrySeconds;
    if (!std::exchange(m_bSaveFailureShown, true))
        ShowMessageBox(error, ApplicationName(), MessageIcon::Warning);
}

bool CMonitorCore::WriteTreeFileAside(std::string& error) {
    m_bSaving = true;
    const auto write = std::make_shared<TreeWrite>();
    write->revision = m_tree.GetRevision();
    std::promise<void> done;
    write->done = done.get_future();
    m_pTreeWrite = write;
    m_tree.LockUserEdits(true);
    try {
        // The work reads the tree and fills in `write`, nothing else; whatever waits for it
        // learns of its end through `done`, however it ends.
        RunAside([this, &write, &done] {
            try {
                write->bWritten = m_tree.WriteFile(write->error);
            } catch (const std::exception& failure) {
                write->error = treefile::AbsoluteName(m_tree.GetFileName()) + ": " + failure.what();
            }
            done.set_value();
        });
    } catch (...) {
        EndTreeWrite();
        m_bSaving = false;
        throw;
    }
    EndTreeWrite();
    m_bSaving = false;
    error = write->error;
    return write->bWritten;
}

void CMonitorCore::WaitForTreeWrite() {
    if (!m_pTreeWrite)
        return;
    m_pTreeWrite->done.wait();
    EndTreeWrite();
}

void CMonitorCore::EndTreeWrite() {
    const std::shared_ptr<TreeWrite> write = std::exchange(m_pTreeWrite, nullptr);
    if (!write)
        return;
    m_tree.LockUserEdits(false);
    if (write->bWritten)
        m_tree.MarkSaved(write->revision);
}
