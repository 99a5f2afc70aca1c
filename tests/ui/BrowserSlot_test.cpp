#include "ui/BrowserSlot.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "support/LoopbackServer.h"
#include "support/TempHome.h"
#include "ui/WebBrowser2.h"

namespace {

// A slot in a window of its own, which notes whether the slot had painted when its pane came.
class BrowserSlotTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        m_window = std::make_unique<QWidget>();
        m_window->resize(400, 300);
        m_slot = new CBrowserSlot(m_window.get());
        m_slot->setGeometry(0, 0, 400, 300);
        m_painter.m_slot = m_slot;
        m_slot->installEventFilter(&m_painter);
        QObject::connect(m_slot, &CBrowserSlot::PaneReady,
                         [this] { m_paintedBeforePane = m_painter.m_painted; });
        QObject::connect(m_slot, &CBrowserSlot::DownloadComplete, [this] { ++m_loads; });
    }

    void TearDown() override {
        m_window.reset();
        TempHomeTest::TearDown();
    }

    CWebBrowser2* AwaitPane() {
        if (m_slot->Pane() == nullptr) {
            QSignalSpy ready(m_slot, &CBrowserSlot::PaneReady);
            EXPECT_TRUE(ready.wait(20000));
        }
        return m_slot->Pane();
    }

    struct PaintWatch : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == m_slot && event->type() == QEvent::Paint)
                m_painted = true;
            return false;
        }
        QObject* m_slot = nullptr;
        bool m_painted = false;
    };

    LoopbackServer m_server;
    std::unique_ptr<QWidget> m_window;
    CBrowserSlot* m_slot = nullptr;
    PaintWatch m_painter;
    bool m_paintedBeforePane = false;
    int m_loads = 0;
};

// A window on the screen paints its slot first; the pane comes right after and shows the last
// page asked for before it existed. The page that page replaced is never fetched.
TEST_F(BrowserSlotTest, APageAskedForBeforeThePaneExistsShowsOnceItDoes) {
    m_server.Add("/replaced.html", {"<html><body>replaced</body></html>"});
    m_server.Add("/shown.html", {"<html><head><title>shown</title></head></html>"});
    m_slot->Navigate(m_server.Url("/replaced.html"));
    m_slot->Navigate(m_server.Url("/shown.html"));
    m_slot->Navigate("");  // asks for nothing, replaces nothing
    EXPECT_EQ(m_slot->Pane(), nullptr);

    m_window->show();
    m_slot->CreateSoon();
    CWebBrowser2* pane = AwaitPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(m_paintedBeforePane);
    EXPECT_EQ(pane->RequestedUrl(), QUrl(QString::fromStdString(m_server.Url("/shown.html"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_loads > 0; }, 20000));
    EXPECT_EQ(pane->title(), QLatin1String("shown"));
    for (const auto& request : m_server.Requests())
        EXPECT_NE(request.path, "/replaced.html");

    // With the pane there, pages go to it at once.
    m_slot->Navigate(m_server.Url("/replaced.html"));
    EXPECT_EQ(pane->RequestedUrl(), QUrl(QString::fromStdString(m_server.Url("/replaced.html"))));
}

// Off the screen (hidden in the tray) nothing paints: the pane comes when events run, with the
// program's own pages and its page of the program's making.
TEST_F(BrowserSlotTest, AWindowOffTheScreenGetsItsPaneWithoutAPaint) {
    const QString own = QString::fromStdString((Home() / "Message.html").string());
    m_slot->SetOwnPages({own});
    m_slot->ShowHtml(QStringLiteral("<html><head><title>made</title></head></html>"),
                     QUrl::fromLocalFile(own));
    m_slot->CreateSoon();
    CWebBrowser2* pane = AwaitPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(m_painter.m_painted);
    EXPECT_TRUE(pane->MayShow(QUrl::fromLocalFile(own)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pane->title() == QLatin1String("made"); }, 20000));
}

}  // namespace
