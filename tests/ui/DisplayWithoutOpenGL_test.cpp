// The program on a display that cannot draw with OpenGL (Qt's offscreen platform, as on some
// remote desktops): the window shows, its panes are made and load their pages, and it ends as
// it should when it is told to.

#include <signal.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "support/LoopbackServer.h"
#include "support/MonitorFixture.h"
#include "support/ProfileHome.h"

namespace {

using DisplayWithoutOpenGLTest = ProfileHomeTest;

TEST_F(DisplayWithoutOpenGLTest, TheWindowShowsItsPanesAndEndsWhenTold) {
    LoopbackServer server;
    server.Add("/data.html", {"<p>ContentsPage=" + server.Url("/contents.xml") + "</p>"});
    server.Add("/contents.xml",
               {ContentsPage("<Banner>" + server.Url("/banner.html") + "</Banner>\n" +
                             AddressFolder("News", server.Url("/news.html")))});
    server.Add("/banner.html", {"<html><body>banner</body></html>"});
    server.Add("/news.html", {"<html><body>news</body></html>"});

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(SENTINEX_PROGRAM),
                  {QStringLiteral("/test"), QString::fromStdString(server.Url("/data.html"))});
    ASSERT_TRUE(program.waitForStarted());

    // The banner pane asks for its page once it exists, which is after the window's first paint.
    const auto bannerAskedFor = [&server] {
        const auto requests = server.Requests();
        return std::any_of(requests.begin(), requests.end(),
                           [](const auto& request) { return request.path == "/banner.html"; });
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return bannerAskedFor() || program.state() != QProcess::Running; }, 60000));
    ASSERT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(bannerAskedFor());

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists("Sentinex.dat"));
}

}  // namespace
