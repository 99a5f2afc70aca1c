#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "monitor/MonitorCore.h"
#include "support/LoopbackServer.h"
#include "support/ProfileHome.h"

// The controller core with its screen hooks turned into records.
class RecordingMonitor : public CMonitorCore {
public:
    struct Message {
        std::string text;
        std::string caption;
        MessageIcon icon;
    };

    RecordingMonitor();

    void ShowMessageBox(const std::string& text, const std::string& caption,
                        MessageIcon icon) override;
    void ShowConnection(bool bOnline) override { m_connection.push_back(bOnline); }
    void ShowOfflineReason(const std::string& reason) override {
        m_offlineReasons.push_back(reason);
    }
    void NavigateContent(const std::string& target) override { m_content.push_back(target); }
    void NavigateBanner(const std::string& target) override { m_banner.push_back(target); }
    void ShowContentPage(const std::string& page, const std::string& fileName) override {
        m_pages.push_back({page, fileName});
    }
    void NotifyAlert(const AlertNotice& notice) override { m_notices.push_back(notice); }
    void SetTrayIcon(bool bAlertIcon) override { m_trayIcons.push_back(bAlertIcon); }
    bool IsWindowShown() const override { return m_bShown; }
    void PlaySound() override { ++m_sounds; }
    // Inline unless the test asks otherwise: then the work runs on a thread of its own, as in
    // the window, while m_whileAside runs here with the number of the step handed aside.
    void RunAside(const std::function<void()>& work) override;
    void OnRefreshRunning(bool bRunning) override { m_refreshRunning.push_back(bRunning); }
    bool CanStartScheduledRefresh() const override { return m_bMayRefresh; }

    // The texts of the messages shown so far.
    std::vector<std::string> MessageTexts() const;

    std::vector<Message> m_messages;
    std::vector<bool> m_connection;
    std::vector<std::string> m_offlineReasons;
    std::vector<std::string> m_content;
    std::vector<std::string> m_banner;
    std::vector<std::pair<std::string, std::string>> m_pages;  // shown from memory, with file
    std::vector<AlertNotice> m_notices;
    std::vector<bool> m_trayIcons;
    int m_sounds = 0;
    bool m_bShown = true;
    std::time_t m_now = 1000000;  // the injected clock
    // Runs while a message box is open, as the window's nested event loop would.
    std::function<void()> m_onMessage;
    bool m_bAsideOnThread = false;
    std::function<void(int step)> m_whileAside;
    int m_asides = 0;  // the steps handed aside so far
    std::vector<bool> m_refreshRunning;
    bool m_bMayRefresh = true;

protected:
    bool IsWindowIconic() const override { return false; }
    Rect GetWindowRectangle() const override { return {}; }
};

// A temporary home with the program's profile, a loopback server and a monitor whose
// redirector page is served there: "/data.html" names "/contents.xml", which each test fills
// with ServeContents.
class MonitorTest : public ProfileHomeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves text as "path" on the loopback server.
    void Serve(const std::string& path, const std::string& text);
    void ServeContents(const std::string& page) { Serve("/contents.xml", page); }
    std::string Url(const std::string& path) const { return m_server.Url(path); }

    // Every item in pre-order as "path=image", the data left out.
    std::vector<std::string> TreeLines() const;
    // The item at this path ("Folder|Item"), or null.
    HTREEITEM Item(const std::string& path) const;

    LoopbackServer m_server;
    std::unique_ptr<RecordingMonitor> m_monitor;
};

// A contents page around the given children of the page element.
std::string ContentsPage(const std::string& children);
// A "RootFolder" element of sub-level 0 with this name and address.
std::string AddressFolder(const std::string& name, const std::string& url);
