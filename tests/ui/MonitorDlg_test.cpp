#include "ui/MonitorDlg.h"

#include <unistd.h>
#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <csignal>
#include <deque>
#include <filesystem>

#include "UiTest.h"
#include "WindowManager.h"
#include "platform/Profile.h"
#include "support/MonitorFixture.h"
#include "support/ProfileHome.h"
#include "support/SilentServer.h"
#include "tree/TreeFile.h"
#include "ui/ExitConfirmDlg.h"
#include "ui/SizeGrip.h"
#include "ui/SplashWnd.h"
#include "ui/SplitterBar.h"
#include "ui/WebBrowser2.h"

namespace {

// The main window with its message boxes recorded and its exit confirmation answered from a
// script (Rejected when the script has run out).
class TestMonitorDlg : public CMonitorDlg {
public:
    void ShowMessageBox(const std::string& text, const std::string&, MessageIcon) override {
        m_messages.push_back(text);
    }
    void PlaySound() override { ++m_sounds; }
    bool ReportsMinimisation() const override { return m_bReportsMinimisation; }

    std::vector<std::string> m_messages;
    bool m_bReportsMinimisation = true;
    std::deque<int> m_exitAnswers;
    int m_confirmations = 0;
    int m_sounds = 0;

protected:
    int ConfirmExit() override {
        ++m_confirmations;
        if (m_exitAnswers.empty())
            return QDialog::Rejected;
        const int answer = m_exitAnswers.front();
        m_exitAnswers.pop_front();
        return answer;
    }
};

class MonitorDlgTest : public ProfileHomeTest {
protected:
    void SetUp() override {
        ProfileHomeTest::SetUp();
        m_server.Add("/data.html", {"<p>ContentsPage=" + m_server.Url("/contents.xml") + "</p>"});
        m_server.Add("/contents.xml",
                     {ContentsPage("<Default>" + m_server.Url("/default.html") + "</Default>\n" +
                                   "<Banner>" + m_server.Url("/banner.html") + "</Banner>\n" +
                                   AddressFolder("News", m_server.Url("/news.html")) +
                                   AddressFolder("Tips", m_server.Url("/tips.html")))});
        for (const char* page : {"/default.html", "/banner.html", "/news.html", "/tips.html"})
            m_server.Add(page, {"<html><body>page</body></html>"});
    }

    void TearDown() override {
        m_dlg.reset();
        ProfileHomeTest::TearDown();
    }

    TestMonitorDlg& MakeDlg(const std::string& contentsUrl) {
        m_dlg = std::make_unique<TestMonitorDlg>();
        m_dlg->m_strContentsUrl = contentsUrl;
        return *m_dlg;
    }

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
    QUrl PaneUrl(const char* name) const { return Child<CWebBrowser2>(name)->RequestedUrl(); }
    bool Shows(const char* indicator) const { return !Child<QLabel>(indicator)->isHidden(); }

    // Runs `script` inside DoModal once the window is on the screen (the start-up's splash
    // runs events before that), then ends the window if the script left it running, so that a
    // failing script cannot hang the test.
    static void WhenShown(TestMonitorDlg& dlg, std::function<void()> script) {
        auto* poll = new QTimer(&dlg);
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

    int RequestsFor(const std::string& path) const {
        int n = 0;
        for (const auto& request : m_server.Requests())
            n += request.path == path;
        return n;
    }

    // A saved tree: the folder "Saved" and `items` - 1 folders before it.
    void SaveTree(int items) {
        std::vector<std::string> lines;
        for (int i = 1; i < items; ++i)
            lines.push_back(CItemTree::FormatItemLine({"Kept " + std::to_string(i), "", 1, 1}));
        if (items > 0)
            lines.push_back(CItemTree::FormatItemLine({"Saved", "", 0, 0}));
        std::string error;
        ASSERT_TRUE(treefile::SaveLines("Sentinex.dat", lines, error)) << error;
    }

    std::vector<std::string> TopLevelNames() const {
        std::vector<std::string> names;
        for (HTREEITEM item = m_dlg->m_tree.GetRootItem(); item;
             item = m_dlg->m_tree.GetNextSiblingItem(item))
            names.emplace_back(m_dlg->m_tree.GetItemText(item));
        return names;
    }

    LoopbackServer m_server;
    std::unique_ptr<TestMonitorDlg> m_dlg;
};

TEST_F(MonitorDlgTest, StartsUpFromTheServerWithBothIndicatorsUntilTheDownloadEnds) {
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    EXPECT_TRUE(Shows("Online"));
    EXPECT_TRUE(Shows("Offline"));

    dlg.OnInitDialog();
    EXPECT_TRUE(Shows("Online"));
    EXPECT_FALSE(Shows("Offline"));
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"News", "Tips", "Saved"}));
    EXPECT_EQ(PaneUrl("ContentPane"), QUrl(QString::fromStdString(m_server.Url("/default.html"))));
    EXPECT_EQ(PaneUrl("BannerPane"), QUrl(QString::fromStdString(m_server.Url("/banner.html"))));
    EXPECT_EQ(dlg.m_tree.GetContextMenuId(), 151);
    EXPECT_EQ(dlg.m_tree.GetItemText(dlg.m_tree.GetDropFolder()), "Saved");
    EXPECT_EQ(dlg.m_sounds, 0);
    EXPECT_TRUE(dlg.m_messages.empty());
    EXPECT_FALSE(dlg.isVisible());

    dlg.ShowInitialState();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
}

