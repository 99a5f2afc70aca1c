// Desktop notifications of alerts, against a notification service of the test's own on a bus
// of its own.

#include "ui/AlertNotifier.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "FakeNotifications.h"
#include "MonitorDlgFixture.h"
#include "platform/Profile.h"

namespace {

// Gives each test a private bus with two connections, one for the notifier and one for the fake
// notification service, so notices never reach the real desktop.
class AlertNotifierTest : public ::testing::Test {
protected:
    // Stops the test early if the bus daemon did not start.
    void SetUp() override { ASSERT_TRUE(m_bus.IsRunning()) << "dbus-daemon did not start"; }

    PrivateBus m_bus;
    QDBusConnection m_program = m_bus.Connect(QStringLiteral("program"));
    QDBusConnection m_desktop = m_bus.Connect(QStringLiteral("desktop"));
};

TEST_F(AlertNotifierTest, NotifiesWithTitleNameAndAShowActionReplacingItsLastNotice) {
    FakeNotifications service(m_desktop);
    CAlertNotifier notifier;
    notifier.SetConnection(m_program);
    // The title's markup characters come out escaped in the body, and a count of 3 adds a line
    // naming the 2 others. The third argument is the key that the action later asks for.
    notifier.Notify(QStringLiteral("Kernel <flaw> & more"), 3, "Adv|Kernel\tdata");
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.m_notifications.size() == 1; }));
    const FakeNotifications::Notification shown = service.m_notifications[0];
    EXPECT_EQ(shown.appName, "Sentinex");
    EXPECT_EQ(shown.replacesId, 0u);
    EXPECT_EQ(shown.summary, "Security alert");
    EXPECT_EQ(shown.body, "Kernel &lt;flaw&gt; &amp; more\n(and 2 more)");
    EXPECT_EQ(shown.actions, (QStringList{"default", "Show"}));
    // Urgency 1 is the normal level in the desktop notification scheme.
    EXPECT_EQ(shown.hints.value(QStringLiteral("urgency")).toInt(), 1);

    // Once the service has answered, the next notice replaces this one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.ShownId() == shown.id; }));
    // ShownId takes its value from the service's reply, and the next notice passes it as
    // replacesId.
    notifier.Notify(QStringLiteral("Other"), 1, "Other\tdata");
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.m_notifications.size() == 2; }));
    EXPECT_EQ(service.m_notifications[1].replacesId, shown.id);
    // A count of 1 adds no "more" line.
    EXPECT_EQ(service.m_notifications[1].body, "Other");
}

TEST_F(AlertNotifierTest, TheActionAsksForTheItemOfTheLastNotice) {
    FakeNotifications service(m_desktop);
    CAlertNotifier notifier;
    notifier.SetConnection(m_program);
    QSignalSpy requests(&notifier, &CAlertNotifier::ShowItemRequested);
    notifier.Notify(QStringLiteral("Kernel"), 1, "Adv|Kernel\tdata");
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.ShownId() != 0; }));
    const uint id = notifier.ShownId();
    // An id the notifier never received and an action other than the default are both ignored.
    service.InvokeAction(id + 7);  // another program's notification
    service.InvokeAction(id, QStringLiteral("other-action"));
    service.InvokeAction(id);
    ASSERT_TRUE(RoundTrip(m_program));
    // After a round trip on the program's connection, only the third invocation has produced a
    // request, and it carries the key as bytes.
    ASSERT_EQ(requests.count(), 1);
    EXPECT_EQ(requests[0][0].toByteArray(), QByteArray("Adv|Kernel\tdata"));

    service.CloseNotification(id);  // gone from the screen: its action can no longer come
    // Closing the notice clears ShownId, after which actions for its id no longer count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.ShownId() == 0; }));
    service.InvokeAction(id);
    ASSERT_TRUE(RoundTrip(m_program));
    EXPECT_EQ(requests.count(), 1);
}

