// The main window while a refresh runs: it keeps answering during a slow download, shows the
// progress and lets the user cancel or end the program, appears at start-up whatever the server
// does, keeps the user's place across rebuilds, and takes compressed and unchanged documents.

#include <unistd.h>
#include <QAbstractButton>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <csignal>
#include <deque>
#include <filesystem>
#include <future>

#include "UiTest.h"
#include "platform/HttpCache.h"
#include "support/MonitorFixture.h"
#include "support/SilentServer.h"
#include "tree/TreeFile.h"
#include "ui/ExitConfirmDlg.h"
#include "ui/ItemTreeModel.h"
#include "ui/ItemTreeView.h"
#include "ui/MonitorDlg.h"
#include "ui/RefreshProgress.h"

namespace {

const bool kEngineEnvironment = [] {
    if (geteuid() == 0) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    }
    return true;
}();

// The main window with its message boxes recorded and its exit confirmation answered Yes.
class RefreshingDlg : public CMonitorDlg {
public:
    void ShowMessageBox(const std::string& text, const std::string&, MessageIcon) override {
        m_messages.push_back(text);
    }
    void PlaySound() override {}
    // With m_whileAside set, the next work handed aside begins only once m_whileAside has
    // begun, from the event loop that waits for the work.
    void RunAside(const std::function<void()>& work) override {
        if (!m_whileAside) {
            CMonitorDlg::RunAside(work);
            return;
        }
        std::promise<void> begun;
        QMetaObject::invokeMethod(
            this,
            [&begun, action = std::exchange(m_whileAside, nullptr)] {
                begun.set_value();
                action();
            },
            Qt::QueuedConnection);
        CMonitorDlg::RunAside([&] {
            begun.get_future().wait();
            work();
        });
    }

    std::vector<std::string> m_messages;
    std::function<void()> m_whileAside;

protected:
    int ConfirmExit() override { return QDialog::Accepted; }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int m_paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        m_paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A feed of one grouped folder whose record list is served at a chosen pace.
class MonitorDlgRefreshTest : public ProfileHomeTest {
protected:
    void SetUp() override {
        ProfileHomeTest::SetUp();
        m_server.Add("/data.html", {"<p>ContentsPage=" + m_server.Url("/contents.xml") + "</p>"});
        m_server.Add(
            "/contents.xml",
            {ContentsPage("<RootFolder><Name>Advisories</Name><SubLevels>2</SubLevels>"
                          "<FilterItem>Yes</FilterItem><LoadURL>" +
                          m_server.Url("/records.xml") +
                          "</LoadURL><ItemRoot>A</ItemRoot><Default>d</Default>"
                          "<ItemName>T</ItemName><GroupBy>P</GroupBy><TemplateURL>" +
                          m_server.Url("/template.html") + "</TemplateURL></RootFolder>")});
        m_server.Add("/template.html", {"<h1>%T%</h1>"});
        ServeRecords(3, 0);
    }

    void TearDown() override {
        m_dlg.reset();
        ProfileHomeTest::TearDown();
    }

    // Records "Item 0" ... in the groups "Linux" and "BSD", padded to some size, sent at the
    // given pace (0: at once).
    void ServeRecords(int count, std::size_t bytesPerSecond, LoopbackServer::Headers headers = {},
                      bool gzip = false) {
        std::string list = "<?xml?><L>";
        for (int i = 0; i < count; ++i)
            list += "<A><P>" + std::string(i % 2 ? "BSD" : "Linux") + "</P><T>Item " +
                    std::to_string(i) + "</T><X>" + std::string(200, 'x') + "</X></A>";
        m_server.Add("/records.xml",
                     {list + "</L>", "text/xml", 200, std::move(headers), gzip, bytesPerSecond});
    }

    // A list that takes about `seconds` to arrive.
    void ServeSlowRecords(int seconds) { ServeRecords(400, 100000 / seconds); }

    RefreshingDlg& MakeDlg(const std::string& contentsUrl) {
        m_dlg = std::make_unique<RefreshingDlg>();
        m_dlg->m_strContentsUrl = contentsUrl;
        return *m_dlg;
    }

