#pragma once

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/LoopbackServer.h"
#include "support/MonitorFixture.h"
#include "support/ProfileHome.h"
#include "ui/BrowserSlot.h"
#include "ui/MonitorDlg.h"
#include "ui/WebBrowser2.h"

// The main window with its message boxes recorded, its exit confirmation answered from a
// script (Rejected when the script has run out) and the desktop's browser answering as told.
class TestMonitorDlg : public CMonitorDlg {
public:
    void ShowMessageBox(const std::string& text, const std::string&, MessageIcon) override {
        m_messages.push_back(text);
    }
    void PlaySound() override { ++m_sounds; }
    bool ReportsMinimisation() const override { return m_bReportsMinimisation; }
    bool CanMinimize() const override { return m_bCanMinimize; }

    std::vector<std::string> m_messages;
    bool m_bReportsMinimisation = true;
    bool m_bCanMinimize = true;
    std::deque<int> m_exitAnswers;
    int m_confirmations = 0;
    int m_sounds = 0;
    bool m_bBrowserStarts = true;
    std::vector<QUrl> m_browserUrls;

protected:
    int ConfirmExit() override;
    bool OpenInBrowser(const QUrl& url) override {
        m_browserUrls.push_back(url);
        return m_bBrowserStarts;
    }
};

// A temporary home and a loopback server with a contents page of two address folders, "News"
// and "Tips", and the pages it names.
class MonitorDlgTest : public ProfileHomeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TestMonitorDlg& MakeDlg(const std::string& contentsUrl);

    template <typename T>
    T* Child(const char* name) const {
        T* child = m_dlg->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QAction* TrayEntry(const char* name) const {
        auto* action = m_dlg->Tray().Menu()->findChild<QAction*>(QLatin1String(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // The browser pane of the named slot, once the window has made it (after its first paint,
    // or when the event loop runs with the window off the screen).
    CWebBrowser2* Pane(const char* name) const;
    QUrl PaneUrl(const char* name) const { return Pane(name)->RequestedUrl(); }
    bool Shows(const char* indicator) const { return !Child<QLabel>(indicator)->isHidden(); }

    // Runs `script` inside DoModal once the window is on the screen (the start-up's splash
    // runs events before that), then ends the window if the script left it running, so that a
    // failing script cannot hang the test.
    static void WhenShown(TestMonitorDlg& dlg, std::function<void()> script);

    int RequestsFor(const std::string& path) const;

    // A saved tree: the folder "Saved" and `items` - 1 folders before it.
    void SaveTree(int items);

    std::vector<std::string> TopLevelNames() const;

    LoopbackServer m_server;
    std::unique_ptr<TestMonitorDlg> m_dlg;
};