TEST_F(MonitorDlgTest, ShowsTheWelcomePageWhenTheServerCannotBeReached) {
    WriteProfileString("AlertList", "Item0", "\x01kernel");
    SilentServer silent(SilentServer::Behaviour::CloseAfterRequest);
    TestMonitorDlg& dlg = MakeDlg(silent.Url("/data.html"));
    dlg.OnInitDialog();

    EXPECT_FALSE(Shows("Online"));
    EXPECT_TRUE(Shows("Offline"));
    EXPECT_EQ(PaneUrl("ContentPane"),
              QUrl::fromLocalFile(QString::fromStdString((Home() / "SnxWelcome.html").string())));
    EXPECT_TRUE(PaneUrl("BannerPane").isEmpty());
    EXPECT_EQ(dlg.m_tree.GetContextMenuId(), 0);
    EXPECT_TRUE(dlg.m_alertKeywords.empty());
}

// Refresh at start off: a saved tree of more than 4 items is kept without a download, one of
// 1 to 4 items is kept after a download, and an empty one is built from the download.
struct SavedTreeCase {
    int items;
    int downloads;
    bool rebuilt;
};

void PrintTo(const SavedTreeCase& c, std::ostream* os) {
    *os << c.items << " saved items";
}

class MonitorDlgSavedTreeTest : public MonitorDlgTest,
                                public ::testing::WithParamInterface<SavedTreeCase> {};

TEST_P(MonitorDlgSavedTreeTest, KeepsOrRebuildsTheSavedTree) {
    const SavedTreeCase c = GetParam();
    WriteProfileInt("Settings", "RefreshOnStartUp", 0);
    WriteProfileString("Settings", "Banner", m_server.Url("/banner.html"));
    SaveTree(c.items);
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();

    EXPECT_EQ(RequestsFor("/contents.xml"), c.downloads);
    if (c.rebuilt) {
        EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"News", "Tips", "Saved"}));
    } else {
        EXPECT_EQ(dlg.m_tree.GetCount(), c.items);
    }
    EXPECT_EQ(dlg.m_tree.GetItemText(dlg.m_tree.GetDropFolder()), "Saved");
    EXPECT_EQ(PaneUrl("BannerPane"), QUrl(QString::fromStdString(m_server.Url("/banner.html"))));
}

INSTANTIATE_TEST_SUITE_P(RefreshAtStartOff, MonitorDlgSavedTreeTest,
                         ::testing::Values(SavedTreeCase{5, 0, false}, SavedTreeCase{4, 1, false},
                                           SavedTreeCase{1, 1, false}, SavedTreeCase{0, 1, true}),
                         [](const ::testing::TestParamInfo<SavedTreeCase>& info) {
                             return "SavedItems" + std::to_string(info.param.items);
                         });