// No service on the bus, or no bus at all: the notice goes nowhere, and nothing waits for it.
TEST_F(AlertNotifierTest, WithoutAServiceOrABusNothingHappens) {
    CAlertNotifier notifier;
    QSignalSpy requests(&notifier, &CAlertNotifier::ShowItemRequested);
    notifier.SetConnection(m_program);
    QElapsedTimer clock;
    clock.start();
    notifier.Notify(QStringLiteral("Kernel"), 1, "key");
    EXPECT_TRUE(RoundTrip(m_program));  // the service's absence is the answer
    EXPECT_EQ(notifier.ShownId(), 0u);
    // A connection to a bus that does not exist is not connected.
    notifier.SetConnection(QDBusConnection(QStringLiteral("no bus")));
    notifier.Notify(QStringLiteral("Kernel"), 1, "key");
    // Both notices together take under a second, so neither call blocks waiting for a reply.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(requests.count(), 0);
}

// The main window notifies when a refresh begins an alert episode, once; the notification's
// action brings the hidden window back with the alert item selected.
class AlertWindowTest : public MonitorDlgTest {
protected:
    void SetUp() override {
        MonitorDlgTest::SetUp();
        ASSERT_TRUE(m_bus.IsRunning()) << "dbus-daemon did not start";
        // The served contents file announces version 9.0 with its own text and link, which the
        // window reports as an alert on its first refresh.
        m_server.Add("/contents.xml",
                     {ContentsPage("<Default>" + m_server.Url("/default.html") + "</Default>\n" +
                                   "<Version>9.0</Version><VersionText>Sentinex 9.0 is "
                                   "available</VersionText><VersionURL>" +
                                   m_server.Url("/news.html") + "</VersionURL>" +
                                   AddressFolder("News", m_server.Url("/news.html")))});
    }

    PrivateBus m_bus;
    QDBusConnection m_program = m_bus.Connect(QStringLiteral("program"));
};

TEST_F(AlertWindowTest, ARefreshWithANewAlertNotifiesAndTheActionShowsTheItem) {
    FakeNotifications service(m_bus.Connect(QStringLiteral("desktop")));
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    // The connection is set before OnInitDialog, whose first refresh sends the notice.
    dlg.Notifier().SetConnection(m_program);
    dlg.OnInitDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.m_notifications.size() == 1; }));
    EXPECT_EQ(service.m_notifications[0].body, "Sentinex 9.0 is available");
    // A second refresh finds the same version alert and must send nothing new.
    dlg.OnUpdate();  // the same episode
    ASSERT_TRUE(RoundTrip(m_program));
    EXPECT_EQ(service.m_notifications.size(), 1u);

    dlg.ShowInitialState();
    dlg.HideToTray();
    ASSERT_FALSE(dlg.IsWindowShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.Notifier().ShownId() != 0; }));
    // Invoking the action on the hidden window shows it again, selects the version item and
    // records in the profile that the window is no longer minimized.
    service.InvokeAction(dlg.Notifier().ShownId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.IsWindowShown(); }));
    EXPECT_EQ(dlg.m_tree.GetSelectedItem(), dlg.m_hVersionItem);
    EXPECT_NE(dlg.m_hVersionItem, nullptr);
    EXPECT_EQ(GetProfileInt("Settings", "Minimized", -1), 0);
}

TEST_F(AlertWindowTest, NoNotificationWhenTheIconMayNotFlash) {
    // With AlertFlash set to 0 in the profile, the alert is still pending after the first refresh,
    // but no notice goes out.
    WriteProfileInt("Settings", "AlertFlash", 0);
    FakeNotifications service(m_bus.Connect(QStringLiteral("desktop")));
    TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
    dlg.Notifier().SetConnection(m_program);
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.m_bAlertPending);
    ASSERT_TRUE(RoundTrip(m_program));
    EXPECT_TRUE(service.m_notifications.empty());
}

}  // namespace
