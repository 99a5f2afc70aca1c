#include "ui/WebBrowser2.h"

#include <QTest>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/TempHome.h"

namespace {

// A pane whose own pages are the program's three pages in the temporary working directory.
class WebBrowser2Test : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        m_pane = std::make_unique<CWebBrowser2>();
        m_pane->resize(400, 300);
        m_pane->SetOwnPages({Own("Message.html"), Own("SnxWelcome.html"), Own("Sentinex.html")});
        QObject::connect(m_pane.get(), &CWebBrowser2::DownloadComplete, [this] { ++m_loads; });
        WriteFile(Home() / "secret.txt", "the user's secret");
    }

    void TearDown() override {
        m_pane.reset();
        TempHomeTest::TearDown();
    }

    QString Own(const char* name) const { return QString::fromStdString((Home() / name).string()); }
    std::string Secret() const { return "file://" + (Home() / "secret.txt").string(); }

    // Navigates the pane and waits until that load has ended.
    bool Load(const std::string& target) {
        const int before = m_loads;
        m_pane->Navigate(target);
        return QTest::qWaitFor([&] { return m_loads > before; }, 20000);
    }

    std::unique_ptr<CWebBrowser2> m_pane;
    int m_loads = 0;
};

TEST_F(WebBrowser2Test, ShowsWebAddressesAndTheProgramsOwnPagesOnly) {
    const QString home = QString::fromStdString(Home().string());
    const std::pair<QString, bool> cases[] = {
        {"http://127.0.0.1:8080/advisory.html", true},
        {"https://example.org/?a=1&b=2", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"about:blank", true},
        {"file://" + home + "/Message.html", true},
        {"file://" + home + "/SnxWelcome.html#top", true},
        {"file://" + home + "/Sentinex.html", true},
        {"file://" + home + "/sub/../Message.html", true},
        {"file://" + home + "/secret.txt", false},
        {"file:///etc/hostname", false},
        {"file://elsewhere" + home + "/Message.html", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"blob:http://example.org/1234", false},
        {"view-source:http://example.org/", false},
        {"ftp://example.org/", false},
        {"qrc:/images/logo.png", false},
        {"about:settings", false},
    };
    for (const auto& [address, shown] : cases)
        EXPECT_EQ(m_pane->MayShow(QUrl(address)), shown) << address.toStdString();
}

// A server's "Banner" or "Default" that names a local file or a script leaves the pane empty;
// the script never runs.
TEST_F(WebBrowser2Test, NavigateOpensNoOtherAddressAndRunsNoScript) {
    for (const std::string& target :
         {Secret(), std::string("secret.txt"), std::string("javascript:document.title='ran'"),
          std::string(" \njavascript:document.title='ran'")}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(Load(target));
        EXPECT_EQ(m_pane->RequestedUrl(), QUrl("about:blank"));
        EXPECT_EQ(m_pane->url(), QUrl("about:blank"));
        EXPECT_NE(m_pane->title(), QLatin1String("ran"));
    }
}

// A page the pane shows cannot take it elsewhere either: the engine asks before every
// navigation, from a script as from a link.
TEST_F(WebBrowser2Test, APageCannotNavigateToALocalFile) {
    WriteFile(Home() / "Message.html",
              "<html><body><script>location.href = '" + Secret() +
                  "'; setTimeout(function() { document.title = 'stayed'; }, 300);</script>"
                  "</body></html>");
    ASSERT_TRUE(Load("Message.html"));
    const QUrl message = QUrl::fromLocalFile(Own("Message.html"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_pane->title() == QLatin1String("stayed") || m_pane->url() != message; },
        20000));
    EXPECT_EQ(m_pane->url(), message);
    EXPECT_EQ(m_pane->title(), QLatin1String("stayed"));
}

}  // namespace