TEST_F(MonitorDlgTest, EveryWayOutAsksAndOnlyYesEndsSavingSettingsAndTree) {
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.m_exitAnswers = {QDialog::Rejected, CExitConfirmDlg::kMinimizeToTray, QDialog::Rejected,
                         QDialog::Accepted};
    WhenShown(dlg, [&] {
        QTest::keyClick(&dlg, Qt::Key_Escape);  // nothing at all
        EXPECT_EQ(dlg.m_confirmations, 0);
        QTest::keyClick(&dlg, Qt::Key_Return);  // asked, answered by closing the box
        EXPECT_EQ(dlg.m_confirmations, 1);
        EXPECT_FALSE(dlg.IsEnded());

        Child<QAbstractButton>("Exit")->click();  // "Minimize to tray"
        EXPECT_FALSE(dlg.IsWindowShown());
        EXPECT_EQ(GetProfileInt("Settings", "Minimized", -1), 1);
        dlg.OnTrayActivated();
        EXPECT_TRUE(dlg.IsWindowShown());
        EXPECT_EQ(GetProfileInt("Settings", "Minimized", -1), 0);

        dlg.close();  // the window system's close: asked, closed again
        EXPECT_FALSE(dlg.IsEnded());
        TrayEntry("Exit")->trigger();  // the tray's "Exit": Yes
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_confirmations, 4);
    EXPECT_FALSE(dlg.isVisible());

    std::vector<std::string> lines;
    std::string reason;
    ASSERT_EQ(treefile::LoadLines("Sentinex.dat", lines, reason), treefile::LoadOutcome::Loaded);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(GetProfileInt("Settings", "Minimized", -1), 0);
    EXPECT_EQ(GetProfileInt("Settings", "Right", 0) - GetProfileInt("Settings", "Left", 0),
              dlg.width());
}

TEST_F(MonitorDlgTest, SettingsProblemsWaitForTheEventLoopButNotAtTheEnd) {
    const std::filesystem::path hive = ConfigHome() / "Corvane.Net" / "registry.reg";
    std::filesystem::create_directories(hive.parent_path());
    WriteFile(hive, "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"Broken\"=dword:x\n");
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.m_messages.empty(); }, 2000));
    ASSERT_EQ(dlg.m_messages.size(), 1u);
    EXPECT_EQ(dlg.m_messages[0].rfind("The settings file " + hive.string() + " had lines", 0), 0u);

    // Not inside whatever settings call met the problem: the keyword lists save while the
    // settings dialog is being destroyed.
    dlg.ShowSettingsProblem("told later");
    EXPECT_EQ(dlg.m_messages.size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.m_messages.size() == 2; }, 2000));

    // The temporary file of the last save cannot be made: told before the program ends.
    std::filesystem::create_directory(hive.string() + ".tmp");
    dlg.DestroyWindow();
    ASSERT_EQ(dlg.m_messages.size(), 3u);
    EXPECT_EQ(dlg.m_messages[2].rfind("The settings could not be saved to " + hive.string(), 0),
              0u);
}

TEST_F(MonitorDlgTest, TerminationSignalSavesLikeTheExit) {
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    WhenShown(dlg, [&] {
        ::raise(SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.IsEnded(); }, 2000));
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    EXPECT_EQ(dlg.m_confirmations, 0);
    std::vector<std::string> lines;
    std::string reason;
    ASSERT_EQ(treefile::LoadLines("Sentinex.dat", lines, reason), treefile::LoadOutcome::Loaded);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(GetProfileInt("Settings", "RefreshMinutes", -1), 60);
}