    template <typename T>
    T* Child(const char* name) const {
        T* child = m_dlg->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    ItemTreeView* View() const { return Child<ItemTreeView>("Tree"); }
    CRefreshProgress* Progress() const { return Child<CRefreshProgress>("RefreshProgress"); }

    // Started and shown, with the first refresh done.
    RefreshingDlg& StartedDlg() {
        RefreshingDlg& dlg = MakeDlg(m_server.Url("/data.html"));
        dlg.OnInitDialog();
        dlg.ShowInitialState();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        return dlg;
    }

    // Runs `action` once `condition` holds, from inside whatever event loop runs then: a
    // refresh started from here returns only when it has ended, and what is to happen while
    // it runs has to be set up before.
    void When(std::function<bool()> condition, std::function<void()> action) {
        auto* poll = new QTimer(m_dlg.get());
        QObject::connect(poll, &QTimer::timeout, m_dlg.get(), [=] {
            if (!condition())
                return;
            poll->stop();
            action();
        });
        poll->start(10);
    }
    bool RecordsArriving() const {
        return m_dlg->IsRefreshing() && m_dlg->Transfers().Current().received > 0;
    }
    void ClickUpdate() { Child<QAbstractButton>("Update")->click(); }

    HTREEITEM Item(const std::string& path) const {
        const CItemTree& tree = m_dlg->m_tree;
        HTREEITEM found = nullptr;
        tree.ForEachItemWithPath(tree.GetRootItem(), [&](HTREEITEM item, std::string_view at) {
            if (!found && at == path)
                found = item;
        });
        return found;
    }

    std::vector<std::string> SavedTreeLines() const {
        std::vector<std::string> lines;
        std::string reason;
        EXPECT_EQ(treefile::LoadLines("Sentinex.dat", lines, reason),
                  treefile::LoadOutcome::Loaded);
        return lines;
    }

    LoopbackServer m_server;
    std::unique_ptr<RefreshingDlg> m_dlg;
};

// While the records trickle in, the window paints, its tray menu opens and it shows how far
// the download is; Update, Settings and the tree's edits wait until the new tree is in.
TEST_F(MonitorDlgRefreshTest, ASlowDownloadLeavesTheWindowAnswering) {
    RefreshingDlg& dlg = StartedDlg();
    ServeSlowRecords(3);
    PaintCounter paints(&dlg);
    QMenu* trayMenu = dlg.Tray().Menu();
    bool bWaiting = false;
    bool bAnswered = false;
    When([&] { return RecordsArriving() && Progress()->Text().endsWith(QLatin1String(" MB")); },
         [&] {
             bWaiting = Progress()->isVisible() &&
                        Progress()->Text().startsWith(QLatin1String("Downloading ")) &&
                        !Child<QAbstractButton>("Update")->isEnabled() &&
                        !Child<QAbstractButton>("Settings")->isEnabled() &&
                        View()->cursor().shape() == Qt::BusyCursor &&
                        dlg.m_tree.AreUserEditsLocked();
             paints.m_paints = 0;
             dlg.update();
             trayMenu->popup(dlg.geometry().center());
             When([&] { return paints.m_paints > 0 && trayMenu->isVisible(); },
                  [&] {
                      bAnswered = dlg.IsRefreshing();
                      trayMenu->close();
                  });
         });
    ClickUpdate();
    EXPECT_TRUE(bWaiting);
    EXPECT_TRUE(bAnswered);

    EXPECT_EQ(dlg.m_tree.GetChildCount(Item("Advisories|Linux")), 200);
    EXPECT_FALSE(Progress()->isVisible());
    EXPECT_TRUE(Child<QAbstractButton>("Update")->isEnabled());
    EXPECT_TRUE(Child<QAbstractButton>("Settings")->isEnabled());
    EXPECT_NE(View()->cursor().shape(), Qt::BusyCursor);
    EXPECT_FALSE(dlg.m_tree.AreUserEditsLocked());
    EXPECT_TRUE(dlg.m_messages.empty());
}

// Esc and the cancel button stop the download: no message, the tree as it was.
TEST_F(MonitorDlgRefreshTest, ACancelledUpdateKeepsTheTreeAsItWas) {
    RefreshingDlg& dlg = StartedDlg();
    const int before = dlg.m_tree.GetCount();
    ServeSlowRecords(10);
    const std::function<void()> cancels[] = {
        [&] { QTest::keyClick(&dlg, Qt::Key_Escape); },
        [&] { Progress()->findChild<QAbstractButton*>(QStringLiteral("CancelRefresh"))->click(); },
    };
    for (const auto& cancel : cancels) {
        When([&] { return RecordsArriving(); }, cancel);
        ClickUpdate();
        EXPECT_FALSE(dlg.IsRefreshing());
        EXPECT_EQ(dlg.m_tree.GetCount(), before);
        EXPECT_TRUE(dlg.m_messages.empty());
        EXPECT_FALSE(Progress()->isVisible());
    }
}

// Exit asks as ever; Yes cancels the download at once and saves the tree as it was.
TEST_F(MonitorDlgRefreshTest, ExitDuringADownloadEndsAndSaves) {
    RefreshingDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    When([&] { return dlg.isVisible() && !dlg.IsRefreshing(); },
         [&] {
             ServeSlowRecords(30);
             When([&] { return RecordsArriving(); },
                  [&] { Child<QAbstractButton>("Exit")->click(); });
             ClickUpdate();
         });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_FALSE(dlg.IsRefreshing());
    // The folder, "Linux" with two items, "BSD" with one, "Saved".
    EXPECT_EQ(SavedTreeLines().size(), 7u);
}

// Ending the program, by Exit or by a stop signal, while the tree file is written aside waits
// for that write and saves what changed meanwhile as well.
TEST_F(MonitorDlgRefreshTest, EndingWhileTheTreeIsSavedLosesNothing) {
    for (const bool bSignal : {false, true}) {
        SCOPED_TRACE(bSignal ? "stop signal" : "Exit");
        std::filesystem::remove("Sentinex.dat");
        RefreshingDlg& dlg = MakeDlg(m_server.Url("/data.html"));
        std::time_t now = 1000000;
        dlg.SetClock([&] { return now; });
        const auto read = [&](const char* path) {
            dlg.m_tree.SelectItem(Item(path));
            dlg.OnDownloadComplete();
        };
        When([&] { return dlg.isVisible() && !dlg.IsRefreshing(); },
             [&] {
                 read("Advisories|Linux|Item 0");
                 dlg.m_whileAside = [&] {
                     read("Advisories|Linux|Item 2");
                     if (bSignal)
                         ::raise(SIGTERM);
                     else
                         Child<QAbstractButton>("Exit")->click();
                     EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.IsEnded(); }, 5000));
                 };
                 dlg.OnTimer(CMonitorCore::kWindowTimerId);
                 now += CMonitorCore::kSaveQuietSeconds;
                 dlg.OnTimer(CMonitorCore::kWindowTimerId);
             });
        EXPECT_EQ(dlg.DoModal(), bSignal ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(dlg.m_whileAside, nullptr);  // the save ran aside
        std::vector<std::string> readItems;
        for (const std::string& line : SavedTreeLines()) {
            const ItemLine item = CItemTree::ParseItemLine(line);
            if (item.image == StatusRead && item.path.rfind("Advisories|", 0) == 0)
                readItems.push_back(item.path);
        }
        // The folder of the two is read with them.
        EXPECT_EQ(readItems,
                  (std::vector<std::string>{"Advisories|Linux", "Advisories|Linux|Item 0",
                                            "Advisories|Linux|Item 2"}));
        m_dlg.reset();
    }
}

