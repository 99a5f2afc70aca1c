#include "ui/MonitorDlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>

#include "MonitorDlgFixture.h"
#include "UiTest.h"
#include "WindowManager.h"
#include "platform/Profile.h"
#include "support/HostileServer.h"
#include "support/SilentServer.h"
#include "tree/TreeFile.h"
#include "ui/ExitConfirmDlg.h"
#include "ui/SizeGrip.h"
#include "ui/SplashWnd.h"
#include "ui/SplitterBar.h"
#include "ui/WebBrowser2.h"

namespace {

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
    // The indicator tells why.
    EXPECT_FALSE(Child<QLabel>("Offline")->toolTip().isEmpty());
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

// A window ended by a signal asked nothing and saved its tree (of three items) and settings.
void ExpectSavedAsTheExitDoes(const TestMonitorDlg& dlg) {
    EXPECT_EQ(dlg.m_confirmations, 0);
    std::vector<std::string> lines;
    std::string reason;
    ASSERT_EQ(treefile::LoadLines("Sentinex.dat", lines, reason), treefile::LoadOutcome::Loaded);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(GetProfileInt("Settings", "RefreshMinutes", -1), 60);
}

TEST_F(MonitorDlgTest, TerminationSignalSavesLikeTheExit) {
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    WhenShown(dlg, [&] {
        ::raise(SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.IsEnded(); }, 2000));
    });
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    ExpectSavedAsTheExitDoes(dlg);
}

// A session that ends while a slow server holds the start-up's download: the download ends at
// once, and the program saves as its exit does.
TEST_F(MonitorDlgTest, TerminationSignalDuringADownloadEndsItAndSaves) {
    SaveTree(3);
    HostileServer hostile;
    hostile.AddAttack("/data.html", HostileServer::Attack::Trickle);
    hostile.OnAttackStarted([](HostileServer::Attack) { ::kill(::getpid(), SIGTERM); });
    TestMonitorDlg& dlg = MakeDlg(hostile.Url("/data.html"));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(hostile.Requests("/data.html"), 1);
    EXPECT_TRUE(dlg.m_messages.empty());
    ExpectSavedAsTheExitDoes(dlg);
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

// A bar dragged far to the right in the maximised window would lie beyond the restored one,
// with no room left for the content pane; it comes back inside, and both panes keep a width.
TEST_F(MonitorDlgTest, RestoringAfterTheBarMovedWhileMaximisedKeepsBothPanes) {
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();
    dlg.ShowInitialState();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    Child<QAbstractButton>("Maximize")->click();
    auto* bar = Child<CSplitterBar>("VerticalBar");
    const int far = dlg.width() - 60;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 40));
    QTest::mouseMove(bar, QPoint(far - bar->x(), 40));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(far - bar->x(), 40));
    ASSERT_EQ(bar->x(), far);

    Child<QAbstractButton>("Restore")->click();
    const int cx = dlg.width();
    ASSERT_LT(cx, far);
    auto* content = Child<QWidget>("ContentPane");
    auto* tree = Child<QWidget>("Tree");
    EXPECT_EQ(bar->x(), cx - 36);  // as far as a drag may take it
    EXPECT_EQ(content->x(), bar->x() + 3 + 1);
    EXPECT_EQ(content->geometry().right() + 1, cx - 8);
    EXPECT_GT(content->width(), 0);
    EXPECT_EQ(tree->geometry().right() + 1, bar->x() - 1);
    dlg.HideToTray();
    EXPECT_EQ(GetProfileInt("Settings", "SplitterX", 0), cx - 36);  // saved as it shows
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

// Without a tray, on a desktop that does not minimise windows, Minimize would leave a window
// that the program counts as hidden on the screen, and the next start the same: it stays shown.
TEST_F(MonitorDlgTest, WithNowhereToGoTheWindowStaysShown) {
    ASSERT_FALSE(CTrayIcon::Available());
    WriteProfileInt("Settings", "Minimized", 1);
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.m_bCanMinimize = false;
    dlg.OnInitDialog();
    dlg.ShowInitialState();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_TRUE(dlg.IsWindowShown());
    EXPECT_EQ(GetProfileInt("Settings", "Minimized", -1), 0);

    Child<QAbstractButton>("Minimize")->click();
    EXPECT_TRUE(dlg.IsWindowShown());
    EXPECT_FALSE(dlg.isMinimized());
    EXPECT_EQ(GetProfileInt("Settings", "Minimized", -1), 0);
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

    // The window system leaves the maximised state on its own: the buttons follow it.
    Child<QAbstractButton>("Maximize")->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dlg.frameGeometry() == dlg.screen()->availableGeometry(); }, 3000));
    dlg.windowHandle()->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Child<QWidget>("Maximize")->isHidden(); }, 3000));
    EXPECT_TRUE(Child<QWidget>("Restore")->isHidden());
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
    auto* pane = Pane("ContentPane");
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

// Without write access to the message page's folder the page is shown from memory; the user
// is told once which file could not be written.
TEST_F(MonitorDlgTest, AMessagePageThatCannotBeWrittenIsShownAllTheSame) {
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();
    dlg.m_strMessageFile = (Home() / "gone" / "Message.html").string();
    CItemTree& tree = dlg.m_tree;
    HTREEITEM first = tree.InsertItem("First", StatusUnread, StatusUnread);
    tree.SetItemData(first, "<p>First advisory</p>");
    HTREEITEM second = tree.InsertItem("Second", StatusUnread, StatusUnread);
    tree.SetItemData(second, "<p>Second advisory</p>");
    auto* pane = Pane("ContentPane");
    const auto paneText = [pane] {
        // The answer may come after the wait has given up: it has a place of its own.
        auto text = std::make_shared<std::optional<QString>>();
        pane->page()->toPlainText([text](const QString& plain) { *text = plain; });
        return QTest::qWaitFor([&] { return text->has_value(); }, 5000)
                   ? text->value()
                   : QStringLiteral("(no answer)");
    };

    tree.SelectItem(first);
    ASSERT_EQ(dlg.m_messages.size(), 1u);
    EXPECT_NE(dlg.m_messages[0].find(dlg.m_strMessageFile), std::string::npos);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.GetItemImage(first) == StatusRead; }, 20000));
    EXPECT_EQ(paneText().trimmed(), "First advisory");

    tree.SelectItem(second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.GetItemImage(second) == StatusRead; }, 20000));
    EXPECT_EQ(paneText().trimmed(), "Second advisory");
    EXPECT_EQ(dlg.m_messages.size(), 1u);
}

// Help goes to the desktop's browser; without one the content pane shows the page.
TEST_F(MonitorDlgTest, HelpShowsInTheContentPaneWhenNoBrowserStarts) {
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.OnInitDialog();
    // The help page lies beside the program, named after the application.
    const QUrl help = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() +
                                          QStringLiteral("/Sentinex.html"));
    ASSERT_FALSE(std::filesystem::exists(help.toLocalFile().toStdString()));
    WriteFile(help.toLocalFile().toStdString(), "<html><body>Help</body></html>");
    dlg.OnHelp();
    EXPECT_EQ(dlg.m_browserUrls, std::vector<QUrl>{help});
    EXPECT_NE(PaneUrl("ContentPane"), help);

    dlg.m_bBrowserStarts = false;
    dlg.OnHelp();
    EXPECT_EQ(PaneUrl("ContentPane"), help);
    EXPECT_TRUE(dlg.m_messages.empty());
    std::filesystem::remove(help.toLocalFile().toStdString());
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