TEST_F(MonitorDlgTest, LayoutKeepsItsRulesAtEverySizeAndRestoreReturnsExactly) {
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();
    dlg.ShowInitialState();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    auto* barH = Child<CSplitterBar>("HorizontalBar");
    auto* barV = Child<CSplitterBar>("VerticalBar");
    auto* content = Child<QWidget>("ContentPane");
    auto* banner = Child<QWidget>("BannerPane");
    auto* tree = Child<QWidget>("Tree");
    for (const QSize size : {QSize(700, 480), QSize(1100, 760), QSize(780, 560)}) {
        SCOPED_TRACE(size.width());
        dlg.resize(size);
        QCoreApplication::processEvents();
        const int cx = size.width(), cy = size.height();
        EXPECT_EQ(barH->geometry(), QRect(0, cy - 95, cx, 3));
        EXPECT_EQ(banner->y(), cy - 95 + 3 + 1);
        EXPECT_EQ(banner->x(), cx - banner->geometry().right() - 1);
        EXPECT_EQ(content->geometry().right() + 1, cx - 8);
        EXPECT_EQ(content->geometry().bottom() + 1, cy - 95 - 1);
        EXPECT_EQ(tree->geometry().bottom() + 1, cy - 95 - 1);
        EXPECT_EQ(barV->y(), 68);
        EXPECT_EQ(barV->geometry().bottom() + 1, cy - 95);
        EXPECT_EQ(Child<QWidget>("Close")->x(), cx - 2 * 22 + 4);
        EXPECT_EQ(Child<QWidget>("Minimize")->x(), cx - 4 * 22);
        const int x1 = (cx - 44 - 346) / 2 - (2 * 84 + 16) / 2 + 346 + 4;
        EXPECT_EQ(Child<QWidget>("Settings")->x(), x1);
        EXPECT_EQ(Child<QWidget>("Exit")->x(), x1 + 84);
        EXPECT_EQ(Child<QWidget>("SizeGrip")->geometry().bottomRight(), QPoint(cx - 1, cy - 1));
    }

    const QRect before = dlg.frameGeometry();
    Child<QAbstractButton>("Maximize")->click();
    EXPECT_EQ(dlg.frameGeometry(), dlg.screen()->availableGeometry());
    EXPECT_TRUE(Child<QWidget>("Maximize")->isHidden());
    EXPECT_FALSE(Child<QWidget>("Restore")->isHidden());
    EXPECT_TRUE(Child<QWidget>("SizeGrip")->isHidden());
    dlg.HideToTray();  // while maximized the rectangle from before is kept
    EXPECT_EQ(GetProfileInt("Settings", "Left", 0), before.left());
    EXPECT_EQ(GetProfileInt("Settings", "Right", 0), before.left() + before.width());
    dlg.OnTrayActivated();
    Child<QAbstractButton>("Restore")->click();
    EXPECT_EQ(dlg.frameGeometry(), before);
    EXPECT_FALSE(Child<QWidget>("Maximize")->isHidden());
}

TEST_F(MonitorDlgTest, DraggingTheSurfaceKeepsThePressPointUnderThePointer) {
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();
    dlg.ShowInitialState();
    dlg.move(100, 60);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.frameGeometry().topLeft() == QPoint(100, 60); }));

    const QPoint press(300, 40);  // on the logo in the header band
    QTest::mousePress(&dlg, Qt::LeftButton, {}, press);
    QTest::mouseMove(&dlg, press + QPoint(70, 45));
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, press + QPoint(70, 45));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.frameGeometry().topLeft() == QPoint(170, 105); }))
        << dlg.frameGeometry().topLeft().x() << ", " << dlg.frameGeometry().topLeft().y();

    Child<QAbstractButton>("Maximize")->click();
    const QPoint maximized = dlg.frameGeometry().topLeft();
    QTest::mousePress(&dlg, Qt::LeftButton, {}, press);
    QTest::mouseMove(&dlg, press + QPoint(70, 45));
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, press + QPoint(70, 45));
    QTest::qWait(50);
    EXPECT_EQ(dlg.frameGeometry().topLeft(), maximized);
}

TEST_F(MonitorDlgTest, HiddenWithAnAlertTheTrayFlashesUntilAlarmsAreDisabled) {
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();
    dlg.ShowInitialState();
    HTREEITEM alert = dlg.m_tree.InsertItem("Alert", StatusAlert, StatusAlert);

    dlg.OnTimer(CMonitorCore::kWindowTimerId);  // visible: no flashing
    EXPECT_FALSE(dlg.Tray().ShowsAlertImage());

    dlg.HideToTray();
    std::vector<bool> images;
    for (int tick = 0; tick < 4; ++tick) {
        dlg.OnTimer(CMonitorCore::kWindowTimerId);
        images.push_back(dlg.Tray().ShowsAlertImage());
    }
    EXPECT_EQ(images, (std::vector<bool>{true, false, true, false}));
    dlg.OnTimer(CMonitorCore::kWindowTimerId);

    TrayEntry("DisableAlarms")->trigger();
    EXPECT_EQ(dlg.m_bAlertFlash, 0);
    EXPECT_EQ(dlg.m_bAlertSound, 0);
    dlg.OnTimer(CMonitorCore::kWindowTimerId);
    EXPECT_TRUE(dlg.Tray().ShowsAlertImage());  // stays as it was until shown again

    dlg.OnTrayActivated();
    EXPECT_FALSE(dlg.Tray().ShowsAlertImage());
    EXPECT_TRUE(dlg.IsWindowShown());
    dlg.m_tree.DeleteItem(alert);
}