// A server that takes the connection and never answers: the window shows while the first
// download still waits, with both indicators and the progress, and ends when asked.
TEST_F(MonitorDlgRefreshTest, ADeadServerAtStartUpDoesNotHoldTheWindowBack) {
    SilentServer silent(SilentServer::Behaviour::NeverAnswer);
    RefreshingDlg& dlg = MakeDlg(silent.Url("/data.html"));
    bool bShownDuringStartUp = false;
    When([&] { return dlg.isVisible() && dlg.windowHandle() && dlg.windowHandle()->isExposed(); },
         [&] {
             bShownDuringStartUp = dlg.IsRefreshing() && Progress()->isVisible() &&
                                   !Child<QWidget>("Online")->isHidden() &&
                                   !Child<QWidget>("Offline")->isHidden();
             dlg.OnOK();
         });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_TRUE(bShownDuringStartUp);
    EXPECT_TRUE(dlg.m_messages.empty());
}

// The timer's refresh and the rebuild after a change of the exclusions open the same folders
// and select the same item in the view.
TEST_F(MonitorDlgRefreshTest, TheUsersPlaceSurvivesTimedAndExclusionRebuilds) {
    std::time_t now = 1000000;
    RefreshingDlg& dlg = StartedDlg();
    dlg.SetClock([&now] { return now; });
    dlg.m_nRefreshMinutes = 1;
    dlg.OnTimer(CMonitorCore::kWindowTimerId);  // starts the clock
    ItemTreeView* view = View();
    const auto index = [&](const char* path) { return view->Model()->IndexFromItem(Item(path)); };
    view->expand(index("Advisories"));
    view->expand(index("Advisories|BSD"));
    view->setCurrentIndex(index("Advisories|BSD|Item 1"));
    ASSERT_EQ(dlg.m_tree.GetSelectedItem(), Item("Advisories|BSD|Item 1"));

    ServeRecords(4, 0);
    now += 60;
    dlg.OnTimer(CMonitorCore::kWindowTimerId);
    ASSERT_NE(Item("Advisories|BSD|Item 3"), nullptr);  // rebuilt
    EXPECT_TRUE(view->isExpanded(index("Advisories")));
    EXPECT_TRUE(view->isExpanded(index("Advisories|BSD")));
    EXPECT_FALSE(view->isExpanded(index("Advisories|Linux")));
    EXPECT_EQ(view->currentIndex(), index("Advisories|BSD|Item 1"));

    dlg.m_excludeKeywords = {"item 3"};
    CMonitorCore::SettingsChoice choice;
    choice.nRefreshMinutes = 1;
    choice.bExclusionsChanged = true;
    dlg.ApplySettings(choice);
    EXPECT_EQ(Item("Advisories|BSD|Item 3"), nullptr);
    EXPECT_TRUE(view->isExpanded(index("Advisories|BSD")));
    EXPECT_EQ(view->currentIndex(), index("Advisories|BSD|Item 1"));
    EXPECT_TRUE(dlg.m_messages.empty());
}

