// What the window does about the files it shares with other starts: a tree file that cannot be
// read, and a second start in the same working directory.

#include <signal.h>
#include <unistd.h>

#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "UiTest.h"
#include "platform/InstanceLock.h"
#include "platform/Profile.h"
#include "support/MonitorFixture.h"
#include "support/ProfileHome.h"
#include "ui/InstanceChannel.h"
#include "ui/MonitorApp.h"
#include "ui/MonitorDlg.h"

namespace fs = std::filesystem;

namespace {

// Answers the message boxes that open while it lives with OK, keeping what they said.
class MessageBoxAnswers {
public:
    MessageBoxAnswers() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_texts.push_back(box->text().toStdString());
            m_icons.push_back(box->icon());
            box->accept();
        });
        m_poll.start(20);
    }

    std::vector<std::string> m_texts;
    std::vector<QMessageBox::Icon> m_icons;

private:
    QTimer m_poll;
};

// The main window on a desktop that minimises windows, as a window manager would (the test
// display has none).
class MinimisingMonitorDlg : public CMonitorDlg {
protected:
    bool CanMinimize() const override { return true; }
};

class MonitorFilesTest : public ProfileHomeTest {
protected:
    void SetUp() override {
        ProfileHomeTest::SetUp();
        m_server.Add("/data.html", {"<p>ContentsPage=" + m_server.Url("/contents.xml") + "</p>"});
        m_server.Add("/contents.xml",
                     {ContentsPage(AddressFolder("News", m_server.Url("/news.html")))});
        m_server.Add("/news.html", {"<html><body>news</body></html>"});
    }

    std::unique_ptr<CMonitorDlg> MakeDlg() const {
        std::unique_ptr<CMonitorDlg> dlg = std::make_unique<MinimisingMonitorDlg>();
        dlg->m_strContentsUrl = m_server.Url("/data.html");
        return dlg;
    }

    static QString Channel() { return QString::fromLocal8Bit(InstanceLock::ChannelName(".")); }

    LoopbackServer m_server;
};

TEST_F(MonitorFilesTest, ATreeFileThatCannotBeReadIsNamedInAMessageBox) {
    WriteFile("Sentinex.dat", std::string("\x05\x00", 2) + "cut");
    MessageBoxAnswers answers;
    auto dlg = MakeDlg();
    dlg->OnInitDialog();

    std::string aside;
    for (const auto& entry : fs::directory_iterator(Home()))
        if (entry.path().filename().string().rfind("Sentinex.dat.broken-", 0) == 0)
            aside = entry.path().string();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(ReadFile(aside), std::string("\x05\x00", 2) + "cut");
    ASSERT_EQ(answers.m_texts.size(), 1u);
    EXPECT_EQ(answers.m_texts[0], "The saved tree " + (Home() / "Sentinex.dat").string() +
                                      " cannot be read (it ends before its last line). It has "
                                      "been kept as " +
                                      aside + ", and the tree starts empty.");
    EXPECT_EQ(answers.m_icons[0], QMessageBox::Warning);
    // The start goes on as without a file: the tree is built from the server.
    EXPECT_EQ(dlg->m_tree.GetChildCount(TVI_ROOT), 2);
}

// A later start asks the running window to come out of the tray, also while it starts up.
TEST_F(MonitorFilesTest, TheRunningWindowComesToTheFrontWhenALaterStartAsks) {
    WriteProfileInt("Settings", "Minimized", 1);
    auto dlg = MakeDlg();
    CInstanceChannel channel;
    ASSERT_TRUE(channel.Listen(Channel()));
    QObject::connect(&channel, &CInstanceChannel::ShowRequested, dlg.get(),
                     &CMonitorDlg::BringToFront);
    dlg->OnInitDialog();
    dlg->ShowInitialState();
    EXPECT_FALSE(dlg->IsWindowShown());

    EXPECT_TRUE(CInstanceChannel::AskToShow(Channel()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->IsWindowShown(); }, 5000));
    EXPECT_EQ(GetProfileInt("Settings", "Minimized", -1), 0);

    auto starting = MakeDlg();
    WriteProfileInt("Settings", "Minimized", 1);
    starting->BringToFront();  // before its start-up has ended
    starting->OnInitDialog();
    starting->ShowInitialState();
    EXPECT_TRUE(QTest::qWaitFor([&] { return starting->IsWindowShown(); }, 5000));
    EXPECT_EQ(GetProfileInt("Settings", "Minimized", -1), 0);
}

TEST_F(MonitorFilesTest, ASecondStartAsksTheFirstAndEnds) {
    const InstanceLock first(".", "Sentinex");
    CInstanceChannel channel;
    ASSERT_TRUE(channel.Listen(Channel()));
    QSignalSpy asked(&channel, &CInstanceChannel::ShowRequested);
    MessageBoxAnswers answers;
    const char* argv[] = {"Sentinex"};
    EXPECT_FALSE(CMonitorApp().InitInstance(1, argv));
    EXPECT_TRUE(asked.count() == 1 || asked.wait(5000));
    EXPECT_TRUE(answers.m_texts.empty());
    EXPECT_FALSE(fs::exists("Sentinex.dat"));
}

// A holder that cannot be asked (a check, another user's program) is named instead.
TEST_F(MonitorFilesTest, ASecondStartNamesAHolderThatCannotBeAsked) {
    const InstanceLock check(".", "sentinex-check");
    MessageBoxAnswers answers;
    const char* argv[] = {"Sentinex"};
    EXPECT_FALSE(CMonitorApp().InitInstance(1, argv));
    ASSERT_EQ(answers.m_texts.size(), 1u);
    EXPECT_EQ(answers.m_texts[0], "sentinex-check (process " + std::to_string(::getpid()) +
                                      ") is already running in " + Home().string() +
                                      ". Only one program at a time can work on its files.");
    EXPECT_FALSE(fs::exists("Sentinex.dat"));
}

// The program itself, started twice in one folder: the second start brings the first one's
// window out of the tray and ends; the first one keeps running until it is stopped.
TEST_F(MonitorFilesTest, TheProgramRunsOncePerFolder) {
    WriteProfileInt("Settings", "Minimized", 1);
    const QStringList arguments{QStringLiteral("/test"),
                                QString::fromStdString(m_server.Url("/data.html"))};
    QProcess first;
    first.start(QStringLiteral(SENTINEX_PROGRAM), arguments);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([] { return fs::exists(Channel().toStdString()); }, 30000));

    QProcess second;
    second.start(QStringLiteral(SENTINEX_PROGRAM), arguments);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return GetProfileInt("Settings", "Minimized", -1) == 0; }, 30000));
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    EXPECT_TRUE(first.waitForFinished(30000));
    EXPECT_TRUE(fs::exists("Sentinex.dat"));
}

}  // namespace
