#pragma once

#include <ostream>
#include <string>

#include "monitor/MonitorCore.h"

// The headless check: the main window's controller with its screen hooks turned into text.
// Message boxes go to the error stream as "caption: text", the panes and the tray do nothing,
// the alert sound plays through the platform's sound layer. Run performs one refresh the way
// the Update button does, keeps the tree file and the settings a refresh changes, and prints
// the tree.
class CCheckMonitor : public CMonitorCore, private TreeMessageSink {
public:
    // What Run returns, the exit status of the check: another program in the directory comes
    // first, then a failed refresh, then settings that could not be saved, then the alert.
    enum Outcome {
        NoAlert = 0,
        AlertPending = 1,
        RefreshFailed = 2,
        SettingsNotSaved = 3,
        InstanceRunning = 4
    };

    CCheckMonitor(std::ostream& out, std::ostream& err);
    ~CCheckMonitor() override;

    // In the current directory: loads "Sentinex.dat", the settings and the keyword lists,
    // refreshes from m_strContentsUrl, saves "Sentinex.dat" and the settings that the refresh
    // changed, and prints the tree. The store's problems go to the error stream as messages.
    // While Sentinex (or another check) runs in the directory, says so on the error stream and
    // returns InstanceRunning without touching anything.
    Outcome Run();

    // One line per item in pre-order, indented by two spaces per level: "name [status]".
    void PrintTree(std::ostream& out) const;

    // Hooks of the controller.
    void ShowMessageBox(const std::string& text, const std::string& caption,
                        MessageIcon icon) override;
    void ShowConnection(bool bOnline) override { m_bOnline = bOnline; }
    // A page that could not be downloaded: "Sentinex: why", like a failed download of a list.
    void ShowOfflineReason(const std::string& reason) override;
    void NavigateContent(const std::string&) override {}
    void NavigateBanner(const std::string&) override {}
    void ShowContentPage(const std::string&, const std::string&) override {}
    void SetTrayIcon(bool) override {}
    bool IsWindowShown() const override { return true; }

protected:
    bool IsWindowIconic() const override { return false; }
    Rect GetWindowRectangle() const override { return {}; }

private:
    void ShowTreeMessage(const std::string& text, const std::string& caption,
                         MessageIcon icon) override;
    void LoadKeywords();
    // False when the settings could not be saved.
    bool SaveRefreshedSettings() const;

    std::ostream& m_out;
    std::ostream& m_err;
    bool m_bOnline = false;
    bool m_bStopped = false;  // an error box appeared: the refresh did not complete
};
