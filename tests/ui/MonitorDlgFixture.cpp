/*
 * Backs the main-window UI tests. Each test gets a temporary home and a loopback server serving a
 * contents page and the pages it names, builds the window with MakeDlg, and reads results through
 * helpers that find named children, count server requests, list top-level tree items and write a
 * tree file beforehand. WhenShown polls every 20 ms until the window is exposed before running its
 * script.
 */
#include "MonitorDlgFixture.h"

#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include "tree/TreeFile.h"

int TestMonitorDlg::ConfirmExit() {
    ++m_confirmations;
    // With no scripted answers left, each further confirmation is still counted but rejected.
    if (m_exitAnswers.empty())
        return QDialog::Rejected;
    const int answer = m_exitAnswers.front();
    m_exitAnswers.pop_front();
    return answer;
}

void MonitorDlgTest::SetUp() {
    ProfileHomeTest::SetUp();
    // data.html names contents.xml, whose default, banner and folder addresses all point back to
    // this server.
    m_server.Add("/data.html", {"<p>ContentsPage=" + m_server.Url("/contents.xml") + "</p>"});
    m_server.Add("/contents.xml",
                 {ContentsPage("<Default>" + m_server.Url("/default.html") + "</Default>\n" +
                               "<Banner>" + m_server.Url("/banner.html") + "</Banner>\n" +
                               AddressFolder("News", m_server.Url("/news.html")) +
                               AddressFolder("Tips", m_server.Url("/tips.html")))});
    for (const char* page : {"/default.html", "/banner.html", "/news.html", "/tips.html"})
        m_server.Add(page, {"<html><body>page</body></html>"});
}

void MonitorDlgTest::TearDown() {
    // The window is destroyed before the base class's teardown runs.
    m_dlg.reset();
    ProfileHomeTest::TearDown();
}

TestMonitorDlg& MonitorDlgTest::MakeDlg(const std::string& contentsUrl) {
    m_dlg = std::make_unique<TestMonitorDlg>();
    m_dlg->m_strContentsUrl = contentsUrl;
    return *m_dlg;
}

void MonitorDlgTest::WhenShown(TestMonitorDlg& dlg, std::function<void()> script) {
    auto* poll = new QTimer(&dlg);
    // The timer is a child of the window, so it goes away with it.
    QObject::connect(poll, &QTimer::timeout, &dlg, [&dlg, poll, script] {
        if (!dlg.isVisible() || !dlg.windowHandle() || !dlg.windowHandle()->isExposed())
            return;
        poll->stop();
        script();
        if (!dlg.IsEnded())
            dlg.done(-1);
    });
    poll->start(20);
}

CWebBrowser2* MonitorDlgTest::Pane(const char* name) const {
    auto* slot = Child<CBrowserSlot>(name);
    if (slot == nullptr)
        return nullptr;
    if (slot->Pane() == nullptr) {
        QSignalSpy ready(slot, &CBrowserSlot::PaneReady);
        // On a 20 s timeout the expectation fails and the null pane is returned.
        EXPECT_TRUE(ready.wait(20000)) << name << " has no pane";
    }
    return slot->Pane();
}

int MonitorDlgTest::RequestsFor(const std::string& path) const {
    int n = 0;
    for (const auto& request : m_server.Requests())
        n += request.path == path;
    return n;
}

void MonitorDlgTest::SaveTree(int items) {
    std::vector<std::string> lines;
    // For items = 3 this writes "Kept 1", "Kept 2", then "Saved"; items = 0 writes no lines.
    for (int i = 1; i < items; ++i)
        lines.push_back(CItemTree::FormatItemLine({"Kept " + std::to_string(i), "", 1, 1}));
    if (items > 0)
        lines.push_back(CItemTree::FormatItemLine({"Saved", "", 0, 0}));
    std::string error;
    ASSERT_TRUE(treefile::SaveLines("Sentinex.dat", lines, error)) << error;
}

std::vector<std::string> MonitorDlgTest::TopLevelNames() const {
    std::vector<std::string> names;
    for (HTREEITEM item = m_dlg->m_tree.GetRootItem(); item;
         item = m_dlg->m_tree.GetNextSiblingItem(item))
        names.emplace_back(m_dlg->m_tree.GetItemText(item));
    return names;
}