// StatusNotifier hosts report a click as Trigger or MiddleClick and never as DoubleClick, and
// some only ever open the menu: each of these brings the hidden window back.
TEST_F(MonitorDlgTest, EveryTrayActivationAndTheMenuEntryBringTheWindowBack) {
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();
    dlg.ShowInitialState();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QStringList entries;
    for (const QAction* action : dlg.Tray().Menu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Show Window", "Disable Alarms", "Exit"}));

    auto* icon = dlg.Tray().findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Trigger", [&] { emit icon->activated(QSystemTrayIcon::Trigger); }},
        {"MiddleClick", [&] { emit icon->activated(QSystemTrayIcon::MiddleClick); }},
        {"DoubleClick", [&] { emit icon->activated(QSystemTrayIcon::DoubleClick); }},
        {"Show Window", [&] { TrayEntry("ShowWindow")->trigger(); }},
    };
    for (const auto& [way, activate] : ways) {
        SCOPED_TRACE(way);
        dlg.HideToTray();
        ASSERT_FALSE(dlg.IsWindowShown());
        ASSERT_EQ(GetProfileInt("Settings", "Minimized", -1), 1);
        activate();
        EXPECT_TRUE(dlg.IsWindowShown());
        EXPECT_EQ(GetProfileInt("Settings", "Minimized", -1), 0);
    }
    // The context click only opens the menu.
    dlg.HideToTray();
    emit icon->activated(QSystemTrayIcon::Context);
    EXPECT_FALSE(dlg.IsWindowShown());
}

// Wayland has no minimised state: the window is reported as shown at once. Without a tray the
// window stays minimised for the program until it is active again, and a waiting alert still
// flashes its icon.
TEST_F(MonitorDlgTest, MinimisedFlagSurvivesAPlatformThatDoesNotReportMinimisation) {
    ASSERT_FALSE(CTrayIcon::Available());
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.m_bReportsMinimisation = false;
    dlg.OnInitDialog();
    dlg.ShowInitialState();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    HTREEITEM alert = dlg.m_tree.InsertItem("Alert", StatusAlert, StatusAlert);

    dlg.HideToTray();
    dlg.setWindowState(Qt::WindowNoState);  // what such a platform reports at once
    QWidget elsewhere;                      // the user works in another window meanwhile
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_FALSE(dlg.IsWindowShown());
    EXPECT_EQ(dlg.m_bMinimized, 1);
    EXPECT_EQ(GetProfileInt("Settings", "Minimized", -1), 1);
    dlg.OnTimer(CMonitorCore::kWindowTimerId);
    EXPECT_TRUE(dlg.Tray().ShowsAlertImage());
    EXPECT_TRUE(PixelsAlike(dlg.windowIcon().pixmap(32).toImage(),
                            dlg.Tray().CurrentIcon().pixmap(32).toImage(), 0));

    dlg.activateWindow();  // the user picks it in the taskbar or the dock
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_TRUE(dlg.IsWindowShown());
    EXPECT_EQ(GetProfileInt("Settings", "Minimized", -1), 0);
    EXPECT_FALSE(dlg.Tray().ShowsAlertImage());
    dlg.m_tree.DeleteItem(alert);
}