// The list comes compressed; asked again it is unchanged and comes from the cache after a 304;
// a cache entry that no longer reads back is fetched whole again.
TEST_F(MonitorDlgRefreshTest, CompressedAndUnchangedListsWithTheCache) {
    ServeRecords(100, 0, {{"ETag", "\"records-1\""}}, true);
    RefreshingDlg& dlg = StartedDlg();
    const auto requestFor = [&](const std::string& path) {
        LoopbackServer::Request last;
        for (const LoopbackServer::Request& request : m_server.Requests())
            if (request.path == path)
                last = request;
        return last;
    };
    EXPECT_NE(requestFor("/records.xml").Header("Accept-Encoding").find("gzip"), std::string::npos);
    const int items = dlg.m_tree.GetCount();
    ASSERT_GT(items, 100);

    const auto update = [&] {
        dlg.OnUpdate();
        EXPECT_TRUE(dlg.m_messages.empty());
        return dlg.Transfers().BytesMoved();
    };
    const std::uint64_t whole = dlg.Transfers().BytesMoved();  // the start-up's
    const std::uint64_t unchanged = update();
    EXPECT_EQ(requestFor("/records.xml").Header("If-None-Match"), "\"records-1\"");
    EXPECT_EQ(dlg.m_tree.GetCount(), items);
    EXPECT_LT(unchanged, whole);

    const HttpCache cache;
    const std::string entry = cache.EntryPath(m_server.Url("/records.xml"));
    ASSERT_TRUE(std::filesystem::exists(entry));
    WriteFile(entry, "damaged");
    update();
    EXPECT_EQ(requestFor("/records.xml").Header("If-None-Match"), "");
    EXPECT_EQ(dlg.m_tree.GetCount(), items);
}

}  // namespace