// Under a window manager the window is moved, resized and maximised by it, with the user's
// real pointer; the program's own tracking stays out of the way.
TEST_F(MonitorDlgTest, WindowManagerMovesResizesAndMaximisesTheWindow) {
    OpenboxSession openbox;
    ASSERT_TRUE(openbox.Running());
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();
    dlg.ShowInitialState();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // Openbox places a new window where it likes; the pointer needs to know where.
    dlg.move(100, 60);
    ASSERT_TRUE(OpenboxSession::WaitUntilPlaced(dlg, QPoint(100, 60)));
    const QRect start(QPoint(100, 60), dlg.size());

    const QPoint logo = dlg.mapToGlobal(QPoint(300, 40));
    ASSERT_TRUE(realpointer::Drag(logo, logo + QPoint(70, 45)));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return dlg.frameGeometry() == start.translated(70, 45); }, 3000))
        << ::testing::PrintToString(dlg.frameGeometry());
    EXPECT_FALSE(dlg.IsDraggingSurface());

    auto* grip = Child<CSizeGrip>("SizeGrip");
    const QRect moved = dlg.frameGeometry();
    const QPoint corner = grip->mapToGlobal(grip->rect().center());
    ASSERT_TRUE(realpointer::Drag(corner, corner + QPoint(120, 60)));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return dlg.frameGeometry() == moved.adjusted(0, 0, 120, 60); }, 3000))
        << ::testing::PrintToString(dlg.frameGeometry());
    EXPECT_FALSE(grip->IsTracking());
    EXPECT_EQ(grip->geometry().bottomRight(), QPoint(dlg.width() - 1, dlg.height() - 1));

    const QRect before = dlg.frameGeometry();
    Child<QAbstractButton>("Maximize")->click();
    EXPECT_TRUE(dlg.isMaximized());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return dlg.frameGeometry() == dlg.screen()->availableGeometry(); }, 3000))
        << ::testing::PrintToString(dlg.frameGeometry());
    EXPECT_TRUE(grip->isHidden());
    dlg.HideToTray();  // while maximized the rectangle from before is kept
    EXPECT_EQ(GetProfileInt("Settings", "Left", 0), before.left());
    EXPECT_EQ(GetProfileInt("Settings", "Bottom", 0), before.top() + before.height());
    dlg.OnTrayActivated();
    Child<QAbstractButton>("Restore")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.frameGeometry() == before; }, 3000))
        << ::testing::PrintToString(dlg.frameGeometry());
    EXPECT_FALSE(dlg.isMaximized());
    EXPECT_FALSE(grip->isHidden());
}

TEST_F(MonitorDlgTest, StartsWhereItWasLeft) {
    const std::pair<const char*, int> saved[] = {
        {"Left", 120}, {"Top", 90}, {"Right", 120 + 900}, {"Bottom", 90 + 600}, {"SplitterX", 330}};
    for (const auto& [entry, value] : saved)
        WriteProfileInt("Settings", entry, value);
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();
    dlg.ShowInitialState();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.frameGeometry(), QRect(120, 90, 900, 600));
    EXPECT_EQ(Child<QWidget>("VerticalBar")->x(), 330);
    EXPECT_EQ(Child<QWidget>("ContentPane")->x(), 330 + 3 + 1);
    EXPECT_EQ(Child<QWidget>("Tree")->geometry().right() + 1, 330 - 1);
}

TEST_F(MonitorDlgTest, HiddenAtTheLastExitStartsHidden) {
    WriteProfileInt("Settings", "Minimized", 1);
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();
    dlg.ShowInitialState();
    EXPECT_FALSE(dlg.IsWindowShown());
    EXPECT_EQ(TopLevelNames().size(), 3u);
}

// "Message.html" holds text from the server: its scripts must not read the user's files.
TEST_F(MonitorDlgTest, AMessagePageCannotReadLocalFiles) {
    WriteFile(Home() / "secret.txt", "the user's secret");
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();
    HTREEITEM item = dlg.m_tree.InsertItem("Advisory", StatusUnread, StatusUnread);
    const std::string secret = "file://" + (Home() / "secret.txt").string();
    dlg.m_tree.SetItemData(item, "<script>var r = new XMLHttpRequest(); try { r.open('GET', '" +
                                     secret +
                                     "', false); r.send(); document.title = 'read:' + "
                                     "r.responseText; } catch (e) { document.title = "
                                     "'blocked'; }</script>");
    dlg.m_tree.SelectItem(item);
    auto* pane = Child<CWebBrowser2>("ContentPane");
    EXPECT_EQ(pane->RequestedUrl(),
              QUrl::fromLocalFile(QString::fromStdString((Home() / "Message.html").string())));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return pane->title() == QLatin1String("blocked") ||
                   pane->title().startsWith(QLatin1String("read:"));
        },
        20000))
        << pane->title().toStdString();
    EXPECT_EQ(pane->title().toStdString(), "blocked");
    // The pane's end of download marks the shown item read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.m_tree.GetItemImage(item) == StatusRead; }));
}

TEST_F(MonitorDlgTest, TestButtonAlternatesOfflineAndOnline) {
    MakeDlg(m_server.Url("/data.html"));
    auto* test = Child<QAbstractButton>("Test");
    EXPECT_TRUE(test->isHidden());
    for (const bool online : {false, true, false}) {
        test->click();
        EXPECT_EQ(Shows("Online"), online);
        EXPECT_EQ(Shows("Offline"), !online);
    }
}

}  // namespace
